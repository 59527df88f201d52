; Setup of VRNCreator for one architecture, built by cmake/Package.cmake:
;   makensis -INPUTCHARSET UTF8 -DARCH=x64|x86 -DVERSION=a.b.c.d -DPROGRAM_DIR=<folder>
;            -DICON=<file.ico> -DOUTFILE=<setup.exe> [-DSIGN=<signer>] VRNCreator.nsi
; PROGRAM_DIR is the packaged program folder: the program, its installation check
; VRNCheck.exe, README.txt, CHANGES.md, the guides (Guides\), the sample VRNCreator.ini,
; del_debug2.bat, the Settings tree and demo\ (the scanner simulator and its readme). The
; scanner library PVLX.dll is never part of it: it comes from the
; scanner vendor, and a service PC must not create tables from the simulator by mistake.
;
; Command line: /S silent, /D=<folder> (last, unquoted) the program folder, /DEMO also
; installs the simulator component. Exit code 0 done, 2 refused (the program is running,
; the program folder belongs to another account, or its access list could not be set).
; The uninstaller gives its exit code only when run in place with _?=<folder>: without
; it, it starts a copy of itself from the temporary folder and ends at once with 0.
;
; The program runs as an administrator, so its folder gets an access list of its own
; (administrators and SYSTEM full control, users read and execute, nothing inherited):
; whoever may write there could plant a DLL or the clean-up batch file. A folder that
; exists already and belongs to another account is refused: its owner could change any
; rule the setup gives it. Setup.log in the folder records the step. Uninstall.dat records
; the configuration files as installed, so that the uninstaller removes them only when the
; site has not changed them; without it the folder holds no installation to upgrade, and
; whatever configuration lies there was not placed by a setup.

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
!define MENU_FOLDER "Velmarintek"
; The uninstaller's record of the files as installed, and the setup's own log.
!define RECORD "Uninstall.dat"
!define SETUP_LOG "Setup.log"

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
; With a certificate, -DSIGN=<build>/sign-file (cmake/Release.cmake): the uninstaller is
; signed before it is packed into the setup, and the setup once it is made. Either failing
; fails the build.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1" "VRNCreator ${VERSION} uninstaller (${BITS})"' = 0
  !finalize '"${SIGN}" "%1" "VRNCreator ${VERSION} setup (${BITS})"' = 0
!endif
; Every file keeps the time it has in the packaged folder, which is the build's time
; (scripts/pack.py times): the same sources give the same setup, and an installation shows
; when its files were built.
SetDateSave on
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
LangString UnConfirmTop ${LANG_ENGLISH} "VRNCreator will be removed from the folder below. VRNCreator.ini, del_debug2.bat and the files of the Settings folder are removed only where they are still as installed: the ones your site changed or added stay in the folder. Correction table files, the vendor's PVLX.dll and other files you added stay too."
LangString UnConfirmTop ${LANG_JAPANESE} "VRNCreator を次のフォルダから削除します。VRNCreator.ini、del_debug2.bat、Settings フォルダのファイルは、インストール時のままのものだけを削除します。変更または追加したファイルはフォルダに残ります。補正値ファイル、スキャナメーカーの PVLX.dll、追加したその他のファイルも残ります。"
LangString MsgNoProtect ${LANG_ENGLISH} "The access list of the program folder could not be set (icacls exit code $0). The installation is cancelled; nothing was installed."
LangString MsgNoProtect ${LANG_JAPANESE} "プログラムフォルダのアクセス権を設定できませんでした (icacls 終了コード $0)。インストールを中止します。何もインストールしていません。"
LangString MsgForeignOwner ${LANG_ENGLISH} "The program folder $INSTDIR exists already and belongs to another account ($3), not to the administrators. Whoever owns it could change its files after the installation. The installation is cancelled: remove the folder or choose another one."
LangString MsgForeignOwner ${LANG_JAPANESE} "プログラムフォルダ $INSTDIR はすでに存在し、管理者ではない別のアカウント ($3) が所有しています。所有者はインストール後にファイルを変更できます。インストールを中止します。フォルダを削除するか、別のフォルダを選んでください。"
LangString MsgNoCleanup ${LANG_ENGLISH} "The Settings folder in $INSTDIR was not placed by a setup and could not be removed. The installation is cancelled: remove it, then start this program again."
LangString MsgNoCleanup ${LANG_JAPANESE} "$INSTDIR の Settings フォルダはセットアップが配置したものではなく、削除できませんでした。インストールを中止します。削除してから、もう一度このプログラムを起動してください。"
LangString KeptChanged ${LANG_ENGLISH} "Kept, changed by the site:"
LangString KeptChanged ${LANG_JAPANESE} "変更されているため残します:"

