; Setup of VRNCreator for one architecture, built by cmake/Package.cmake:
;   makensis -INPUTCHARSET UTF8 -DARCH=x64|x86 -DVERSION=a.b.c.d -DPROGRAM_DIR=<folder>
;            -DICON=<file.ico> -DOUTFILE=<setup.exe> [-DSIGN=<signer>] VRNCreator.nsi
; PROGRAM_DIR is the packaged program folder: the program, its installation check
; VRNCheck.exe, the library hosts (VRNHost64.exe in x64 only, VRNHost32.exe), README.txt, CHANGES.md, the guides (Guides\), the sample VRNCreator.ini,
; del_debug2.bat, the Settings tree and demo\ (the scanner simulator and its readme). The
; scanner library PVLX.dll is never part of it: it comes from the
; scanner vendor, and a service PC must not create tables from the simulator by mistake.
;
; Command line: /S silent, /D=<folder> (last, unquoted) the program folder, /DEMO also
; installs the simulator component. Exit code 0 done, 2 refused (the program is running,
; the program folder belongs to another account or holds files but no installation, a
; link stands at it or above it, a folder above it is open to others, a folder could not
; be made, or the folder's access list could not be set).
; The uninstaller gives its exit code only when run in place with _?=<folder>: without
; it, it starts a copy of itself from the temporary folder and ends at once with 0.
;
; The program runs as an administrator, so its folder gets an access list of its own
; (administrators and SYSTEM full control, users read and execute, nothing inherited):
; whoever may write there could plant a DLL or the clean-up batch file. A folder the setup
; makes gets that list in the call that makes it. A folder that exists already and belongs
; to another account is refused: its owner could change any rule the setup gives it. So is
; the whole path when a link or a folder others may rename stands on it. Setup.log in the
; folder records the steps. Uninstall.dat records the configuration files as installed, so
; that the uninstaller removes them only when the site has not changed them; without it the
; folder holds no installation to upgrade, and a new installation goes only into an empty
; folder: a file someone else placed there first would keep its owner and rules.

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
!include "${__FILEDIR__}\FolderJudge.nsh"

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
LangString MsgNotEmpty ${LANG_ENGLISH} "The program folder $INSTDIR is not empty, and it holds no installation that a setup made (no Uninstall.dat of the administrators). A new installation goes only into an empty or new folder, so that the folder holds no file the setup did not place. The installation is cancelled; nothing was installed. Choose an empty or new folder."
LangString MsgNotEmpty ${LANG_JAPANESE} "プログラムフォルダ $INSTDIR は空ではなく、セットアップが行ったインストールもありません (管理者の Uninstall.dat がありません)。新規インストールは、セットアップが配置していないファイルが残らないよう、空のフォルダまたは新しいフォルダにのみ行います。インストールを中止します。何もインストールしていません。空のフォルダまたは新しいフォルダを選んでください。"
LangString MsgLink ${LANG_ENGLISH} "$R9 is a junction or symbolic link. The program folder, the folders above it and its own folders must be plain folders: a link can be turned elsewhere after the installation. The installation is cancelled; nothing was installed."
LangString MsgLink ${LANG_JAPANESE} "$R9 はジャンクションまたはシンボリックリンクです。プログラムフォルダ、その上位フォルダ、およびその中のフォルダは通常のフォルダである必要があります (リンクはインストール後に別の場所へ向け直すことができます)。インストールを中止します。何もインストールしていません。"
LangString MsgOpenParent ${LANG_ENGLISH} "The folder $R9 above the program folder $INSTDIR is not kept from other accounts ($R7): whoever owns it, or may rename it, what it holds or its access list, could move the program folder away and put another in its place. The installation is cancelled; nothing was installed. Protect that folder or choose another program folder."
LangString MsgOpenParent ${LANG_JAPANESE} "プログラムフォルダ $INSTDIR の上位フォルダ $R9 は、他のアカウントから保護されていません ($R7)。その所有者や、このフォルダ・その中身の名前またはアクセス権を変更できるアカウントは、プログラムフォルダを移動して別のフォルダに置き換えることができます。インストールを中止します。何もインストールしていません。そのフォルダを保護するか、別のプログラムフォルダを選んでください。"
LangString MsgNoFolder ${LANG_ENGLISH} "The folder $R9 could not be made or used (error $0). The installation is cancelled; nothing was installed."
LangString MsgNoFolder ${LANG_JAPANESE} "フォルダ $R9 を作成または使用できませんでした (エラー $0)。インストールを中止します。何もインストールしていません。"
LangString MsgNoReplace ${LANG_ENGLISH} "$R9 could not be deleted to be placed anew. The installation is cancelled: close the program that holds it, then start this program again."
LangString MsgNoReplace ${LANG_JAPANESE} "$R9 を新しく配置するために削除できませんでした。インストールを中止します。このファイルを使用しているプログラムを終了してから、もう一度このプログラムを起動してください。"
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

; The rule of every folder this setup makes, given in the call that makes it: no other
; account ever finds it open, not even for a moment (administrators and SYSTEM full
; control, users read and execute, nothing inherited). The Administrators group owns it,
; so that any administrator's program accepts it; where Windows refuses that owner, the
; account running the setup owns it.
!define FOLDER_RULE "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
!define FOLDER_RULE_TEXT "administrators and SYSTEM full control, users read and execute, not inherited"

; The Setup.log lines of the folders made for this installation.
Var MadeFolders
; 1 over an installation that a setup made: the folder holds the administrators' Uninstall.dat.
Var Upgrade

; Makes the folder $R9 with FOLDER_RULE. Fails when it exists already: someone else made
; it first. $0: 0 made, else the system's error code.
Function MakeProtectedFolder
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $3 "O:BA"
  ${Do}
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "$3${FOLDER_RULE}", i 1, *p .r1, p 0) i .r4 ?e'
    Pop $0
    ${If} $4 == 0
      ${Break}
    ${EndIf}
    ; SECURITY_ATTRIBUTES: its size, the descriptor, no inherited handle.
