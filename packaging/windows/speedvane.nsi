; The Windows installer of Speedvane (NSIS): speedvane.exe and speedvane.com (the console
; program a command prompt waits for) into Program Files, its delivered tables and icon into
; the folder "tables" beside it (so that the program keeps the user's settings and saved
; tables in %APPDATA%\Speedvane), a Start menu entry, an entry under
; Apps and features, "Open with" for comma-separated files, and an uninstaller that removes
; exactly these and leaves the user's own files.
;
; makensis -DVERSION=1.1.0.2 -DSOURCE=<folder with speedvane.exe, speedvane.com, mph.csv,
;          kph.csv, speed-camera.bmp, README.txt> -DOUTFILE=<setup.exe> speedvane.nsi

Unicode true
; A 64-bit installer for a 64-bit program: it runs where the program runs, and needs no 32-bit
; layer of Windows (or Wine).
Target amd64-unicode
!include "x64.nsh"

!ifndef VERSION | SOURCE | OUTFILE
  !error "VERSION, SOURCE and OUTFILE must be given with -D"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Speedvane"
!define OPEN_WITH_KEY "Software\Classes\Applications\speedvane.exe"

Name "Speedvane"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Speedvane"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Speedvane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Speedvane installer"
VIAddVersionKey "LegalCopyright" "2026 The Speedvane developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Speedvane needs a 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Speedvane"
  SetOutPath "$INSTDIR"
  File "${SOURCE}\speedvane.exe"
  File "${SOURCE}\speedvane.com"
  File "${SOURCE}\README.txt"
  SetOutPath "$INSTDIR\tables"
  File "${SOURCE}\mph.csv"
  File "${SOURCE}\kph.csv"
  File "${SOURCE}\speed-camera.bmp"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Speedvane.lnk" "$INSTDIR\speedvane.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Speedvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Speedvane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\speedvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Offered under "Open with" for .csv files; the user's default program stays as it was.
  WriteRegStr HKLM "${OPEN_WITH_KEY}" "FriendlyAppName" "Speedvane"
  WriteRegStr HKLM "${OPEN_WITH_KEY}\SupportedTypes" ".csv" ""
  WriteRegStr HKLM "${OPEN_WITH_KEY}\shell\open\command" "" '"$INSTDIR\speedvane.exe" "%1"'
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Speedvane.lnk"
  Delete "$INSTDIR\tables\mph.csv"
  Delete "$INSTDIR\tables\kph.csv"
  Delete "$INSTDIR\tables\speed-camera.bmp"
  RMDir "$INSTDIR\tables"
  Delete "$INSTDIR\speedvane.exe"
  Delete "$INSTDIR\speedvane.com"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: nothing the user put there is removed. %APPDATA%\Speedvane (settings and
  ; saved tables) is the user's and stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${OPEN_WITH_KEY}"
SectionEnd
