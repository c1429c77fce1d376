"""The engine's processes failing in real Chromium, each reaching the program through
ProcessFailed: a frame's renderer of another site crashing (the top stays), the page's
renderer crashing (Page.crash: the program's own page with the reason, then the address
again by itself) and then killed within the minute (the reason; the page waits for the
user's retry), the page hanging in an endless loop (given up on the third report, then
loaded again; the window closed while it hangs) and the browser process killed (a new
engine in the same window, on the address it showed; killed again within the minute, the
box and exit status 101)."""

import time

import chromium
from umgebung_chromium import e2e, testlauf
from umgebung_win32 import ende, pruefen, warten

fehlerseite = e2e("fehlerseite_test")
ADRESSE = "http://127.0.0.1:8100/app"
TITEL = "Orvane wurde unerwartet beendet"
MIT_RAHMEN = ("<!doctype html><meta charset=utf-8><title>App</title><body>die App"
              "<iframe src='http://localhost:8101/rahmen' onload='window.rahmen = true'>"
              "</iframe>")
RAHMEN = "<!doctype html><meta charset=utf-8><title>Rahmen</title>ein Rahmen"


def gemeldet(abbildung, *arten):
    return [(e["prozess"], e["grund"]) for e in abbildung.ereignisse("prozess_weg")
            if e["prozess"] in arten]


def haengt_die_seite(abbildung):
    try:
        abbildung.js("return 1;", sekunden=2)
        return False
    except chromium.Fehler:
        return True


def wieder_geladen(server, abbildung, anfragen):
    """The app's address again, asked of the server anew."""
    abbildung.warten_auf_seite("/app")
    return (abbildung.js("return document.title;"), len(server.anfrage("/app")) > anfragen)


def abstuerze():
    seiten = {"/app": MIT_RAHMEN, "/rahmen": RAHMEN}
    with testlauf("chromium-absturz", seiten) as (server, abbildung, programm):
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/app")
        warten(lambda: abbildung.js("return window.rahmen === true;"), 20, "Rahmen geladen")
        # The frame of another site is a target of its own: its renderer is another process.
        rahmen = warten(lambda: next((s for s, z in list(abbildung.sitzungen.items())
                                      if z != abbildung.haupt), None), 20, "Rahmen-Prozess")
        anfragen = len(server.anfrage("/app"))
        abbildung.senden("Page.crash", {}, rahmen)
        warten(lambda: gemeldet(abbildung, chromium.RAHMEN_WEG), 20, "ProcessFailed des Rahmens")
        time.sleep(3)  # longer than the pause before a page comes back by itself
        pruefen("Rahmen: als Absturz des Renderers eines Rahmens gemeldet, sonst nichts",
                gemeldet(abbildung, *range(10)), [(chromium.RAHMEN_WEG, 3)])
        pruefen("Rahmen: die Seite bleibt, ohne eigene Seite und ohne neue Anfrage",
                (abbildung.js("return [document.title, location.href];"),
                 len(server.anfrage("/app"))), (["App", ADRESSE], anfragen))

        abbildung.senden("Page.crash", {}, abbildung.sitzung)
        warten(lambda: gemeldet(abbildung, chromium.RENDERER_WEG), 20, "ProcessFailed der Seite")
        pruefen("Seite: als Absturz des Renderers der Seite gemeldet",
                gemeldet(abbildung, chromium.RENDERER_WEG), [(chromium.RENDERER_WEG, 3)])
        seite = fehlerseite.warten_auf_fehlerseite(abbildung, titel=TITEL)
        pruefen("Seite: die eigene Seite mit dem Grund",
                "Der Prozess, der die Seite anzeigt, ist abgestürzt." in seite["text"], True)
        pruefen("Seite: von selbst neu geladen",
                wieder_geladen(server, abbildung, len(server.anfrage("/app"))), ("App", True))

        # Killed from outside within the minute: its own reason, and the page waits for the
        # user, since a page that takes its process down again at once would do so for ever.
        abbildung.renderer_toeten()
        warten(lambda: len(gemeldet(abbildung, chromium.RENDERER_WEG)) == 2, 20,
               "ProcessFailed der getöteten Seite")
        pruefen("getötet: als beendet gemeldet", gemeldet(abbildung, chromium.RENDERER_WEG)[-1],
                (chromium.RENDERER_WEG, 2))
        seite = fehlerseite.warten_auf_fehlerseite(abbildung, titel=TITEL)
        anfragen = len(server.anfrage("/app"))
        time.sleep(4)  # twice the pause before a page comes back by itself
        pruefen("getötet: der Grund, und die Seite wartet auf den Nutzer",
                ("Der Prozess, der die Seite anzeigt, wurde beendet." in seite["text"],
                 "zum zweiten Mal" in seite["text"], fehlerseite.seite(abbildung)["titel"],
                 len(server.anfrage("/app"))), (True, True, TITEL, anfragen))
        abbildung.js("document.getElementById('erneut').click();")
        pruefen("getötet: „Erneut versuchen“ lädt die App",
                wieder_geladen(server, abbildung, anfragen), ("App", True))
        programm.schliessen()


