"""The Windows installer under Wine, in a Wine prefix and on an X server of its own.

- The WebView2 check: the welcome page comes first, never a question before it. After it,
  a missing runtime (no "pv" value at either documented location, or an empty one, or
  0.0.0.0) brings a page of its own whose button opens Microsoft's download page (Wine
  hands it to xdg-open, here a recorder); with a runtime the directory page follows the
  welcome page at once.
- Through the pages with the keyboard: without the runtime the finish page does not start
  the program; with it, it does (its "jetzt starten" is ticked).
- Silent install (/S): files, Start menu shortcut and Uninstall entry in place.
- The installed program (with the test stand-in engine as its WebView2Loader.dll) starts
  on the DLL beside it, keeps the engine's data in %LOCALAPPDATA%\studio.feldmark.orvane\
  EBWebView and nothing beside itself, and exits 0 when its window is closed.
- Silent uninstall: all of it gone, the user's data kept (the remembered export folder,
  the engine's data)."""

import atexit
import getpass
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from faelle import KENNUNG, ende, fenster_suchen, pruefen, warten  # noqa: E402,F401

INSTALLER = os.environ["INSTALLER"]
WINE = os.environ["WINE"]
WINESERVER = os.environ["WINESERVER"]
ARBEIT = os.environ["ARBEITSORDNER"]

PRODUKT = "Orvane (Beta)"
EXE = "feldmark-studio-app-huelle.exe"
UNINSTALL = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{KENNUNG}"
CLIENT = r"Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
LAUFZEIT_HKLM = rf"HKLM\SOFTWARE\WOW6432Node\{CLIENT}"
LAUFZEIT_HKCU = rf"HKCU\Software\{CLIENT}"
DOWNLOAD_SEITE = "https://developer.microsoft.com/microsoft-edge/webview2#download-section"
# A message box is far lower than the installer's pages.
MELDUNG_HOECHSTENS = 250


def xvfb_starten():
    lesen, schreiben = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(schreiben), "-screen", "0",
                             "1280x1024x24", "-nolisten", "tcp"], pass_fds=(schreiben,),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    atexit.register(xvfb.terminate)  # also when the prefix cannot be made
    os.close(schreiben)
    nummer = b""
    while not nummer.endswith(b"\n"):
        teil = os.read(lesen, 16)
        if not teil:
            raise RuntimeError("Xvfb startet nicht")
        nummer += teil
    os.close(lesen)
    return xvfb, ":" + nummer.decode().strip()


