"""New windows of the Windows program in real Chromium: window.open per scheme, a
target=_blank link and a middle click, each on a real click of its own, one hand-off per
activation, none without one; the engine's window is held until the program has decided
and closed unseen, and the page stays where it was. Chromium has made the window by the
time the program decides, so window.open gives a window that is closed then, where the
engine gives null."""

from umgebung_chromium import e2e, testlauf
from umgebung_win32 import ende, pruefen, warten

linux = e2e("bruecke_test")
haertung = e2e("haertung_test")


def seiten_ziele(abbildung):
    return [z["url"] for z in abbildung.rufen("Target.getTargets")["targetInfos"]
            if z["type"] == "page"]


def zeiger_im_rahmen(abbildung, x, y, pfad):
    """Moves the pointer over the frame at `pfad` until the frame has seen it. Chromium
    routes input to a frame of another site only once it knows where the frame is drawn,
    some time after the frame has drawn itself; a click before then reaches nobody."""
    rahmen = warten(lambda: next((k for k, r in abbildung.rahmen.items()
                                  if r.adresse.endswith(pfad)), None), 10, f"Rahmen {pfad}")
    abbildung.js("window.zeiger = false; addEventListener('pointermove', () => {"
                 " window.zeiger = true; }, {once: true}); return true;", rahmen=rahmen)
    schritte = iter(range(1000))

    def gesehen():
        # Another point each time: a move to where the pointer is already is no move.
        abbildung.rufen("Input.dispatchMouseEvent",
                        {"type": "mouseMoved", "x": x + next(schritte) % 2, "y": y},
                        abbildung.sitzung)
        return abbildung.js("return window.zeiger;", rahmen=rahmen)
    warten(gesehen, 20, f"Zeiger im Rahmen {pfad}")


def main():
    seiten = {"/haupt": linux.HAUPT, "/rahmen": linux.RAHMEN, "/schleife": haertung.SCHLEIFE,
              "/schleife-rahmen": haertung.SCHLEIFE_RAHMEN}
    with testlauf("chromium-fenster", seiten) as (server, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/haupt"])
        abbildung.warten_auf_seite("/haupt")
        # The page's button keeps what window.open gave.
        abbildung.js("document.querySelector('button').onclick = () => { "
                     "window.fenster = window.open(window.naechste); };")
        for adresse in ["https://beispiel.test/a", "mailto:post@beispiel.test", "tel:+4930123",
                        "about:blank", "HTTP://BEISPIEL.TEST/Gross"]:
            abbildung.js(f'window.naechste = "{adresse}"; window.fenster = undefined;')
            abbildung.klicken(50, 500)
            pruefen(f"window.open {adresse} ohne Fenster",
                    warten(lambda: abbildung.js("return window.fenster !== undefined && "
                                                "(window.fenster === null || window.fenster.closed)"
                                                " && [true];"), 10, "window.open"), [True])
        abbildung.klicken(50, 100)
        abbildung.klicken(50, 300, "middle")
        abbildung.js('window.open("https://beispiel.test/ohne-klick");')
        try:
            warten(lambda: len(programm.geoeffnet()) >= len(linux.GEOEFFNET), 10, "Öffner")
        except TimeoutError:
            pass
        pruefen("an die Standardanwendung: http, https, mailto, je Klick eine",
                sorted(programm.geoeffnet()), sorted(linux.GEOEFFNET))
        pruefen("die Seite bleibt", abbildung.js("return location.pathname;"), "/haupt")
        pruefen("kein Fenster der Engine bleibt",
                warten(lambda: len(seiten_ziele(abbildung)) == 1 and seiten_ziele(abbildung),
                       10, "Fenster zu"), ["http://127.0.0.1:8100/haupt"])

        abbildung.js('location = "/schleife";')
        abbildung.warten_auf_seite("/schleife")
        server.bericht("/bericht/schleife-bereit")
        vorher = len(programm.geoeffnet())
        zeiger_im_rahmen(abbildung, 100, 150, "/schleife-rahmen")
        abbildung.klicken(100, 150)
        warten(lambda: "https://beispiel.test/schleife/0" in programm.geoeffnet(), 20, "Öffner")
        abbildung.klicken(100, 450)
        warten(lambda: "https://beispiel.test/ende" in programm.geoeffnet(), 20, "Öffner")
        pruefen("ein Klick, 300 window.open im fremden Rahmen: einmal geöffnet",
                sorted(programm.geoeffnet()[vorher:]),
                ["https://beispiel.test/ende", "https://beispiel.test/schleife/0"])
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
