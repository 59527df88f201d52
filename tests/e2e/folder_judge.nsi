; Runs the setup's folder judgement (packaging/FolderJudge.nsh) on descriptors made from
; SDDL texts, for the rules Wine cannot show on a real folder:
;   folder_judge.exe /IN=<cases> /OUT=<findings>
; Each line of <cases> is "<kind> <SDDL>" (kind 0 a folder, 1 a drive's root, 2 owner
; only); each line of <findings> the finding for it, empty when the folder is kept from
; others, "BadSddl" when the text is no descriptor.
; Built by tests/e2e/package.cmake: makensis -DARCH=x64|x86 -DOUTFILE=<exe> -DPACKAGING=<dir>
!if ${ARCH} == "x64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
OutFile "${OUTFILE}"
SilentInstall silent
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!define JUDGE_SECURITY_ONLY
!include "${PACKAGING}\FolderJudge.nsh"

Section
  ${GetParameters} $R0
  ${GetOptions} $R0 "/IN=" $R1
  ${GetOptions} $R0 "/OUT=" $R2
  FileOpen $R3 $R1 r
  FileOpen $R4 $R2 w
  ${Do}
    ClearErrors
    FileRead $R3 $R5
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ; The line without its end.
    ${Do}
      StrCpy $R6 $R5 1 -1
      ${If} $R6 == "$\r"
      ${OrIf} $R6 == "$\n"
        StrCpy $R5 $R5 -1
      ${Else}
        ${Break}
      ${EndIf}
    ${Loop}
    StrCpy $R6 $R5 1
    StrCpy $R7 $R5 "" 2
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w R7, i 1, *p .r1, p 0) i .r0'
    ${If} $0 == 0
      FileWrite $R4 "BadSddl$\r$\n"
    ${Else}
      Push $1
      Push $R6
      Call JudgeFolderSecurity
      Pop $R8
      System::Call 'kernel32::LocalFree(p r1)'
      FileWrite $R4 "$R8$\r$\n"
    ${EndIf}
  ${Loop}
  FileClose $R3
  FileClose $R4
SectionEnd
