"""Finding the engine: without any (no loader beside the program, no installed runtime) and
with a loader that finds no runtime, the German message box appears, and when it is
confirmed the failed set-up ends the program with 101 and its report line; with no loader
but the stand-in registered as the installed Evergreen runtime, the program finds it
through the registry and the runtime's own entry point."""

import os
import shutil
import time

from umgebung_win32 import STANDIN, Programm, aufraeumen, ende, pruefen

BERICHT = "App-Hülle: Einrichtung fehlgeschlagen: die WebView2-Laufzeitumgebung fehlt"
KLIENT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
VERSION = "131.0.2903.70"


def ohne(name, **optionen):
    programm = Programm(name, **optionen).starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        meldung = programm.fenster("Orvane", 40)
        time.sleep(0.5)
        pruefen(f"{name}: Meldung wartet auf den Nutzer", (len(meldung), programm.prozess.poll()),
                (1, None))
        pruefen(f"{name}: kein Fenster mit Web-Ansicht", programm.ereignisse("navigation"), [])
        programm.tasten(meldung[0], "Return")
        status, fehlerausgabe = programm.ende()
        pruefen(f"{name}: Status", status, 101)
        pruefen(f"{name}: Berichtszeile", BERICHT in fehlerausgabe.splitlines(), True)
    finally:
        aufraeumen(programm)


def evergreen():
    programm = Programm("evergreen", engine=False)
    ordner = f"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\{VERSION}"
    basis = r"HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate"
    programm.wine(["reg", "add", f"{basis}\\Clients\\{KLIENT}", "/v", "pv", "/d", VERSION, "/f"])
    programm.wine(["reg", "add", f"{basis}\\ClientState\\{KLIENT}", "/v", "EBWebView", "/d",
                   ordner, "/f"])
    ziel = os.path.join(programm.praefix, "drive_c", "Program Files (x86)", "Microsoft",
                        "EdgeWebView", "Application", VERSION, "EBWebView", "x64")
    os.makedirs(ziel)
    shutil.copy(STANDIN, os.path.join(ziel, "EmbeddedBrowserWebView.dll"))
    programm.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        umgebung = programm.ereignisse("umgebung")[0]
        pruefen("Evergreen: über den Eingang der Laufzeit, mit ihrer Version",
                (umgebung["eingang"], umgebung["zielversion"],
                 programm.ereignisse("intern")[0]["laufzeitart"]), ("laufzeit", VERSION, 0))
        programm.schliessen("Evergreen: Ende nach dem Schließen")
    finally:
        aufraeumen(programm)


def main():
    ohne("ohne-engine", engine=False)
    ohne("ohne-laufzeit", modus="ohne-laufzeit")
    evergreen()
    ende()


if __name__ == "__main__":
    main()
