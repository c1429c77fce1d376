"""The main window on the screen under Wine: at 192 dpi on a 1920 x 1080 screen its sizes
are fitted to the work area, keeping the product's where they fit; its place, size, zoom
and maximized state come back at the next start, a place that is off the screen gives way
to the initial size in the middle, and a broken state file gets one line and is replaced.
The export folder's file is never touched."""

import os
import re

from umgebung_win32 import (KENNUNG, Programm, aufraeumen, ende, fensterzustand, pruefen,
                            warten)


def zustandsdatei(programm):
    return os.path.join(programm.appdata, KENNUNG, "fenster-zustand.txt")


def gemerkt(programm):
    return fensterzustand(zustandsdatei(programm))


def merken(programm, text):
    os.makedirs(os.path.dirname(zustandsdatei(programm)), exist_ok=True)
    with open(zustandsdatei(programm), "w") as f:
        f.write(text)


def groesse(programm):
    return programm.abfrage("groesse", "groesse")


def main():
    # 200 %: the 960 x 640 minimum would be 1920 x 1280 pixels inside, taller than the screen;
    # its width fits this one.
    klein = Programm("fensterzustand-klein", dpi=192, bildschirm="2560x1080")
    try:
        klein.starten(["--adresse", "http://127.0.0.1:8100/"])
        klein.navigation()
        g = groesse(klein)
        flaeche = g["arbeitsflaeche"]
        rahmen = [a - i for a, i in zip(g["aussen"], g["innen"])]
        pruefen("192 dpi: Mindestbreite 960 bleibt", g["minimum"][0] - rahmen[0], 1920)
        pruefen("192 dpi: Mindesthöhe so groß, wie die Arbeitsfläche erlaubt",
                flaeche[3] - 1 <= g["minimum"][1] <= flaeche[3], True)
        pruefen("192 dpi: das Fenster passt in die Arbeitsfläche",
                g["aussen"][0] <= flaeche[2] and g["aussen"][1] <= flaeche[3], True)
        klein.schliessen()
    finally:
        aufraeumen(klein)

    programm = Programm("fensterzustand")
    try:
        programm.ordner_merken(programm.downloads)
        with open(programm.ordnerdatei(), "rb") as f:
            ordner_vorher = f.read()
        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        programm.navigation()
        erst = groesse(programm)
        pruefen("erster Start: Anfangsgröße, nicht maximiert", (erst["innen"], erst["maximiert"]),
                ([1440, 900], False))
        programm.abfrage("fenster_setzen", "fenster_gesetzt", rechteck=[100, 80, 1200, 800])
        programm.abfrage("zoom", "gezoomt", wert=1.25)
        warten(lambda: (gemerkt(programm) or {}).get("zoom") == "1.2500", 10, "gemerkt")
        pruefen("gemerkt, sobald es ruht", gemerkt(programm),
                {"x": "100", "y": "80", "width": "1200", "height": "800", "maximized": "0",
                 "zoom": "1.2500"})
        programm.schliessen()

        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        programm.navigation()
        g = groesse(programm)
        pruefen("nächster Start: Ort, Größe, Zoom", (g["rechteck"], g["zoom"]),
                ([100, 80, 1200, 800], 1.25))
        programm.abfrage("fenster_setzen", "fenster_gesetzt", maximiert=True)
        warten(lambda: (gemerkt(programm) or {}).get("maximized") == "1", 10, "maximiert")
        pruefen("maximiert: das normale Rechteck bleibt",
                [gemerkt(programm)[k] for k in ("x", "y", "width", "height")],
                ["100", "80", "1200", "800"])
        programm.schliessen()

        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        programm.navigation()
        pruefen("nächster Start: maximiert", groesse(programm)["maximiert"], True)
        programm.abfrage("fenster_setzen", "fenster_gesetzt", maximiert=False)
        warten(lambda: groesse(programm)["maximiert"] is False, 10, "wiederhergestellt")
        pruefen("wiederhergestellt: an seinem Ort", groesse(programm)["rechteck"],
                [100, 80, 1200, 800])
        programm.schliessen()

        # A monitor that is gone: the initial size in the middle of the primary monitor.
        merken(programm, "x 9000\ny 100\nwidth 1000\nheight 700\nmaximized 0\nzoom 1\n")
        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        programm.navigation()
        g = groesse(programm)
        x, y, w, h = g["arbeitsflaeche"]
        breite, hoehe = g["aussen"]
        pruefen("vom Schirm: Anfangsgröße in der Mitte",
                (g["innen"], g["rechteck"]),
                ([1440, 900], [x + (w - breite) // 2, y + (h - hoehe) // 2, breite, hoehe]))
        programm.schliessen()

        # A broken file: one line, the first day's window, replaced at the next write.
        merken(programm, "x 1\ny zwei\n")
        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        programm.navigation()
        g = groesse(programm)
        pruefen("kaputt: Anfangsgröße, Zoom 1", (g["innen"], g["maximiert"], g["zoom"]),
                ([1440, 900], False, 1.0))
        programm.abfrage("fenster_setzen", "fenster_gesetzt", rechteck=[60, 50, 1100, 700])
        warten(lambda: (gemerkt(programm) or {}).get("x") == "60", 10, "ersetzt")
        programm.befehl("schliessen")
        status, fehlerausgabe = programm.ende()
        pruefen("kaputt: Ende", status, 0)
        zeilen = [z for z in fehlerausgabe.splitlines() if z.startswith("App-Hülle")]
        pruefen("kaputt: eine Zeile", len(zeilen) == 1 and re.fullmatch(
            r"App-Hülle: Fensterzustand in .+fenster-zustand\.txt nicht lesbar \(.+\), "
            r"er wird ersetzt", zeilen[0]) is not None, True)
        with open(programm.ordnerdatei(), "rb") as f:
            pruefen("export-ordner.txt unberührt", f.read(), ordner_vorher)
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
