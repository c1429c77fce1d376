"""Keys and menus as people expect them, in the real engine under Xvfb, pressed as real
keys: F5 and Ctrl+R reload, Ctrl with Plus, Minus and 0 zoom in the engine's steps; Alt+F
opens "File" (each title by its first letter, its text unchanged); "Help" holds
"Über Orvane …", which shows product, version, engine and identifier; the developer tools
are off unless APP_HUELLE_DEVTOOLS=1."""

import re
import subprocess
import time

from umgebung import KENNUNG, ende, pruefen, testlauf, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"


def tasten(programm, *namen):
    fenster = warten(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"], capture_output=True,
        text=True).stdout.split(), 20, "Fenster")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=True)
    for name in namen:
        subprocess.run(["xdotool", "key", name], check=True)
        time.sleep(0.3)


def main():
    with testlauf({"/app": APP}, "tasten", "tasten-werkzeuge") as (server, programm, zweites):
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        programm.warten_auf_seite("/app")

        # Reload: each key one more request of the page.
        for taste in ("F5", "ctrl+r"):
            vorher = len(server.anfrage("/app"))
            tasten(programm, taste)
            warten(lambda: len(server.anfrage("/app")) > vorher, 20, f"{taste} lädt neu")
            programm.warten_auf_seite("/app")
            pruefen(f"{taste}: neu geladen", len(server.anfrage("/app")), vorher + 1)

        # Zoom: the engine's factor and what the page sees of its width.
        breite = programm.js("return window.innerWidth")
        faelle = [("ctrl+plus", 1.1), ("ctrl+plus", 1.25), ("ctrl+minus", 1.1),
                  ("ctrl+0", 1.0), ("ctrl+minus", 0.9), ("ctrl+KP_Add", 1.0)]
        for taste, faktor in faelle:
            tasten(programm, taste)
            warten(lambda: abs(programm.befehl("zoom")["wert"] - faktor) < 1e-6, 10, taste)
            pruefen(f"{taste}: Faktor {faktor}", round(programm.befehl("zoom")["wert"], 3), faktor)
        tasten(programm, "ctrl+plus")
        warten(lambda: programm.js("return window.innerWidth") < breite, 10, "Seite schmaler")
        pruefen("Zoom: die Seite sieht eine schmalere Breite",
                abs(programm.js("return window.innerWidth") - breite / 1.1) <= 2, True)
        tasten(programm, "ctrl+0")

        # The menu bar: titles as before, each with its first letter as key; Alt+F opens File.
        menue = programm.befehl("menue")
        pruefen("Menütitel unverändert", [p for p in menue if "/" not in p],
                ["File", "Edit", "Window", "Help"])
        pruefen("Mnemonics", programm.befehl("menue_offen")["tasten"],
                [["File", "f"], ["Edit", "e"], ["Window", "w"], ["Help", "h"]])
        pruefen("Help: ein Eintrag", [p for p in menue if p.startswith("Help/")],
                ["Help/Über Orvane …"])
        tasten(programm, "alt+f")
        warten(lambda: programm.befehl("menue_offen")["offen"], 10, "File offen")
        pruefen("Alt+F öffnet File", programm.befehl("menue_offen")["offen"], ["File"])
        tasten(programm, "Escape", "Escape")
        warten(lambda: not programm.befehl("menue_offen")["offen"], 10, "Menü zu")
        tasten(programm, "alt+h")
        warten(lambda: programm.befehl("menue_offen")["offen"], 10, "Help offen")
        pruefen("Alt+H öffnet Help", programm.befehl("menue_offen")["offen"], ["Help"])
        tasten(programm, "Escape", "Escape")

        # "Über Orvane …": a small dialog of the platform.
        programm.befehl("aktivieren", "Help/Über Orvane")
        meldungen = warten(lambda: programm.befehl("meldungen"), 10, "Meldung")
        pruefen("Über: Titel", meldungen[0]["titel"], "Über Orvane")
        pruefen("Über: Text", re.fullmatch(
            r"Orvane \(Beta\)\nVersion 0\.1\.0\nWeb-Engine: WebKitGTK \d+\.\d+\.\d+\n"
            rf"Kennung: {re.escape(KENNUNG)}", meldungen[0]["text"]) is not None, True)
        print("      " + meldungen[0]["text"].replace("\n", " | "))
        programm.befehl("meldungen", "schliessen")
        warten(lambda: not programm.befehl("meldungen"), 10, "Meldung zu")

        # Developer tools: off, and F12 opens nothing.
        tasten(programm, "F12")
        time.sleep(1.0)
        pruefen("Entwicklerwerkzeuge aus", programm.befehl("inspektor"),
                {"an": False, "offen": False})
        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Ende", status, 0)

        # ... and on with the variable, F12 opening the inspector.
        zweites.starten(["--adresse", "http://127.0.0.1:8100/app"],
                        zusatz={"APP_HUELLE_DEVTOOLS": "1"})
        zweites.warten_auf_seite("/app")
        pruefen("APP_HUELLE_DEVTOOLS=1: an", zweites.befehl("inspektor")["an"], True)
        tasten(zweites, "F12")
        warten(lambda: zweites.befehl("inspektor")["offen"], 20, "Inspektor")
        pruefen("F12 öffnet den Inspektor", zweites.befehl("inspektor")["offen"], True)
        zweites.prozess.kill()
    ende()


if __name__ == "__main__":
    main()