!if ${ARCH} == "x64"
    System::Call '*(i 24, i 0, p r1, i 0, i 0) p .r2'
!else
    System::Call '*(i 12, p r1, i 0) p .r2'
!endif
    System::Call 'kernel32::CreateDirectoryW(w R9, p r2) i .r4 ?e'
    Pop $0
    System::Free $2
    System::Call 'kernel32::LocalFree(p r1)'
    ${If} $4 != 0
      StrCpy $0 0
      ${If} $3 == ""
        StrCpy $4 "the account running the setup"
      ${Else}
        StrCpy $4 "Administrators"
      ${EndIf}
      StrCpy $MadeFolders "$MadeFolders$R9 made with its access list (${FOLDER_RULE_TEXT}), owned by $4$\r$\n"
      ${Break}
    ${EndIf}
    ; ERROR_INVALID_OWNER: this account may not give the folder that owner.
    ${If} $0 != 1307
    ${OrIf} $3 == ""
      ${Break}
    ${EndIf}
    StrCpy $3 ""
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Stops the setup, before it placed anything, with a message that names the folder.
!macro REFUSE_FOLDER message
  MessageBox MB_ICONSTOP|MB_OK "${message}" /SD IDOK
  Abort
!macroend

; Looks at the folder $R9 of the walk below ($R8: 1 the drive's root, 0 a folder above
; the program folder, 2 the program folder) and makes it when it is missing.
Function StepFolder
  System::Call 'kernel32::GetFileAttributesW(w R9) i .r0 ?e'
  Pop $1
  ${If} $0 = -1
    ; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND: missing, and so is everything below it.
    ${If} $1 <> 2
    ${AndIf} $1 <> 3
      StrCpy $0 $1
      !insertmacro REFUSE_FOLDER "$(MsgNoFolder)"
    ${EndIf}
    Call MakeProtectedFolder
    ${If} $0 != 0
      !insertmacro REFUSE_FOLDER "$(MsgNoFolder)"
    ${EndIf}
  ${ElseIf} $0 & 0x400
  ${AndIf} $R8 != 1
    ; The drive's root is the volume itself, not a folder a link could stand in for (Wine
    ; marks a drive mapped to a host folder so).
    !insertmacro REFUSE_FOLDER "$(MsgLink)"
  ${ElseIf} $0 & 0x10
    Push $R9
    Push $R8
    Call JudgeFolderAt
    Pop $R7
    ${If} $R7 != ""
      ${If} $R8 == 2
        StrCpy $3 $R7 6
        ${If} $3 == "Owner="
          StrCpy $3 $R7 "" 6
        ${Else}
          StrCpy $3 $R7
        ${EndIf}
        !insertmacro REFUSE_FOLDER "$(MsgForeignOwner)"
      ${EndIf}
      !insertmacro REFUSE_FOLDER "$(MsgOpenParent)"
    ${EndIf}
  ${Else}
    ; ERROR_DIRECTORY: a file of that name.
    StrCpy $0 267
    !insertmacro REFUSE_FOLDER "$(MsgNoFolder)"
  ${EndIf}
