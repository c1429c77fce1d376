"""The main window on the screen: at 200 % on a 1920 x 1080 screen its sizes are fitted to
the screen, keeping the product's where they fit; its size, place and zoom come back at the
next start, a maximized state too, a remembered place that is off the screen gives way to
the initial size in the middle, and a broken state file gets one line and is replaced. The
export folder's file is never touched."""

import os
import re
import subprocess

from umgebung import KENNUNG, eigene_anzeige, ende, fensterzustand, pruefen, testlauf, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"
ADRESSE = ["--adresse", "http://127.0.0.1:8100/app"]


def xdotool(anzeige, *argumente):
    return subprocess.run(["xdotool", *argumente], check=True, capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=anzeige)).stdout


def kennung(anzeige):
    return warten(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"], capture_output=True,
        text=True, env=dict(os.environ, DISPLAY=anzeige)).stdout.split(), 20, "Fenster")[0]


def zustandsdatei(programm):
    return os.path.join(programm.config, KENNUNG, "fenster-zustand.txt")


def gemerkt(programm):
    return fensterzustand(zustandsdatei(programm))


def main():
    with testlauf({"/app": APP}, "fenster-klein", "fenster-zustand") as (
            server, klein, programm):
        # At 200 % on 1920 x 1080 the minimum of 960 x 640 would be taller than the screen.
        anzeige = eigene_anzeige("1920x1080")
        klein.starten(ADRESSE, anzeige=anzeige, zusatz={"GDK_SCALE": "2"})
        klein.warten_auf_seite("/app")
        f = klein.befehl("fenster")[0]
        flaeche = f["arbeitsflaeche"]
        pruefen("200 %: Skala und Arbeitsfläche", (f["skala"], flaeche[2:]), (2, [960, 540]))
        pruefen("200 %: Mindestbreite 960 bleibt", f["minimum"][0], 960)
        pruefen("200 %: Mindesthöhe mit Menüleiste passt auf den Schirm",
                f["minimum"][1] + f["rahmen_hoehe"], 540)
        pruefen("200 %: Fenster passt auf den Schirm",
                f["groesse"][0] <= 960 and f["groesse"][1] <= 540, True)
        hinweise = subprocess.run(["xprop", "-id", kennung(anzeige), "WM_NORMAL_HINTS"],
                                  check=True, capture_output=True, text=True,
                                  env=dict(os.environ, DISPLAY=anzeige)).stdout
        pruefen("200 %: Mindestgröße an den Fenstermanager in physischen Pixeln",
                "minimum size: 1920 by 1080" in hinweise, True)
        klein.befehl("schliessen")
        pruefen("200 %: Ende", klein.ende()[0], 0)

        # The export folder's file, which nothing here may touch.
        ordnerdatei = programm.ordnerdatei()
        os.makedirs(os.path.dirname(ordnerdatei), exist_ok=True)
        with open(ordnerdatei, "w") as datei:
            datei.write(programm.downloads)
        ordner_vorher = os.stat(ordnerdatei)

        # First start: as ever, the initial size where the window system puts it.
        programm.starten(ADRESSE)
        programm.warten_auf_seite("/app")
        f = programm.befehl("fenster")[0]
        rahmen = f["rahmen_hoehe"]
        pruefen("erster Start: Anfangsgröße", (f["breite"], f["hoehe"]), (1440, 900))
        fenster = kennung(os.environ["DISPLAY"])
        xdotool(os.environ["DISPLAY"], "windowmove", fenster, "200", "150")
        xdotool(os.environ["DISPLAY"], "windowsize", fenster, "1200", "800")
        warten(lambda: programm.befehl("fenster")[0]["groesse"] == [1200, 800], 10, "Größe")
        xdotool(os.environ["DISPLAY"], "windowfocus", "--sync", fenster)
        xdotool(os.environ["DISPLAY"], "key", "ctrl+plus")
        warten(lambda: abs(programm.befehl("zoom")["wert"] - 1.1) < 1e-6, 10, "Zoom")
        warten(lambda: (gemerkt(programm) or {}).get("zoom") == "1.1000", 10, "gemerkt")
        pruefen("gemerkt, sobald es ruht", gemerkt(programm),
                {"x": "200", "y": "150", "width": "1200", "height": "800", "maximized": "0",
                 "zoom": "1.1000"})
        programm.befehl("schliessen")
        pruefen("Ende", programm.ende()[0], 0)

        programm.starten(ADRESSE)
        programm.warten_auf_seite("/app")
        f = programm.befehl("fenster")[0]
        pruefen("nächster Start: Ort, Größe, Zoom",
                (f["ort"], f["groesse"], round(programm.befehl("zoom")["wert"], 3)),
                ([200, 150], [1200, 800], 1.1))
        programm.befehl("schliessen")
        programm.ende()

        # Maximized, and remembered on a monitor that is no longer there: maximized again,
        # its normal size the initial one, in the middle of the screen.
        with open(zustandsdatei(programm), "w") as datei:
            datei.write("x 5000\ny 100\nwidth 1000\nheight 700\nmaximized 1\nzoom 1.0\n")
        programm.starten(ADRESSE)
        programm.warten_auf_seite("/app")
        f = programm.befehl("fenster")[0]
        breite, hoehe = 1440, 900 + rahmen
        x, y, w, h = f["arbeitsflaeche"]
        pruefen("vom Schirm: Anfangsgröße in der Mitte, maximiert",
                (f["ort"], f["groesse"], f["maximiert"]),
                ([x + (w - breite) // 2, y + (h - hoehe) // 2], [breite, hoehe], True))
        programm.befehl("schliessen")
        _, fehlerausgabe = programm.ende()
        pruefen("vom Schirm: keine Zeile", fehlerausgabe, "")

        # A broken file: one line, the start as on the first day, the file replaced.
        with open(zustandsdatei(programm), "w") as datei:
            datei.write("Breite: viel\n")
        programm.starten(ADRESSE)
        programm.warten_auf_seite("/app")
        f = programm.befehl("fenster")[0]
        pruefen("kaputt: Anfangsgröße, Zoom 1", (f["breite"], f["hoehe"], f["maximiert"],
                                                 programm.befehl("zoom")["wert"]),
                (1440, 900, False, 1.0))
        xdotool(os.environ["DISPLAY"], "windowmove", kennung(os.environ["DISPLAY"]), "30", "40")
        warten(lambda: (gemerkt(programm) or {}).get("x") == "30", 10, "ersetzt")
        programm.befehl("schliessen")
        status, fehlerausgabe = programm.ende()
        pruefen("kaputt: Ende", status, 0)
        pruefen("kaputt: eine Zeile", re.fullmatch(
            r"App-Hülle: Fensterzustand in \S+fenster-zustand\.txt nicht lesbar \(.+\), "
            r"er wird ersetzt\n", fehlerausgabe) is not None, True)
        pruefen("kaputt: ersetzt", gemerkt(programm)["y"], "40")

        ordner_nachher = os.stat(ordnerdatei)
        with open(ordnerdatei) as datei:
            pruefen("export-ordner.txt unberührt",
                    (datei.read(), ordner_nachher.st_mtime_ns, ordner_nachher.st_ino),
                    (programm.downloads, ordner_vorher.st_mtime_ns, ordner_vorher.st_ino))
    ende()


if __name__ == "__main__":
    main()