class Wine:
    """A fresh prefix with a server of its own, an X server of its own, and a recorder in
    place of xdg-open."""

    def __init__(self):
        self.ordner = tempfile.mkdtemp(prefix="wine-", dir=ARBEIT)
        self.prefix = os.path.join(self.ordner, "prefix")
        werkzeuge = os.path.join(self.ordner, "bin")
        os.makedirs(werkzeuge)
        self.protokoll = os.path.join(self.ordner, "geoeffnet.txt")
        with open(os.path.join(werkzeuge, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.protokoll}"\n')
        os.chmod(os.path.join(werkzeuge, "xdg-open"), 0o755)
        self.xvfb, anzeige = xvfb_starten()
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "XDG_"))}
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # A crash is a failure, not a debugger; no Mono or Gecko installation prompts.
            "WINEDLLOVERRIDES": "winedbg.exe=d;mscoree=d;mshtml=d",
            "DISPLAY": anzeige,
            "PATH": werkzeuge + os.pathsep + os.environ["PATH"],
        })
        # The server stays up until the end: one that ends with its last program (as the
        # distribution's wrapper has it) can meet the next program on its way out, which
        # then fails to start. It returns once it is ready.
        os.makedirs(self.prefix)
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True, timeout=60)
        self.lauf(["wineboot", "--init"])
        self.benutzer = os.path.join(self.prefix, "drive_c/users", getpass.getuser())

    def lauf(self, argumente, pruefen=True):
        """Runs a Windows program to its end. The output goes to files, not pipes: Wine's
        own services inherit it and outlive the program."""
        with tempfile.TemporaryFile("w+") as aus, tempfile.TemporaryFile("w+") as err:
            status = subprocess.run([WINE] + argumente, env=self.env, stdout=aus, stderr=err,
                                    timeout=120).returncode
            aus.seek(0)
            err.seek(0)
            ergebnis = subprocess.CompletedProcess(argumente, status, aus.read(), err.read())
        if pruefen and status != 0:
            raise RuntimeError(f"{argumente}: Status {status}: {ergebnis.stderr}")
        return ergebnis

    def starten(self, argumente, env=None):
        return subprocess.Popen([WINE] + argumente, env=dict(self.env, **(env or {})),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def reg_setzen(self, schluessel, wert):
        self.lauf(["reg", "add", schluessel, "/v", "pv", "/d", wert, "/f"])

    def reg_loeschen(self, schluessel):
        self.lauf(["reg", "delete", schluessel, "/f"], pruefen=False)

    def reg_werte(self, schluessel):
        """The values of a key, as {name: text}; None when the key is not there."""
        ergebnis = self.lauf(["reg", "query", schluessel], pruefen=False)
        if ergebnis.returncode != 0:
            return None
        werte = {}
        for zeile in ergebnis.stdout.replace("\r", "").splitlines():
            teile = zeile.strip().split("    ")
            if len(teile) == 3:
                werte[teile[0]] = teile[2]
        return werte

    def geoeffnet(self):
        try:
            with open(self.protokoll) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def sichtbare_fenster(self):
        """The X ids of the shown windows. A search that hangs is asked again: one without a
        limit can hold the test until CTest's timeout, as it did in the Win32 tests."""
        for _ in range(12):
            fenster = fenster_suchen(self.env)
            if fenster is not None:
                return fenster
        raise TimeoutError("Zeit abgelaufen: Fenstersuche")

    def tasten(self, fenster, *tasten):
        """Keys as real input (XTEST) to the focused window: Wine drops the modifiers of
        synthetic events sent to a window."""
        subprocess.run(["xdotool", "windowfocus", "--sync", fenster], env=self.env,
                       stderr=subprocess.DEVNULL, check=True, timeout=30)
        for taste in tasten:
            subprocess.run(["xdotool", "key", taste], env=self.env, check=True)
            time.sleep(0.3)

    def hoehe(self, fenster):
        ausgabe = subprocess.run(["xdotool", "getwindowgeometry", fenster], env=self.env,
                                 capture_output=True, text=True, check=True).stdout
        return int(ausgabe.split("Geometry:")[1].split("x")[1])

    def ende(self):
        try:
            subprocess.run([WINESERVER, "-k"], env=self.env, timeout=60)
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)
        finally:
            self.xvfb.terminate()
            self.xvfb.wait()
            shutil.rmtree(self.ordner, ignore_errors=True)


def laufzeit_setzen(wine, eintraege):
    for schluessel in (LAUFZEIT_HKLM, LAUFZEIT_HKCU):
        wine.reg_loeschen(schluessel)
    for schluessel, wert in eintraege.items():
        wine.reg_setzen(schluessel, wert)


def webview2_pruefung(wine):
    """Which page follows the welcome page. The runtime page's button (Alt+S) opens the
    download page; on the directory page Alt+D opens the folder browser, a window more."""
    faelle = [
        ("keine Laufzeit", {}, True),
        ("Laufzeit für den Benutzer", {LAUFZEIT_HKCU: "131.0.2903.112"}, False),
        ("Laufzeit für den Computer", {LAUFZEIT_HKLM: "131.0.2903.112"}, False),
        ("Version 0.0.0.0 zählt nicht", {LAUFZEIT_HKCU: "0.0.0.0"}, True),
        ("leere Version zählt nicht", {LAUFZEIT_HKLM: ""}, True),
        ("leer beim Computer, da beim Benutzer",
         {LAUFZEIT_HKLM: "", LAUFZEIT_HKCU: "131.0.2903.112"}, False),
    ]
    for name, eintraege, fehlt in faelle:
        laufzeit_setzen(wine, eintraege)
        vorher = len(wine.geoeffnet())
        installer = wine.starten([INSTALLER])
        try:
            erstes = warten(wine.sichtbare_fenster, 60, f"{name}: erstes Fenster")[0]
            pruefen(f"WebView2: {name}: zuerst die Willkommensseite, keine Frage",
                    wine.hoehe(erstes) > MELDUNG_HOECHSTENS, True)
            wine.tasten(erstes, "Return", "alt+s")
            if fehlt:
                warten(lambda: len(wine.geoeffnet()) > vorher, 30, f"{name}: Seite geöffnet")
                pruefen(f"WebView2: {name}: Seite der Laufzeit, ihr Knopf öffnet die "
                        "Download-Seite", wine.geoeffnet()[vorher:], [DOWNLOAD_SEITE])
            else:
                wine.tasten(erstes, "alt+d")
                warten(lambda: len(wine.sichtbare_fenster()) > 1, 30, f"{name}: Ordnerwahl")
                pruefen(f"WebView2: {name}: gleich die Zielordner-Seite, nichts geöffnet",
                        wine.geoeffnet()[vorher:], [])
        finally:
            installer.kill()
            installer.wait()
            warten(lambda: not wine.sichtbare_fenster(), 30, f"{name}: Fenster zu")
    laufzeit_setzen(wine, {})