; Ends the setup or the uninstaller while $INSTDIR\VRNCreator.exe runs: its files could not
; be replaced. The running program is found by the image path of each process, not by a
; name that any account could create first. This one runs as an administrator: it may
; query the path of any process of the program, which runs as an administrator too.
!macro REFUSE_WHILE_RUNNING un
Function ${un}RefuseWhileRunning
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $6 "$INSTDIR\VRNCreator.exe"
  ; A short (8.3) folder name given with /D= still names the same program.
  System::Call 'kernel32::GetLongPathNameW(w r6, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
  ${If} $2 > 0
    StrCpy $6 $1
  ${EndIf}
  System::Alloc 65536
  Pop $0
  System::Call 'kernel32::K32EnumProcesses(p r0, i 65536, *i .r1) i .r2'
  ${If} $2 == 0
    StrCpy $1 0
  ${EndIf}
  IntOp $1 $1 / 4
  StrCpy $2 0
  ${DoWhile} $2 < $1
    IntOp $3 $2 * 4
    IntPtrOp $3 $0 + $3
    System::Call '*$3(i .r4)'
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r4) p .r4'
    ${If} $4 P<> 0
      StrCpy $5 ${NSIS_MAX_STRLEN}
      System::Call 'kernel32::QueryFullProcessImageNameW(p r4, i 0, w .r3, *i r5) i .r5'
      System::Call 'kernel32::CloseHandle(p r4)'
      ; StrCmp ignores case, as the file system does.
      ${If} $5 != 0
      ${AndIf} $3 == $6
        System::Free $0
        MessageBox MB_ICONEXCLAMATION|MB_OK "$(MsgRunning)" /SD IDOK
        Abort
      ${EndIf}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  System::Free $0
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

; Walks the folder $R6 depth first: calls ${un}OnWalkFile for each file ($R9 its path, $R7
; its name) and removes each folder it emptied. A junction or symbolic link is never
; followed: ${un}OnWalkLink gets its path in $R9.
!macro WALK_FOLDER un
Function ${un}WalkFolder
  Push $0
  Push $1
  Push $2
  FindFirst $0 $1 "$R6\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      System::Call 'kernel32::GetFileAttributesW(w "$R6\$1") i .r2'
      ${If} $2 = -1
        ; Gone meanwhile, or unreadable: nothing to do.
      ${ElseIf} $2 & 0x400
        StrCpy $R9 "$R6\$1"
        Call ${un}OnWalkLink
      ${ElseIf} $2 & 0x10
        Push $R6
        StrCpy $R6 "$R6\$1"
        Call ${un}WalkFolder
        RMDir $R6
        Pop $R6
      ${Else}
        StrCpy $R9 "$R6\$1"
        StrCpy $R7 $1
        Call ${un}OnWalkFile
      ${EndIf}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend

; "<size>:<CRC-32>" of the file $R0 in $R1, empty when it cannot be read: tells the site's
; changes from the files as installed.
!macro FILE_SIGNATURE un
Function ${un}FileSignature
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $R1 ""
  System::Call 'kernel32::CreateFileW(w R0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r0'
  ${If} $0 P<> -1
    System::Call 'kernel32::GetFileSize(p r0, p 0) i .r1'
    IntOp $2 $1 + 1
    System::Alloc $2
    Pop $2
    System::Call 'kernel32::ReadFile(p r0, p r2, i r1, *i 0 r3, p 0)'
    System::Call 'ntdll::RtlComputeCrc32(i 0, p r2, i r3) i .r3'
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $R1 "$1:$3"
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FILE_SIGNATURE ""
!insertmacro FILE_SIGNATURE "un."

