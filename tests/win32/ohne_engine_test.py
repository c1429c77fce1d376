"""Finding the engine: without any (no loader beside the program, no installed runtime),
with a loader that finds no runtime, and with an engine that fails only once the window is
shown (its runtime missing, or another failure), the German message box appears and waits,
and when it is confirmed the failed set-up ends the program with 101 and its report line;
with no loader
but the stand-in registered as the installed Evergreen runtime, the program finds it
through the registry and the runtime's own entry point."""

import os
import shutil
import time

from umgebung_win32 import STANDIN, Programm, aufraeumen, ende, pruefen, warten

BERICHT = "App-Hülle: Einrichtung fehlgeschlagen: die WebView2-Laufzeitumgebung fehlt"
GESCHEITERT = ("App-Hülle: Einrichtung fehlgeschlagen: WebView2 konnte nicht gestartet werden "
               "(0x80004005)")
KLIENT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
VERSION = "131.0.2903.70"


def ohne(name, bericht=BERICHT, text="nicht installiert", **optionen):
    programm = Programm(name, **optionen).starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        spaet = optionen.get("modus", "").startswith("spaet")  # the stand-in answers then
        if spaet:
            # The window shows first; the box comes when the engine fails.
            warten(lambda: programm.abfrage("meldung", "meldung")["offen"] or None, 40, "Meldung")
        meldung = programm.fenster("Orvane", 40)
        time.sleep(0.5)
        pruefen(f"{name}: Meldung wartet auf den Nutzer", (len(meldung), programm.prozess.poll()),
                (1, None))
        pruefen(f"{name}: kein Fenster mit Web-Ansicht", programm.ereignisse("navigation"), [])
        if spaet:
            pruefen(f"{name}: Text der Meldung",
                    text in programm.abfrage("meldung", "meldung")["text"], True)
        programm.tasten(meldung[0], "Return")
        status, fehlerausgabe = programm.ende()
        pruefen(f"{name}: Status", status, 101)
        pruefen(f"{name}: Berichtszeile", bericht in fehlerausgabe.splitlines(), True)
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
    # The window is shown before the engine fails.
    ohne("spaet-ohne-laufzeit", modus="spaet-fehlt")
    ohne("spaet-gescheitert", GESCHEITERT, "konnte nicht gestartet werden", modus="spaet-fehler")
    evergreen()
    ende()


if __name__ == "__main__":
    main()