FunctionEnd

; Walks the program folder's path from the drive's root down. A junction or symbolic link
; anywhere on it is refused: it could be turned elsewhere after the installation. Every
; existing folder above the program folder must be kept from other accounts (see
; FolderJudge.nsh), and the program folder itself must belong to the administrators or
; the account running the setup: whoever may rename one of them could put another program
; folder in its place, whoever owns one could change its rules. What is missing is made,
; with its rule, once everything that exists has been looked at. Nothing is placed yet.
Function WalkProgramFolderPath
  StrCpy $MadeFolders ""
  ; A full path, without "." or ".." and without a trailing backslash.
  System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r0, p 0) i .r1'
  ${If} $1 > 0
    StrCpy $INSTDIR $0
  ${EndIf}
  StrCpy $0 $INSTDIR "" -1
  StrLen $R6 $INSTDIR
  ${If} $0 == "\"
  ${AndIf} $R6 > 3
    StrCpy $INSTDIR $INSTDIR -1
  ${EndIf}
  ; The root: "X:\" or "\\server\share\".
  StrLen $R6 $INSTDIR
  StrCpy $0 $INSTDIR 2
  ${If} $0 == "\\"
    StrCpy $R5 2
    StrCpy $1 0
    ${Do}
      ${If} $R5 >= $R6
        ${Break}
      ${EndIf}
      StrCpy $0 $INSTDIR 1 $R5
      IntOp $R5 $R5 + 1
      ${If} $0 == "\"
        IntOp $1 $1 + 1
        ${If} $1 = 2
          ${Break}
        ${EndIf}
      ${EndIf}
    ${Loop}
  ${Else}
    StrCpy $0 $INSTDIR 2 1
    ${If} $0 != ":\"
      StrCpy $R9 $INSTDIR
      ; ERROR_INVALID_NAME
      StrCpy $0 123
      !insertmacro REFUSE_FOLDER "$(MsgNoFolder)"
    ${EndIf}
    StrCpy $R5 3
  ${EndIf}
  StrCpy $R9 $INSTDIR $R5
  StrCpy $R8 1
  ${Do}
    ${If} $R5 >= $R6
      StrCpy $R8 2
    ${EndIf}
    Call StepFolder
    ${If} $R5 >= $R6
      ${Break}
    ${EndIf}
    ; The next folder down: up to the next backslash.
    StrCpy $R4 $R5
    ${Do}
      IntOp $R4 $R4 + 1
      ${If} $R4 >= $R6
        ${Break}
      ${EndIf}
      StrCpy $0 $INSTDIR 1 $R4
    ${LoopUntil} $0 == "\"
    StrCpy $R9 $INSTDIR $R4
    IntOp $R5 $R4 + 1
    ${If} $R4 >= $R6
      StrCpy $R5 $R6
    ${EndIf}
    StrCpy $R8 0
  ${Loop}
FunctionEnd

; $0 1 when the program folder holds anything at all, else 0.
Function ProgramFolderHoldsAnything
  Push $1
  Push $2
  StrCpy $0 0
  FindFirst $1 $2 "$INSTDIR\*.*"
  ${DoWhile} $2 != ""
    ${If} $2 != "."
    ${AndIf} $2 != ".."
      StrCpy $0 1
      ${Break}
    ${EndIf}
    FindNext $1 $2
  ${Loop}
  FindClose $1
  Pop $2
  Pop $1