def haengt():
    with testlauf("chromium-haengt", {"/app": fehlerseite.APP}) as (server, abbildung, programm):
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/app")
        anfragen = len(server.anfrage("/app"))
        abbildung.senden("Runtime.evaluate", {"expression": "setTimeout(() => { for (;;) {} })"},
                         abbildung.sitzung)
        seite = fehlerseite.warten_auf_fehlerseite(abbildung, sekunden=60, titel=TITEL)
        # The engine reports a hung page every few seconds: the program waits for the third
        # report, and its own page answers, so that no more come.
        pruefen("als hängend gemeldet, bis zur eigenen Seite dreimal",
                gemeldet(abbildung, *range(10)), [(chromium.RENDERER_HAENGT, 1)] * 3)
        pruefen("die eigene Seite mit dem Grund",
                "Die Seite hat zu lange nicht mehr reagiert." in seite["text"], True)
        pruefen("von selbst neu geladen", wieder_geladen(server, abbildung, anfragen),
                ("App", True))
        # Hung again, and the window closed meanwhile: the program does not wait for the page.
        abbildung.senden("Runtime.evaluate", {"expression": "setTimeout(() => { for (;;) {} })"},
                         abbildung.sitzung)
        warten(lambda: haengt_die_seite(abbildung), 20, "hängt wieder")
        programm.schliessen("geschlossen, während die Seite hängt")


def browser_weg():
    with testlauf("chromium-browser-weg", {"/app": fehlerseite.APP}) as (server, abbildung,
                                                                         programm):
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/app")
        anfragen = len(server.anfrage("/app"))
        alt = abbildung.browser
        alt.prozess.kill()
        warten(lambda: abbildung.browser is not alt, 30, "neue Umgebung")
        pruefen("als Ende des Browser-Prozesses gemeldet", gemeldet(abbildung, *range(10)),
                [(chromium.BROWSER_WEG, 0)])
        pruefen("in einem neuen Browser-Prozess wieder die App",
                wieder_geladen(server, abbildung, anfragen), ("App", True))
        pruefen("das Programm läuft weiter", programm.prozess.poll(), None)

        # Gone again within the minute: a browser that cannot stay up would be started for
        # ever. The run ends as when the engine cannot be started again: the box, then 101.
        neu = abbildung.browser
        neu.prozess.kill()
        meldung = warten(lambda: (lambda m: m if m["offen"] else None)(
            programm.abfrage("meldung", "meldung")), 40, "Meldung")
        pruefen("wieder weg: die Meldung nennt das Scheitern",
                "konnte nicht gestartet werden" in meldung["text"], True)
        pruefen("wieder weg: kein dritter Browser", abbildung.browser is neu, True)
        programm.abfrage("meldung", "meldung", schliessen=True)
        pruefen("wieder weg: Status", programm.ende()[0], 101)


def main():
    abstuerze()
    haengt()
    browser_weg()
    ende()


if __name__ == "__main__":
    main()
