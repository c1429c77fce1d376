"""The engine's processes failing, on the stand-in engine: the page's renderer ending shows
the shell's page and loads the address again by itself once a minute; a renderer reported
unresponsive is given up on the third report; a frame's renderer and the helper processes
leave the page alone; the browser process ending brings a new environment and web view in
the same window, a download it carried ended as failed; when it ends again within the
minute, or the engine cannot be started again, the box and exit status 101."""

import os
import time

from umgebung_win32 import NUTZER, Programm, aufraeumen, ende, pruefen, warten

ADRESSE = "http://127.0.0.1:8100/app"
BEENDET = "<title>Orvane wurde unerwartet beendet</title>"
BERICHT = "App-Hülle: Einrichtung fehlgeschlagen: WebView2 konnte nicht gestartet werden"


def seite_nach(programm, **felder):
    """The engine reports a process failed: the html the shell shows then, or None."""
    vorher = len(programm.ereignisse("navigation_text"))
    programm.abfrage("prozess_weg", "prozess_weg", **felder)
    programm.abfrage("menue", "menue")  # one more turn of the loop
    texte = programm.ereignisse("navigation_text")
    return texte[-1]["html"] if len(texte) > vorher else None


def main():
    programm = Programm("absturz")
    export = os.path.join(programm.wurzel, "export")
    os.makedirs(export)
    programm.ordner_merken(export)
    programm.starten(["--adresse", ADRESSE])
    try:
        programm.navigation()
        pruefen("die Seite der Engine aus, die eigene an",
                [e["wert"] for e in programm.ereignisse("einstellung")
                 if e["name"] == "IsBuiltInErrorPageEnabled"], [False])

        # The page's renderer crashes: our page, then the address again by itself.
        html = seite_nach(programm, prozess=1, grund=3)
        for teil in (BEENDET, "Der Prozess, der die Seite anzeigt, ist abgestürzt.",
                     f"Die Anzeige von <span class=\"adresse\">{ADRESSE}</span>",
                     "in 2 Sekunden von selbst neu"):
            pruefen(f"Renderer beendet: {teil[:40]!r}", html is not None and teil in html, True)
        programm.warten_auf("navigation", lambda e: e["adresse"] == ADRESSE, anzahl=2)
        pruefen("Renderer beendet: von selbst neu geladen", True, True)
        programm.befehl("navigation_ende", erfolg=True, status=0, http=200)

        # Again within a minute: the page waits for the user.
        html = seite_nach(programm, prozess=1, grund=5)
        pruefen("zweimal binnen einer Minute: Grund und Hinweis",
                ("ausgegangen" in html, "zum zweiten Mal" in html, "von selbst neu" in html),
                (True, True, False))
        time.sleep(3)
        pruefen("zweimal: nicht von selbst neu geladen",
                len([e for e in programm.ereignisse("navigation") if e["adresse"] == ADRESSE]), 2)

        # Frames and helper processes: the engine recovers them, the page stays.
        for art, name in [(3, "Rahmen-Renderer"), (4, "Hilfsprozess"), (6, "GPU")]:
            pruefen(f"{name}: keine eigene Seite", seite_nach(programm, prozess=art, grund=3), None)

        # Unresponsive: given up on the third report in a row.
        programm.befehl("navigation_ende", erfolg=True, status=0, http=200)
        pruefen("hängt, erste Meldung: nichts", seite_nach(programm, prozess=2, grund=1), None)
        pruefen("hängt, zweite Meldung: nichts", seite_nach(programm, prozess=2, grund=1), None)
        html = seite_nach(programm, prozess=2, grund=1)
        pruefen("hängt, dritte Meldung: die eigene Seite",
                html is not None and "Die Seite hat zu lange nicht mehr reagiert." in html, True)

        # The browser process goes while a download runs: a new engine in the same window,
        # the download ended as failed and its file removed, the menu still there.
        programm.befehl("navigation_ende", erfolg=True, status=0, http=200)
        vorschlag = f"C:\\users\\{NUTZER}\\Downloads\\"
        programm.abfrage("download", "download", nr=1, adresse="http://127.0.0.1:8100/b.bin",
                         pfad=vorschlag + "b.bin")
        pruefen("Download läuft", os.listdir(export), [".b.bin.0.laeuft"])
        umgebungen = len(programm.ereignisse("umgebung"))
        navigationen = len(programm.ereignisse("navigation"))
        programm.befehl("prozess_weg", prozess=0, grund=0)
        programm.warten_auf("umgebung", anzahl=umgebungen + 1)
        neu = programm.warten_auf("navigation", anzahl=navigationen + 1)
        pruefen("Browser weg: neue Web-Ansicht auf der Adresse, mit Skripten",
                (neu["adresse"], len(neu["skripte"]) > 0), (ADRESSE, True))
        warten(lambda: os.listdir(export) == [], 10, "temporäre Datei weg")
        pruefen("Browser weg: Menü bleibt", any("Export-Ordner: export" in t
                                                 for t in programm.menue()), True)

        # Gone again within the minute: not started again, which an engine that cannot stay
        # up would be for ever; the box, then 101.
        umgebungen = len(programm.ereignisse("umgebung"))
        programm.befehl("prozess_weg", prozess=0, grund=0)
        endet_mit_meldung(programm, "Browser wieder weg", "(0x8007042B)")
        pruefen("Browser wieder weg: keine neue Umgebung",
                len(programm.ereignisse("umgebung")), umgebungen)
    finally:
        aufraeumen(programm)

    # The browser process goes, and the engine cannot be started again: the box, then 101.
    programm = Programm("absturz-neustart")
    programm.starten(["--adresse", ADRESSE])
    try:
        programm.navigation()
        programm.befehl("prozess_weg", prozess=0, grund=0, neu_scheitert=True)
        endet_mit_meldung(programm, "Neustart scheitert", "(0x80004005)")
    finally:
        aufraeumen(programm)
    ende()


def endet_mit_meldung(programm, name, code):
    meldung = programm.fenster("Orvane", 40)
    time.sleep(0.5)
    pruefen(f"{name}: Meldung wartet", programm.prozess.poll(), None)
    text = programm.abfrage("meldung", "meldung")["text"]
    pruefen(f"{name}: Meldung nennt das Scheitern", "konnte nicht gestartet werden" in text, True)
    programm.tasten(meldung[-1], "Return")
    status, fehlerausgabe = programm.ende()
    pruefen(f"{name}: Status", status, 101)
    pruefen(f"{name}: Berichtszeile", BERICHT + " " + code in fehlerausgabe.splitlines(), True)


if __name__ == "__main__":
    main()