; Records $INSTDIR\$R2 as installed.
Function RecordInstalled
  StrCpy $R0 "$INSTDIR\$R2"
  Call FileSignature
  WriteINIStr "$INSTDIR\${RECORD}" "Installed" "$R2" "$R1"
FunctionEnd

; ${Locate} callback for each file of the Settings tree just installed.
Function RecordSetting
  StrLen $R5 "$INSTDIR\"
  StrCpy $R2 $R9 "" $R5
  Call RecordInstalled
  Push ""
FunctionEnd

; Refuses a program folder that exists already and belongs to an account other than the
; administrators, SYSTEM, TrustedInstaller or the administrator running this setup: its
; owner may change its access list whatever the setup sets, and so plant a file the
; elevated program runs or loads. Nothing has been placed yet.
Function RefuseForeignOwner
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    Return
  ${EndIf}
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $3 ""
  ; SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION
  System::Call 'advapi32::GetNamedSecurityInfoW(w "$INSTDIR", i 1, i 1, *p .r1, p 0, p 0, p 0, *p .r2) i .r0'
  ${If} $0 == 0
    System::Call 'advapi32::ConvertSidToStringSidW(p r1, *p .r4) i .r0'
    ${If} $0 != 0
      System::Call 'kernel32::lstrcpynW(w .r3, p r4, i ${NSIS_MAX_STRLEN})'
      System::Call 'kernel32::LocalFree(p r4)'
    ${EndIf}
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
  ; The account running the setup (TOKEN_QUERY, TokenUser).
  StrCpy $4 ""
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r0'
  ${If} $0 != 0
    System::Alloc 256
    Pop $2
    System::Call 'advapi32::GetTokenInformation(p r1, i 1, p r2, i 256, *i .r0) i .r0'
    ${If} $0 != 0
      System::Call '*$2(p .r0)'
      System::Call 'advapi32::ConvertSidToStringSidW(p r0, *p .r0) i .r4'
      ${If} $4 != 0
        System::Call 'kernel32::lstrcpynW(w .r4, p r0, i ${NSIS_MAX_STRLEN})'
        System::Call 'kernel32::LocalFree(p r0)'
      ${Else}
        StrCpy $4 ""
      ${EndIf}
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  ${If} $3 == "S-1-5-32-544"
  ${OrIf} $3 == "S-1-5-18"
  ${OrIf} $3 == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
  ${OrIf} $3 == $4
    ${If} $3 != ""
      Pop $4
      Pop $3
      Pop $2
      Pop $1
      Pop $0
      Return
    ${EndIf}
  ${EndIf}
  ${If} $3 == ""
    StrCpy $3 "?"
  ${EndIf}
  MessageBox MB_ICONSTOP|MB_OK "$(MsgForeignOwner)" /SD IDOK
  Abort
FunctionEnd

; Gives the program folder an access list of its own and logs the step; cancels the
; installation when it fails, before any file is placed. A folder this setup made for it
; goes again then.
Function ProtectFolder
  ${If} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R8 0
  ${Else}
    StrCpy $R8 1
  ${EndIf}
  CreateDirectory "$INSTDIR"
  nsExec::ExecToStack '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $0
  Pop $1
  ${If} $0 != 0
    DetailPrint "icacls: $1"
    ${If} $R8 == 1
      RMDir "$INSTDIR"
    ${EndIf}
    MessageBox MB_ICONSTOP|MB_OK "$(MsgNoProtect)" /SD IDOK
    Abort
  ${EndIf}
  FileOpen $2 "$INSTDIR\${SETUP_LOG}" a
  FileSeek $2 0 END
  FileWrite $2 "Access list of $INSTDIR set by icacls (administrators and SYSTEM full control, users read and execute, not inherited): exit code $0$\r$\n"
  FileClose $2
FunctionEnd

; A folder without Uninstall.dat holds no earlier installation: a configuration, clean-up
; batch file or Settings tree found there was placed by someone else, and goes before the
; setup's own are placed.
Function OnWalkFile
  Delete $R9