FunctionEnd

; A program folder that existed before: an upgrade when it holds Uninstall.dat as a plain
; file of the administrators (or of the account running the setup), else it must be empty.
; A new installation never takes over files that someone else placed there first: they
; would keep their owner and rules, and the program runs as an administrator. An upgrade
; refuses a link where it places files into a folder.
Function CheckExistingProgramFolder
  StrCpy $Upgrade 0
  System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\${RECORD}") i .r0'
  ${If} $0 <> -1
    IntOp $1 $0 & 0x410
    ${If} $1 = 0
      Push "$INSTDIR\${RECORD}"
      Push 2
      Call JudgeFolderAt
      Pop $1
      ${If} $1 == ""
        StrCpy $Upgrade 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $Upgrade == 1
    ${ForEach} $1 1 3 + 1
      ${Select} $1
        ${Case} 1
          StrCpy $R9 "$INSTDIR\demo"
        ${Case} 2
          StrCpy $R9 "$INSTDIR\Guides"
        ${Case} 3
          StrCpy $R9 "$INSTDIR\Guides\images"
      ${EndSelect}
      System::Call 'kernel32::GetFileAttributesW(w R9) i .r0'
      ${If} $0 <> -1
      ${AndIf} $0 & 0x400
        !insertmacro REFUSE_FOLDER "$(MsgLink)"
      ${EndIf}
    ${Next}
  ${Else}
    Call ProgramFolderHoldsAnything
    ${If} $0 = 1
      !insertmacro REFUSE_FOLDER "$(MsgNotEmpty)"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Gives the existing program folder the rule a made one gets, and logs the step; cancels
; the installation when that fails, before any file is placed.
Function ProtectExistingFolder
  nsExec::ExecToStack '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $0
  Pop $1
  ${If} $0 != 0
    DetailPrint "icacls: $1"
    MessageBox MB_ICONSTOP|MB_OK "$(MsgNoProtect)" /SD IDOK
    Abort
  ${EndIf}
  ; Whatever came in before the rule took hold.
  ${If} $Upgrade != 1
    Call ProgramFolderHoldsAnything
    ${If} $0 = 1
      !insertmacro REFUSE_FOLDER "$(MsgNotEmpty)"
    ${EndIf}
  ${EndIf}
  StrCpy $MadeFolders "Access list of $INSTDIR set by icacls (${FOLDER_RULE_TEXT}): exit code $0$\r$\n"
FunctionEnd

