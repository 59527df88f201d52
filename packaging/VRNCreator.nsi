; Setup of VRNCreator for one architecture, built by cmake/Package.cmake:
;   makensis -INPUTCHARSET UTF8 -DARCH=x64|x86 -DVERSION=a.b.c.d -DPROGRAM_DIR=<folder>
;            -DICON=<file.ico> -DOUTFILE=<setup.exe> VRNCreator.nsi
; PROGRAM_DIR is the packaged program folder: the program, README.txt, the sample
; VRNCreator.ini, del_debug2.bat, the Settings tree and demo\ (the scanner simulator and
; its readme). The scanner library PVLX.dll is never part of it: it comes from the
; scanner vendor, and a service PC must not create tables from the simulator by mistake.
;
; Command line: /S silent, /D=<folder> (last, unquoted) the program folder, /DEMO also
; installs the simulator component. Exit code 0 done, 2 refused (the program is running).

; The setup has the program's bitness: the 64-bit one sees the native Program Files and
; registry, and 32-bit Windows refuses to start it.
!if ${ARCH} == "x64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VRNCreator"
; The program's single-instance lock: while it exists the program's files are in use.
!define INSTANCE_MUTEX "TW482_VRNCREATOR_MTX"
!define MENU_FOLDER "Velmarintek"

!if ${ARCH} == "x64"
  !define BITS "64-bit"
  !define DEFAULT_ROOT "$PROGRAMFILES64"
!else
  !define BITS "32-bit"
  !define DEFAULT_ROOT "$PROGRAMFILES"
!endif
!define SHORTCUT "VRNCreator (${BITS}).lnk"

Name "VRNCreator ${VERSION} (${BITS})"
OutFile "${OUTFILE}"
BrandingText "Velmarintek VRNCreator ${VERSION}"
; No InstallDir: an empty $INSTDIR in .onInit tells that no /D= was given.
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnConfirmTop)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the fallback; Japanese Windows gets the Japanese pages.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion ${VERSION}
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "VRNCreator"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Velmarintek"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "VRNCreator ${VERSION} setup (${BITS})"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Velmarintek"

LangString SecMainName ${LANG_ENGLISH} "VRNCreator"
LangString SecMainName ${LANG_JAPANESE} "VRNCreator"
LangString SecMainDesc ${LANG_ENGLISH} "The program with a sample VRNCreator.ini, Settings and del_debug2.bat (existing ones are kept). No PVLX.dll."
LangString SecMainDesc ${LANG_JAPANESE} "プログラムとサンプル設定 (既存の設定は上書きしません)。PVLX.dll は含まれていません。"
LangString SecDemoName ${LANG_ENGLISH} "Scanner simulator (demo only)"
LangString SecDemoName ${LANG_JAPANESE} "スキャナシミュレータ (デモ専用)"
LangString SecDemoDesc ${LANG_ENGLISH} "For training only: PVLXSim.dll in the demo folder. Never use it on a service PC (see demo\README.txt)."
LangString SecDemoDesc ${LANG_JAPANESE} "トレーニング専用です。サービス用 PC では使用しないでください (demo\README.txt)。"
LangString MsgRunning ${LANG_ENGLISH} "VRNCreator is running. Close it, then start this program again."
LangString MsgRunning ${LANG_JAPANESE} "VRNCreator が実行中です。終了してから、もう一度このプログラムを起動してください。"
LangString UnConfirmTop ${LANG_ENGLISH} "VRNCreator will be removed from the folder below, with its VRNCreator.ini and Settings folder, changes included: back them up first if you need them. Correction table files, the vendor's PVLX.dll and other files you added stay."
LangString UnConfirmTop ${LANG_JAPANESE} "VRNCreator を次のフォルダから削除します。VRNCreator.ini と Settings フォルダも変更内容ごと削除されるため、必要な場合は先にバックアップしてください。補正値ファイル、スキャナメーカーの PVLX.dll、追加したその他のファイルは残ります。"

; Ends the setup or the uninstaller while VRNCreator runs: its files could not be replaced.
!macro RefuseWhileRunning
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(MsgRunning)" /SD IDOK
    Abort
  ${EndIf}
!macroend

Section "$(SecMainName)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/VRNCreator.exe"
  File "${PROGRAM_DIR}/README.txt"
  ; The site's configuration, clean-up batch file and setting files survive an upgrade.
  SetOverwrite off
  File "${PROGRAM_DIR}/VRNCreator.ini"
  File "${PROGRAM_DIR}/del_debug2.bat"
  SetOverwrite on
  ${IfNot} ${FileExists} "$INSTDIR\Settings\*.*"
    SetOutPath "$INSTDIR\Settings"
    File /nonfatal /r "${PROGRAM_DIR}/Settings/*"
  ${EndIf}
SectionEnd

Section /o "$(SecDemoName)" SecDemo
  SetOutPath "$INSTDIR\demo"
  File "${PROGRAM_DIR}/demo/PVLXSim.dll"
  File "${PROGRAM_DIR}/demo/README.txt"
SectionEnd

Section "-Register"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\${SHORTCUT}" "$INSTDIR\VRNCreator.exe"

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "VRNCreator (${BITS})"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Velmarintek"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\VRNCreator.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} $(SecMainDesc)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDemo} $(SecDemoDesc)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext all
  !insertmacro RefuseWhileRunning
  ; /D= wins; else the folder of the installation being upgraded; else the default.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINST_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "${DEFAULT_ROOT}\Velmarintek\VRNCreator"
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DEMO" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  !insertmacro RefuseWhileRunning
FunctionEnd

; ${un.Locate} callback for each file of the Settings tree: the settings page copies such
; files into the program folder, so the copy there goes too.
Function un.DeleteSettingCopy
  Delete "$INSTDIR\$R7"
  Push ""
FunctionEnd

Section "Uninstall"
  ${If} ${FileExists} "$INSTDIR\Settings\*.*"
    ${un.Locate} "$INSTDIR\Settings" "/L=F" "un.DeleteSettingCopy"
  ${EndIf}
  RMDir /r "$INSTDIR\Settings"
  Delete "$INSTDIR\VRNCreator.exe"
  Delete "$INSTDIR\VRNCreator.ini"
  Delete "$INSTDIR\del_debug2.bat"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\demo\PVLXSim.dll"
  Delete "$INSTDIR\demo\README.txt"
  RMDir "$INSTDIR\demo"

  ; The entry and the shortcut belong to the latest installation, which may be another folder.
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\${MENU_FOLDER}\${SHORTCUT}"
    RMDir "$SMPROGRAMS\${MENU_FOLDER}"
    DeleteRegKey HKLM "${UNINST_KEY}"
  ${EndIf}

  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: correction tables, the vendor's PVLX.dll and other added files stay.
  RMDir "$INSTDIR"
SectionEnd