FunctionEnd
Function OnWalkLink
  ; The link itself, never what it points to.
  RMDir $R9
  Delete $R9
FunctionEnd
!insertmacro WALK_FOLDER ""

Function RemoveForeignConfiguration
  ${If} ${FileExists} "$INSTDIR\${RECORD}"
    Return
  ${EndIf}
  Delete "$INSTDIR\VRNCreator.ini"
  Delete "$INSTDIR\del_debug2.bat"
  StrCpy $R6 "$INSTDIR\Settings"
  System::Call 'kernel32::GetFileAttributesW(w R6) i .r0'
  ${If} $0 <> -1
    ${If} $0 & 0x400
      StrCpy $R9 $R6
      Call OnWalkLink
    ${Else}
      Call WalkFolder
      RMDir $R6
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\Settings"
  ${OrIf} ${FileExists} "$INSTDIR\VRNCreator.ini"
  ${OrIf} ${FileExists} "$INSTDIR\del_debug2.bat"
    MessageBox MB_ICONSTOP|MB_OK "$(MsgNoCleanup)" /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "$(SecMainName)" SecMain
  SectionIn RO
  ; The directory page may have changed the folder since .onInit.
  Call RefuseWhileRunning
  Call RefuseForeignOwner
  Call ProtectFolder
  Call RemoveForeignConfiguration
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/VRNCreator.exe"
  ; The installation check, beside the program it checks.
  File "${PROGRAM_DIR}/VRNCheck.exe"
  File "${PROGRAM_DIR}/README.txt"
  File "${PROGRAM_DIR}/CHANGES.md"
  ; The site's configuration, clean-up batch file and setting files survive an upgrade;
  ; only what this setup places is recorded as installed.
  ${IfNot} ${FileExists} "$INSTDIR\VRNCreator.ini"
    File "${PROGRAM_DIR}/VRNCreator.ini"
    StrCpy $R2 "VRNCreator.ini"
    Call RecordInstalled
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\del_debug2.bat"
    File "${PROGRAM_DIR}/del_debug2.bat"
    StrCpy $R2 "del_debug2.bat"
    Call RecordInstalled
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\Settings\*.*"
    SetOutPath "$INSTDIR\Settings"
    File /nonfatal /r "${PROGRAM_DIR}/Settings/*"
    ${Locate} "$INSTDIR\Settings" "/L=F" "RecordSetting"
  ${EndIf}
SectionEnd

Section /o "$(SecDemoName)" SecDemo
  SetOutPath "$INSTDIR\demo"
  File "${PROGRAM_DIR}/demo/PVLXSim.dll"
  File "${PROGRAM_DIR}/demo/README.txt"
SectionEnd

;;; The guides: the HTML pages the build renders from docs/, with their pictures, and the
;;; Start menu shortcuts to the user guide and to the guides' folder. Every setup replaces
;;; the pages whole, so that no page of an older version stays behind.
!define GUIDE_SHORTCUT "VRNCreator user guide (${BITS}).lnk"
!define GUIDES_SHORTCUT "VRNCreator guides (${BITS}).lnk"
!macro REMOVE_GUIDES
  Delete "$INSTDIR\Guides\*.html"
  Delete "$INSTDIR\Guides\images\*.png"
  RMDir "$INSTDIR\Guides\images"
  RMDir "$INSTDIR\Guides"
!macroend

Section "-Guides"
  !insertmacro REMOVE_GUIDES
  SetOutPath "$INSTDIR\Guides"
  File /r "${PROGRAM_DIR}/Guides/*"
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\${GUIDE_SHORTCUT}" "$INSTDIR\Guides\user-guide.html"
  CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\${GUIDES_SHORTCUT}" "$INSTDIR\Guides"
SectionEnd

; Runs before the section "Uninstall", which removes the emptied menu folder and the
; program folder.
Section "un.Guides"
  !insertmacro REMOVE_GUIDES
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\${MENU_FOLDER}\${GUIDE_SHORTCUT}"
    Delete "$SMPROGRAMS\${MENU_FOLDER}\${GUIDES_SHORTCUT}"
  ${EndIf}
