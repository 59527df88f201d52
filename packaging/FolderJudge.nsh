; Who may change a folder the program will stand on: its owner and the allow rules that
; apply to the folder itself. Included by VRNCreator.nsi and by the judgement's test
; program (tests/e2e/folder_judge.nsi), which hands it descriptors made from SDDL texts.
; Needs LogicLib.nsh.
;
; Trusted are Administrators, SYSTEM, TrustedInstaller and the account running this
; program, the accounts the program itself trusts. Anyone else who may delete or rename
; the folder, delete or rename what it holds, or change its rules or owner could move the
; program folder away and put another in its place.

!define JUDGE_ADMINS "S-1-5-32-544"
!define JUDGE_SYSTEM "S-1-5-18"
!define JUDGE_INSTALLER "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
; DELETE, WRITE_DAC, WRITE_OWNER, FILE_DELETE_CHILD and GENERIC_ALL, which implies them all.
!define JUDGE_RENAME_RIGHTS 0x100D0040
; A drive's root cannot be renamed: its own DELETE does not count.
!define JUDGE_ROOT_RIGHTS 0x100C0040

Var JudgeAccount

; The SID of the account running this program into $JudgeAccount ("" when unknown).
Function ReadJudgeAccount
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $JudgeAccount ""
  ; TOKEN_QUERY, TokenUser
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r0'
  ${If} $0 != 0
    System::Alloc 256
    Pop $2
    System::Call 'advapi32::GetTokenInformation(p r1, i 1, p r2, i 256, *i .r0) i .r0'
    ${If} $0 != 0
      System::Call '*$2(p .r0)'
      System::Call 'advapi32::ConvertSidToStringSidW(p r0, *p .r3) i .r0'
      ${If} $0 != 0
        System::Call 'kernel32::lstrcpynW(w .s, p r3, i ${NSIS_MAX_STRLEN})'
        Pop $JudgeAccount
        System::Call 'kernel32::LocalFree(p r3)'
      ${EndIf}
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The SID at the pointer $1 as text into $1, "?" when it cannot be read.
!macro JUDGE_SID_TEXT
  System::Call 'advapi32::ConvertSidToStringSidW(p r1, *p .r2) i .r1'
  ${If} $1 != 0
    System::Call 'kernel32::lstrcpynW(w .r1, p r2, i ${NSIS_MAX_STRLEN})'
    System::Call 'kernel32::LocalFree(p r2)'
  ${Else}
    StrCpy $1 "?"
  ${EndIf}
!macroend

; Whether the SID text $1 names a trusted account: $2 1 or 0.
!macro JUDGE_TRUSTED
  StrCpy $2 0
  ${If} $1 == "${JUDGE_ADMINS}"
  ${OrIf} $1 == "${JUDGE_SYSTEM}"
  ${OrIf} $1 == "${JUDGE_INSTALLER}"
    StrCpy $2 1
  ${ElseIf} $1 == $JudgeAccount
  ${AndIf} $1 != ""
    StrCpy $2 1
  ${EndIf}
!macroend

; Judges a security descriptor read with its owner and access list.
;   Push <descriptor>, Push <0 | 1 drive root | 2 owner only>, Call JudgeFolderSecurity,
;   Pop <finding>
; The finding is empty when the folder is kept from others, else what opens it, in the
; program's words: "Owner=<SID>", "NoAccessList", "Account=<SID> Rights=0x<mask>".
Function JudgeFolderSecurity
  Exch $4
  Exch
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $9 ""
  ${If} $JudgeAccount == ""
    Call ReadJudgeAccount
  ${EndIf}
  StrCpy $1 0
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r0, *p .r1, *i .r2) i .r3'
  ${If} $3 == 0
  ${OrIf} $1 P= 0
    StrCpy $9 "Owner=?"
  ${Else}
    !insertmacro JUDGE_SID_TEXT
    !insertmacro JUDGE_TRUSTED
    ${If} $2 != 1
      StrCpy $9 "Owner=$1"
    ${EndIf}
  ${EndIf}
  ${If} $9 == ""
  ${AndIf} $4 != 2
    StrCpy $5 ${JUDGE_RENAME_RIGHTS}
    ${If} $4 == 1
      StrCpy $5 ${JUDGE_ROOT_RIGHTS}
    ${EndIf}
    StrCpy $3 0
    StrCpy $6 0
    System::Call 'advapi32::GetSecurityDescriptorDacl(p r0, *i .r2, *p .r3, *i .r1) i .r1'
    ${If} $1 == 0
    ${OrIf} $2 == 0
    ${OrIf} $3 P= 0
      ; No access list at all: everyone may do anything.
      StrCpy $9 "NoAccessList"
    ${Else}
      ; ACL: revision, padding, size, then the number of its entries.
      System::Call '*$3(&i1, &i1, &i2, &i2 .r6)'
      StrCpy $7 0
      ${DoWhile} $7 < $6
        System::Call 'advapi32::GetAce(p r3, i r7, *p .r8) i .r1'
        ${If} $1 != 0
          ; ACE header (type, flags, size), then the rights and the SID.
          System::Call '*$8(&i1 .r1, &i1 .r2, &i2, i .r0)'
          ; Allow rules (plain or conditional) that apply to the folder itself: an
          ; inherit-only one applies to what the folder holds, which is judged itself.
          ${If} $1 == 0
          ${OrIf} $1 == 9
            IntOp $2 $2 & 0x08
            ${If} $2 == 0
              IntOp $2 $0 & $5
              ${If} $2 != 0
                IntPtrOp $1 $8 + 8
                !insertmacro JUDGE_SID_TEXT
                !insertmacro JUDGE_TRUSTED
                ${If} $2 != 1
                  IntFmt $0 "0x%08X" $0
                  StrCpy $9 "Account=$1 Rights=$0"
                  ${Break}
                ${EndIf}
              ${EndIf}
            ${EndIf}
          ${EndIf}
        ${EndIf}
        IntOp $7 $7 + 1
      ${Loop}
    ${EndIf}
  ${EndIf}
  StrCpy $0 $9
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $3
  Pop $2
  Pop $1
  Exch
  Pop $4
  Exch $0
FunctionEnd

!ifndef JUDGE_SECURITY_ONLY
; The same for the folder at a path, read without opening it for writing; "LastError=<code>"
; when its rules cannot be read.
;   Push <path>, Push <0 | 1 | 2 as above>, Call JudgeFolderAt, Pop <finding>
Function JudgeFolderAt
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  ; SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION
  System::Call 'advapi32::GetNamedSecurityInfoW(w r0, i 1, i 5, p 0, p 0, p 0, p 0, *p .r2) i .r3'
  ${If} $3 != 0
    StrCpy $0 "LastError=$3"
  ${Else}
    Push $2
    Push $1
    Call JudgeFolderSecurity
    Pop $0
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
  Pop $3
  Pop $2
  Exch
  Pop $1
  Exch $0
FunctionEnd
!endif
