; The Windows installer: the program folder into Program Files for every user of the
; machine, a Start-menu shortcut, and an uninstaller under Add/Remove Programs that
; removes exactly what was installed. Built by scripts/build-windows.sh, which
; writes defines.nsh (version, maker's name and notice, folders) and files.nsh (the
; uninstall list).
; A 64-bit installer for a 64-bit program: it needs no 32-bit layer (WOW64) and
; writes the 64-bit registry view and Program Files directly.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "defines.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvekConfig"
; The user's own settings of the program (the last server folder it loaded).
!define SETTINGS_KEY "Software\OrvekConfig"
; Russian, as the rest of the installer and the program are.
!define COMMENTS "Настройка модемов сервера связи Orvek Win"

Name "OrvekConfig ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\OrvekConfig"
BrandingText "OrvekConfig ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "OrvekConfig"
VIAddVersionKey /LANG=1049 "FileDescription" "OrvekConfig ${VERSION} setup"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${MAKER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\OrvekConfig.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "OrvekConfig"
  SetOutPath "$INSTDIR"
  File /r "${FOLDER}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\OrvekConfig.lnk" "$INSTDIR\OrvekConfig.exe" "" "$INSTDIR\OrvekConfig.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "OrvekConfig"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Comments" "${COMMENTS}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\OrvekConfig.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only the files this installer put there: a folder the administrator chose may
; hold other things, and those stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\OrvekConfig.lnk"
  !include "files.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Of the user who uninstalls; other users' settings are theirs.
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