SectionEnd
;;; End of the guides.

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

;; ---- Event log source --------------------------------------------------------------
; The program reports to the Application log under the source "K519 EventLog" (event id
; 100, categories 1 to 4) when it cannot write its own log. Its message table names the
; texts, so Event Viewer shows them instead of "The description for Event ID 100 ... cannot
; be found". HKLM\SYSTEM is the same key for 32-bit and 64-bit programs: the source
; belongs to the latest installation, and only its uninstaller removes it.
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\K519 EventLog"

Section "-EventSource"
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\VRNCreator.exe"
  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "CategoryMessageFile" "$INSTDIR\VRNCreator.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "CategoryCount" 4
  ; Error, warning and information events.
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7
SectionEnd

Section "-un.EventSource"
  ReadRegStr $0 HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile"
  ${If} $0 == "$INSTDIR\VRNCreator.exe"
    DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
  ${EndIf}
SectionEnd
;; ---- end of the event log source ----------------------------------------------------

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} $(SecMainDesc)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDemo} $(SecDemoDesc)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext all
  ; /D= wins; else the folder of the installation being upgraded; else the default.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINST_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR "${DEFAULT_ROOT}\Velmarintek\VRNCreator"
  ${EndIf}
  Call RefuseWhileRunning
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DEMO" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
  Call un.RefuseWhileRunning
FunctionEnd

; Removes $INSTDIR\$R2 when it is still as installed: both signatures read and equal. Keeps
; a changed one, an unreadable one, or one this setup did not place, and says so.
Function un.RemoveIfUnchanged
  StrCpy $R0 "$INSTDIR\$R2"
  ${If} ${FileExists} $R0
    ReadINIStr $R3 "$INSTDIR\${RECORD}" "Installed" "$R2"
    Call un.FileSignature
    ${If} $R3 != ""
    ${AndIf} $R1 == $R3
      Delete $R0
    ${Else}
      DetailPrint "$(KeptChanged) $R0"
    ${EndIf}
  ${EndIf}
  ; A missing record entry sets the error flag.
  ClearErrors
FunctionEnd

; Each file of the Settings tree. The settings page copies such files into the program
; folder: a copy that still equals its setting file goes too. Two signatures that cannot
; be read tell nothing, so they never count as equal.
Function un.OnWalkFile
  StrCpy $R0 $R9
  Call un.FileSignature
  StrCpy $R4 $R1
  StrCpy $R0 "$INSTDIR\$R7"
  ${If} $R4 != ""
  ${AndIf} ${FileExists} $R0
    Call un.FileSignature
    ${If} $R1 == $R4
      Delete $R0
    ${EndIf}
  ${EndIf}
  StrLen $R5 "$INSTDIR\"
  StrCpy $R2 $R9 "" $R5
  Call un.RemoveIfUnchanged
FunctionEnd

; A junction or symbolic link under Settings is the site's: it stays, and what it points
; to is not looked at.
Function un.OnWalkLink
  DetailPrint "$(KeptChanged) $R9"
FunctionEnd
!insertmacro WALK_FOLDER "un."

Section "Uninstall"
  StrCpy $R6 "$INSTDIR\Settings"
  System::Call 'kernel32::GetFileAttributesW(w R6) i .r0'
  ${If} $0 <> -1
    ${If} $0 & 0x400
      StrCpy $R9 $R6
      Call un.OnWalkLink
    ${ElseIf} $0 & 0x10
      Call un.WalkFolder
      RMDir $R6
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\VRNCreator.exe"
  Delete "$INSTDIR\VRNCheck.exe"
  StrCpy $R2 "VRNCreator.ini"
  Call un.RemoveIfUnchanged
  StrCpy $R2 "del_debug2.bat"
  Call un.RemoveIfUnchanged
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\CHANGES.md"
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

  Delete "$INSTDIR\${RECORD}"
  Delete "$INSTDIR\${SETUP_LOG}"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: kept configuration files, correction tables, the vendor's PVLX.dll
  ; and other added files stay.
  RMDir "$INSTDIR"
SectionEnd