def durch_die_seiten(wine):
    """A whole installation with the keyboard: Return on every page. The finish page starts
    the installed program (the stand-in engine beside it logs its navigation) only when
    the runtime is there."""
    ordner = os.path.join(wine.benutzer, "AppData/Local/Programs", PRODUKT)
    for name, eintraege, seiten in (("ohne Laufzeit", {}, 3),
                                    ("mit Laufzeit", {LAUFZEIT_HKCU: "131.0.2903.112"}, 2)):
        laufzeit_setzen(wine, eintraege)
        shutil.rmtree(ordner, ignore_errors=True)
        steuerung = os.path.join(wine.ordner, "steuerung-" + name.replace(" ", "-"))
        os.makedirs(steuerung)
        protokoll = os.path.join(steuerung, "protokoll.jsonl")
        installer = wine.starten([INSTALLER], {
            "APPHUELLE_STANDIN": "Z:" + steuerung.replace("/", "\\")})
        try:
            fenster = warten(wine.sichtbare_fenster, 60, f"{name}: Willkommensseite")[0]
            # Welcome (and the runtime's page), directory page: then it installs.
            wine.tasten(fenster, *["Return"] * seiten)
            warten(lambda: os.path.isfile(os.path.join(ordner, "uninstall.exe")), 60,
                   f"{name}: installiert")
            time.sleep(2)  # the finish page
            wine.tasten(fenster, "Return")
            pruefen(f"{name}: Assistent endet mit Fertigstellen", installer.wait(timeout=30), 0)
            if eintraege:
                warten(lambda: os.path.exists(protokoll), 60, f"{name}: Programm gestartet")
                warten(lambda: any(json.loads(z).get("ereignis") == "navigation"
                                   for z in open(protokoll).read().split("\n")[:-1]), 60,
                       f"{name}: Navigation")
                with open(os.path.join(steuerung, "befehl-000001.json"), "w") as f:
                    json.dump({"art": "schliessen"}, f)
                warten(lambda: not wine.sichtbare_fenster(), 30, f"{name}: Programm zu")
                pruefen(f"{name}: Fertigstellen startet das Programm", True, True)
            else:
                # With the runtime the program's log is there within a second or two.
                time.sleep(8)
                pruefen(f"{name}: Fertigstellen startet nichts",
                        (os.path.exists(protokoll), wine.sichtbare_fenster()), (False, []))
        finally:
            if installer.poll() is None:
                installer.kill()
                installer.wait()
    laufzeit_setzen(wine, {})


def programm_pruefen(wine, ordner):
    """Starts the installed program with the stand-in engine's control folder (commands in,
    log out; tests/win32), closes its window and waits for its end. Returns the engine's
    user-data folder as a Linux path."""
    steuerung = os.path.join(wine.ordner, "steuerung")
    os.makedirs(steuerung)
    protokoll_datei = os.path.join(steuerung, "protokoll.jsonl")

    def protokoll(art):
        if not os.path.exists(protokoll_datei):
            return []
        with open(protokoll_datei) as f:
            zeilen = f.read().split("\n")[:-1]  # the last one may be on its way
        return [e for e in map(json.loads, zeilen) if e.get("ereignis") == art]

    programm = wine.starten([os.path.join(ordner, EXE)],
                            {"APPHUELLE_STANDIN": "Z:" + steuerung.replace("/", "\\")})
    try:
        warten(lambda: protokoll("navigation"), 60, "Navigation des installierten Programms")
        umgebung = protokoll("umgebung")[0]
        windows_benutzer = "C:\\users\\" + getpass.getuser()
        pruefen("installiertes Programm: Engine aus der DLL neben ihm",
                (umgebung["eingang"], umgebung["programmordner"]), ("loader", None))
        pruefen("installiertes Programm: Nutzerdaten der Engine", umgebung["nutzerdaten"],
                windows_benutzer + "\\AppData\\Local\\" + KENNUNG + "\\EBWebView")
        with open(os.path.join(steuerung, "befehl-000001.json"), "w") as f:
            json.dump({"art": "schliessen"}, f)
        status = programm.wait(timeout=30)
    finally:
        if programm.poll() is None:
            programm.kill()
            programm.wait()
    pruefen("installiertes Programm: Status 0 nach dem Schließen", status, 0)
    pruefen("installiertes Programm: schreibt nichts neben sich", sorted(os.listdir(ordner)),
            sorted([EXE, "WebView2Loader.dll", "uninstall.exe"]))
    return os.path.join(wine.benutzer, "AppData/Local", KENNUNG, "EBWebView")