; The files this setup places are made by it, not written into what lies there: owned by
; the Administrators group (the process's default owner), with the folder's rule. $0:
; what Setup.log says of it.
Function OwnNewFilesAsAdministrators
  Push $1
  Push $2
  Push $3
  StrCpy $0 "the account running the setup"
  ; TOKEN_ADJUST_DEFAULT
  System::Call 'advapi32::OpenProcessToken(p -1, i 0x80, *p .r1) i .r2'
  ${If} $2 != 0
    System::Call 'advapi32::ConvertStringSidToSidW(w "S-1-5-32-544", *p .r2) i .r3'
    ${If} $3 != 0
      ; TOKEN_OWNER holds the SID's address; TokenOwner
      System::Call '*(p r2) p .r3'
      System::Call 'advapi32::SetTokenInformation(p r1, i 4, p r3, i ${NSIS_PTR_SIZE}) i .r3 ?e'
      Pop $2
      ${If} $3 != 0
        StrCpy $0 "Administrators"
      ${Else}
        StrCpy $0 "$0 (error $2)"
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Makes room for a file this setup places at $R9: what lies there goes first, a link
; itself, never what it points to, so that the file is made new.
Function ClearPlace
  System::Call 'kernel32::GetFileAttributesW(w R9) i .r0'
  ${If} $0 <> -1
    ${If} $0 & 0x10
      ; Only a link to a folder goes: a folder of that name is refused below.
      ${If} $0 & 0x400
        RMDir $R9
      ${EndIf}
    ${Else}
      Delete $R9
    ${EndIf}
    System::Call 'kernel32::GetFileAttributesW(w R9) i .r0'
    ${If} $0 <> -1
      MessageBox MB_ICONSTOP|MB_OK "$(MsgNoReplace)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; File, into $OUTDIR, as a new file (ClearPlace).
!macro PLACE source name
  StrCpy $R9 "$OUTDIR\${name}"
  Call ClearPlace
  File "${source}"
!macroend

Section "$(SecMainName)" SecMain
  SectionIn RO
  ; The directory page may have changed the folder since .onInit.
  Call RefuseWhileRunning
  ${If} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R3 1
  ${Else}
    StrCpy $R3 0
  ${EndIf}
  Call WalkProgramFolderPath
  ${If} $R3 = 1
    Call CheckExistingProgramFolder
    Call ProtectExistingFolder
  ${EndIf}
  Call OwnNewFilesAsAdministrators
  StrCpy $0 "Files placed are owned by $0$\r$\n"
  StrCpy $MadeFolders "$MadeFolders$0"
  StrCpy $R9 "$INSTDIR\${SETUP_LOG}"
  System::Call 'kernel32::GetFileAttributesW(w R9) i .r0'
  ${If} $0 <> -1
  ${AndIf} $0 & 0x400
    Call ClearPlace
  ${EndIf}
  FileOpen $2 "$INSTDIR\${SETUP_LOG}" a
  FileSeek $2 0 END
  FileWrite $2 "$MadeFolders"
  FileClose $2
  SetOutPath "$INSTDIR"
  !insertmacro PLACE "${PROGRAM_DIR}/VRNCreator.exe" "VRNCreator.exe"
  ; The installation check, beside the program it checks.
  !insertmacro PLACE "${PROGRAM_DIR}/VRNCheck.exe" "VRNCheck.exe"
  ; The library hosts, which run PVLX.dll in a process of its own: the 64-bit setup
  ; carries the 32-bit host too, for a vendor's 32-bit PVLX.dll.
!if ${ARCH} == "x64"
  !insertmacro PLACE "${PROGRAM_DIR}/VRNHost64.exe" "VRNHost64.exe"
!endif
  !insertmacro PLACE "${PROGRAM_DIR}/VRNHost32.exe" "VRNHost32.exe"
  !insertmacro PLACE "${PROGRAM_DIR}/README.txt" "README.txt"
  !insertmacro PLACE "${PROGRAM_DIR}/CHANGES.md" "CHANGES.md"
  ; The site's configuration, clean-up batch file and setting files survive an upgrade;
  ; only what this setup places is recorded as installed.
  ${IfNot} ${FileExists} "$INSTDIR\VRNCreator.ini"
    !insertmacro PLACE "${PROGRAM_DIR}/VRNCreator.ini" "VRNCreator.ini"
    StrCpy $R2 "VRNCreator.ini"
    Call RecordInstalled
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\del_debug2.bat"
    !insertmacro PLACE "${PROGRAM_DIR}/del_debug2.bat" "del_debug2.bat"
    StrCpy $R2 "del_debug2.bat"
    Call RecordInstalled
  ${EndIf}
  ; A link of that name (even one that leads nowhere) is the site's, and is not entered.
  System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\Settings") i .r0'
  ${If} $0 = -1
    SetOutPath "$INSTDIR\Settings"
    File /nonfatal /r "${PROGRAM_DIR}/Settings/*"
    ${Locate} "$INSTDIR\Settings" "/L=F" "RecordSetting"
  ${EndIf}
SectionEnd

Section /o "$(SecDemoName)" SecDemo
  SetOutPath "$INSTDIR\demo"
  !insertmacro PLACE "${PROGRAM_DIR}/demo/PVLXSim.dll" "PVLXSim.dll"
  !insertmacro PLACE "${PROGRAM_DIR}/demo/README.txt" "README.txt"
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
  StrCpy $R9 "$INSTDIR\Uninstall.exe"
  Call ClearPlace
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
  Delete "$INSTDIR\VRNHost64.exe"
  Delete "$INSTDIR\VRNHost32.exe"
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
