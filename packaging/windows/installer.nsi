; The Windows installer: a per-user install into %LOCALAPPDATA%\Programs\, without
; administrator rights, with a Start menu shortcut and an entry under the user's
; Uninstall key. Built by makensis on Linux (packaging/windows/installer.cmake passes the
; defines below).
;
;   VERSION   the product version, e.g. 0.1.0
;   PROGRAMM  the executable to install
;   SYMBOL    the application icon (icons/icon.ico)
;   SEITE     the picture of the welcome and finish pages (icons/installer-seite.bmp)
;   KOPF      the picture in the other pages' header (icons/installer-kopf.bmp)
;   AUSGABE   the installer to write
;   LOADER    optional: a WebView2Loader.dll to install beside the executable

!ifndef VERSION | PROGRAMM | SYMBOL | SEITE | KOPF | AUSGABE
  !error "VERSION, PROGRAMM, SYMBOL, SEITE, KOPF und AUSGABE müssen gesetzt sein"
!endif

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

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

; The runtime's version as the check found it; empty while it is missing.
Var Laufzeit

!define MUI_ICON "${SYMBOL}"
!define MUI_UNICON "${SYMBOL}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SEITE}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${KOPF}"
!define MUI_ABORTWARNING

; A per-user installation: no administrator, nothing of the system touched, so the stock
; advice to close every other program does not apply.
!define MUI_WELCOMEPAGE_TITLE "Willkommen bei ${PRODUKT}"
!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert ${PRODUKT} ${VERSION} für Ihr \
  Benutzerkonto, in einen Ordner Ihres Profils. Dafür sind keine Administratorrechte nötig, \
  und andere Programme können offen bleiben; nur ${PRODUKT} selbst sollte geschlossen sein, \
  wenn Sie es aktualisieren.$\r$\n$\r$\nAndere Benutzer dieses Computers sehen das Programm \
  nicht; sie installieren es bei Bedarf für sich selbst.$\r$\n$\r$\nKlicken Sie auf \
  „Weiter“, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
Page custom LaufzeitSeite
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Starting is offered only with the runtime: without it the program's own error box
; would follow at once.
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUKT} jetzt starten"
!define MUI_FINISHPAGE_TEXT "${PRODUKT} ist für Ihr Benutzerkonto installiert; Sie finden \
  es im Startmenü.$\r$\n$\r$\nKlicken Sie auf „Fertigstellen“, um den Assistenten zu \
  schließen."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FertigZeigen
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Documented check: the pv value at either location, a version above 0.0.0.0. Sets
; $Laufzeit, empty when there is none.
Function WebView2Pruefen
  SetRegView 64
  ReadRegStr $Laufzeit HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $Laufzeit == ""
  ${OrIf} $Laufzeit == "0.0.0.0"
    ReadRegStr $Laufzeit HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $Laufzeit == "0.0.0.0"
    StrCpy $Laufzeit ""
  ${EndIf}
FunctionEnd

Function .onInit
  Call WebView2Pruefen
FunctionEnd

; After the welcome page, only while the runtime is missing: what it is, that the
; installation goes on without it, and Microsoft's download page behind a button.
Function LaufzeitSeite
  Call WebView2Pruefen
  ${If} $Laufzeit != ""
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "WebView2-Laufzeit fehlt" \
    "${PRODUKT} braucht die Microsoft Edge WebView2-Laufzeit."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 72u "Die Microsoft Edge WebView2-Laufzeit ist auf diesem \
    Computer nicht installiert. ${PRODUKT} zeigt seine Inhalte mit ihr und startet ohne sie \
    nicht.$\r$\n$\r$\nDie Installation geht trotzdem weiter. Die Laufzeit gibt es kostenlos \
    auf der Download-Seite von Microsoft; installieren Sie sie vor dem ersten Start. Auf \
    vielen Computern mit Windows 10 und 11 ist sie schon da."
  Pop $0
  ${NSD_CreateButton} 0 80u 150u 15u "Download-&Seite öffnen"
  Pop $0
  ${NSD_OnClick} $0 DownloadSeiteOeffnen
  nsDialogs::Show
FunctionEnd

Function DownloadSeiteOeffnen
  Pop $0
  ExecShell "open" "${WEBVIEW2_SEITE}"
FunctionEnd

; The runtime may have come while the installer ran; without it the finish page says
; what is still missing instead of offering a start.
Function FertigZeigen
  Call WebView2Pruefen
  ${If} $Laufzeit == ""
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    ${NSD_SetText} $mui.FinishPage.Text "${PRODUKT} ist installiert.$\r$\n$\r$\nBevor es \
      startet, braucht es noch die Microsoft Edge WebView2-Laufzeit von der Download-Seite \
      von Microsoft. Danach finden Sie ${PRODUKT} im Startmenü.$\r$\n$\r$\nKlicken Sie auf \
      „Fertigstellen“, um den Assistenten zu schließen."
  ${EndIf}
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