def installieren_und_entfernen(wine):
    ordner = os.path.join(wine.benutzer, "AppData/Local/Programs", PRODUKT)
    verknuepfung = os.path.join(wine.benutzer,
                                "AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
                                f"{PRODUKT}.lnk")
    daten = os.path.join(wine.benutzer, "AppData/Roaming", KENNUNG)
    os.makedirs(daten, exist_ok=True)
    ordnerdatei = os.path.join(daten, "export-ordner.txt")
    with open(ordnerdatei, "w") as f:
        f.write("C:\\Export")

    wine.lauf([INSTALLER, "/S"])
    pruefen("Dateien installiert", sorted(os.listdir(ordner)) if os.path.isdir(ordner) else None,
            sorted([EXE, "WebView2Loader.dll", "uninstall.exe"]))
    with open(verknuepfung, "rb") as f:
        ziel = f.read()
    pruefen("Verknüpfung im Startmenü zeigt auf das Programm",
            EXE.encode("utf-16-le") in ziel or EXE.encode() in ziel, True)
    werte = wine.reg_werte(UNINSTALL) or {}
    windows_ordner = "C:\\users\\" + getpass.getuser() + "\\AppData\\Local\\Programs\\" + PRODUKT
    pruefen("Uninstall-Eintrag", {k: werte.get(k) for k in (
        "DisplayName", "Publisher", "DisplayVersion", "DisplayIcon", "UninstallString",
        "QuietUninstallString", "InstallLocation")}, {
        "DisplayName": PRODUKT,
        "Publisher": "Feldmark Studio",
        "DisplayVersion": os.environ["VERSION"],
        "DisplayIcon": windows_ordner + "\\" + EXE + ",0",
        "UninstallString": f'"{windows_ordner}\\uninstall.exe"',
        "QuietUninstallString": f'"{windows_ordner}\\uninstall.exe" /S',
        "InstallLocation": windows_ordner,
    })
    groesse = sum(os.path.getsize(os.path.join(ordner, d)) for d in os.listdir(ordner))
    pruefen("EstimatedSize: die Größe in KiB",
            abs(int(werte.get("EstimatedSize", "0"), 16) - groesse // 1024) <= 1, True)

    # What the real engine keeps there (the stand-in writes nothing): the uninstaller must
    # leave it.
    engine_daten = os.path.join(programm_pruefen(wine, ordner), "Default", "Cookies")
    os.makedirs(os.path.dirname(engine_daten))
    open(engine_daten, "w").close()

    # The uninstaller hands over to a copy of itself and returns at once; the copy removes
    # the Uninstall entry last.
    wine.lauf([os.path.join(ordner, "uninstall.exe"), "/S"])
    warten(lambda: wine.reg_werte(UNINSTALL) is None, 60, "Deinstallation fertig")
    pruefen("Programmordner entfernt", os.path.exists(ordner), False)
    pruefen("Verknüpfung entfernt", os.path.exists(verknuepfung), False)
    pruefen("export-ordner.txt bleibt", os.path.isfile(ordnerdatei), True)
    pruefen("Daten der Engine bleiben", os.path.isfile(engine_daten), True)


def main():
    wine = Wine()
    try:
        webview2_pruefung(wine)
        installieren_und_entfernen(wine)
        durch_die_seiten(wine)
    finally:
        wine.ende()
    ende()


if __name__ == "__main__":
    main()
