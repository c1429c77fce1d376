"""The page's renderer crashing in real Chromium (Page.crash): the program hears of it
through ProcessFailed, shows its own page with the reason, and loads the address again by
itself."""

from umgebung_chromium import e2e, testlauf
from umgebung_win32 import ende, pruefen, warten

fehlerseite = e2e("fehlerseite_test")
ADRESSE = "http://127.0.0.1:8100/app"
TITEL = "Orvane wurde unerwartet beendet"


def main():
    with testlauf("chromium-absturz", {"/app": fehlerseite.APP}) as (server, abbildung, programm):
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/app")
        abbildung.senden("Page.crash", {}, abbildung.sitzung)
        gemeldet = warten(lambda: abbildung.ereignisse("prozess_weg"), 20, "ProcessFailed")
        pruefen("als Absturz des Renderers der Seite gemeldet",
                [(e["prozess"], e["grund"]) for e in gemeldet], [(1, 3)])
        seite = fehlerseite.warten_auf_fehlerseite(abbildung, titel=TITEL)
        pruefen("die eigene Seite mit dem Grund",
                "Der Prozess, der die Seite anzeigt, ist abgestürzt." in seite["text"], True)
        anfragen = len(server.anfrage("/app"))
        abbildung.warten_auf_seite("/app")
        pruefen("von selbst neu geladen", (abbildung.js("return document.title;"),
                                           len(server.anfrage("/app")) > anfragen), ("App", True))
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
