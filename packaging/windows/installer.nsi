; The Windows installer: a per-user install into %LOCALAPPDATA%\Programs\, without
; administrator rights, with a Start menu shortcut and an entry under the user's
; Uninstall key. Built by makensis on Linux (packaging/windows/installer.cmake passes the
; defines below).
;
;   VERSION   the product version, e.g. 0.1.0
;   PROGRAMM  the executable to install
;   SYMBOL    the application icon (icons/icon.ico)
;   AUSGABE   the installer to write
;   LOADER    optional: a WebView2Loader.dll to install beside the executable

!ifndef VERSION | PROGRAMM | SYMBOL | AUSGABE
  !error "VERSION, PROGRAMM, SYMBOL und AUSGABE müssen gesetzt sein"
!endif

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUKT "Orvane (Beta)"
!define HERSTELLER "Feldmark Studio"
!define KENNUNG "studio.feldmark.orvane"
!define EXE "feldmark-studio-app-huelle.exe"
!define DEINSTALLATION "uninstall.exe"
!define UNINSTALL_SCHLUESSEL "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KENNUNG}"
; The runtime's EdgeUpdate client key, read in the 64-bit registry view (the installer is
; a 64-bit program): per machine under WOW6432Node, per user without.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_SEITE "https://developer.microsoft.com/microsoft-edge/webview2#download-section"

Name "${PRODUKT}"
OutFile "${AUSGABE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUKT}"
; An update goes where the first installation went.
InstallDirRegKey HKCU "${UNINSTALL_SCHLUESSEL}" "InstallLocation"
BrandingText "${HERSTELLER}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUKT}"
VIAddVersionKey /LANG=0 "CompanyName" "${HERSTELLER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUKT} – Installation"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${HERSTELLER}"

!define MUI_ICON "${SYMBOL}"
!define MUI_UNICON "${SYMBOL}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUKT} jetzt starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Documented check: the pv value at either location, a version above 0.0.0.0.
Function WebView2Pruefen
  SetRegView 64
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ; Silent: no question, the installation goes on without the runtime.
    MessageBox MB_YESNO|MB_ICONEXCLAMATION \
      "Die Microsoft Edge WebView2-Laufzeit ist auf diesem Computer nicht installiert. \
      Ohne sie startet ${PRODUKT} nicht.$\r$\n$\r$\nDie Installation geht trotzdem weiter; \
      die Laufzeit gibt es kostenlos auf der Download-Seite von Microsoft.$\r$\n$\r$\n\
      Soll die Download-Seite jetzt geöffnet werden?" /SD IDNO IDYES oeffnen
    Goto weiter
    oeffnen:
    ExecShell "open" "${WEBVIEW2_SEITE}"
    weiter:
  ${EndIf}
FunctionEnd

Function .onInit
  Call WebView2Pruefen
FunctionEnd

Section "Installieren"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAMM}"
!ifdef LOADER
  File "/oname=WebView2Loader.dll" "${LOADER}"
!endif
  WriteUninstaller "$INSTDIR\${DEINSTALLATION}"
  CreateShortcut "$SMPROGRAMS\${PRODUKT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayName" "${PRODUKT}"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "Publisher" "${HERSTELLER}"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "UninstallString" '"$INSTDIR\${DEINSTALLATION}"'
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "QuietUninstallString" \
    '"$INSTDIR\${DEINSTALLATION}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "EstimatedSize" "$0"
SectionEnd

; Removes what the installer put in place. The user's data stays: the remembered export
; folder in %APPDATA%\studio.feldmark.orvane\, and whatever else the program or its web
; engine wrote (the folder is removed only when it is empty).
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUKT}.lnk"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\${DEINSTALLATION}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_SCHLUESSEL}"
SectionEnd
