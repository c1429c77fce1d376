"""Find, print, back and spelling in the real engine under Xvfb, with real keys and mouse
buttons: Ctrl+F opens the find bar, typing finds and selects the word, Enter goes to the
next match, Escape closes the bar and gives the keys back to the page; Ctrl+P opens the
engine's print dialog; Alt+Left, Alt+Right and the mouse's back and forward buttons go
through the history after a link; text fields are checked in the user's languages."""

import subprocess
import time

from umgebung import ende, pruefen, testlauf, warten

APP = ("<!doctype html><meta charset=utf-8><title>App</title>"
       "<p id=text>Alpha Beta Gamma Beta Delta</p><a id=weiter href=/zwei>weiter</a>"
       "<input id=feld>")
ZWEI = "<!doctype html><meta charset=utf-8><title>Zwei</title><body>die zweite Seite"


def fenster():
    return warten(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"], capture_output=True,
        text=True).stdout.split(), 20, "Fenster")[0]


def tasten(*namen):
    subprocess.run(["xdotool", "windowfocus", "--sync", fenster()], check=True)
    for name in namen:
        subprocess.run(["xdotool", "key", name], check=True)
        time.sleep(0.3)


def auswahl(programm):
    return programm.js("const s = getSelection(); return s.rangeCount ? "
                       "[String(s), s.getRangeAt(0).startOffset] : ['', -1]")


def main():
    with testlauf({"/app": APP, "/zwei": ZWEI}, "seite", "sprachen", "franzoesisch") as (
            server, programm, deutsch, franzoesisch):
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        programm.warten_auf_seite("/app")

        # Find: the bar opens with the focus in it; the first match is selected.
        pruefen("Suchleiste zu", programm.befehl("suchleiste")["offen"], False)
        tasten("ctrl+f")
        warten(lambda: programm.befehl("suchleiste")["offen"], 10, "Suchleiste offen")
        pruefen("Strg+F: Fokus in der Suchleiste", programm.befehl("suchleiste")["fokus"], True)
        subprocess.run(["xdotool", "type", "--delay", "50", "beta"], check=True)
        warten(lambda: auswahl(programm)[0] == "Beta", 10, "Beta ausgewählt")
        erster = auswahl(programm)[1]
        pruefen("Treffer gezählt", warten(
            lambda: programm.befehl("suchleiste").get("zahl") or None, 10, "Zahl"), "2 Treffer")
        tasten("Return")
        warten(lambda: auswahl(programm)[1] != erster, 10, "nächster Treffer")
        pruefen("Enter: der nächste Treffer", auswahl(programm), ["Beta", 17])
        subprocess.run(["xdotool", "type", "--delay", "50", "xyz"], check=True)
        pruefen("nicht gefunden", warten(
            lambda: programm.befehl("suchleiste").get("zahl") == "Nicht gefunden", 10,
            "Nicht gefunden"), True)
        tasten("Escape")
        warten(lambda: not programm.befehl("suchleiste")["offen"], 10, "Suchleiste zu")
        # The keys are the page's again.
        programm.js("window.tasten = []; addEventListener('keydown', e => tasten.push(e.key))")
        tasten("x")
        pruefen("Escape: die Seite hat die Tasten wieder",
                warten(lambda: programm.js("return tasten"), 10, "Taste in der Seite"), ["x"])

        # Print: the engine's dialog, which a cancel closes; the program goes on.
        tasten("ctrl+p")
        dialoge = warten(lambda: programm.befehl("druckdialog"), 20, "Druckdialog")
        pruefen("Strg+P: ein Druckdialog", len(dialoge), 1)
        programm.befehl("druckdialog", "abbrechen")
        warten(lambda: not programm.befehl("druckdialog"), 10, "Druckdialog zu")
        pruefen("nach dem Druckdialog", programm.js("return document.title"), "App")

        # Back and forward after a link, by keys and by the mouse's buttons 8 and 9.
        programm.js("document.getElementById('weiter').click()")
        programm.warten_auf_seite("/zwei")
        for weg, ziel, tun in [
                ("Alt+Links", "/app", lambda: tasten("alt+Left")),
                ("Alt+Rechts", "/zwei", lambda: tasten("alt+Right")),
                ("Maustaste zurück", "/app", lambda: programm.klicken(200, 200, 8)),
                ("Maustaste vor", "/zwei", lambda: programm.klicken(200, 200, 9))]:
            tun()
            programm.warten_auf_seite(ziel)
            pruefen(f"{weg}: {ziel}", programm.js("return location.pathname"), ziel)
        # In a text field Alt+Left still goes back, as in browsers; a bare Left stays.
        tasten("alt+Left")
        programm.warten_auf_seite("/app")
        programm.js("document.getElementById('feld').focus()")
        tasten("Left")
        time.sleep(0.5)
        pruefen("Links im Feld bleibt auf der Seite", programm.js("return location.pathname"),
                "/app")

        pruefen("Rechtschreibung an", programm.befehl("rechtschreibung")["an"], True)
        programm.befehl("schliessen")
        status, meldungen = programm.ende()
        # GTK's printing looks for the system bus, which the tests' machines lack.
        pruefen("Ende", (status, [z for z in meldungen.splitlines()
                                  if z and "D-Bus system bus" not in z]), (0, []))

        # The user's languages, German first; the engine keeps those it has a dictionary
        # for (German and English here, no French).
        for lauf, sprache, erwartet in [(deutsch, "de_DE:en", ["de_DE", "en_US"]),
                                        (franzoesisch, "fr_FR", ["en_US"])]:
            lauf.starten(["--adresse", "http://127.0.0.1:8100/app"],
                         zusatz={"LANGUAGE": sprache, "LANG": "C.UTF-8"})
            lauf.warten_auf_seite("/app")
            pruefen(f"LANGUAGE={sprache}: Wörterbücher", lauf.befehl("rechtschreibung"),
                    {"an": True, "sprachen": erwartet})
            lauf.befehl("schliessen")
            lauf.ende()
    ende()


if __name__ == "__main__":
    main()
