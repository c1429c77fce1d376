"""The shell's own page when the site cannot be reached, in the real engine: German, with
the address, the reason and the button; a document of its own that the bridge does not
admit; tried again by itself after the pause and by the button or F5; and not shown for a
navigation that a download takes over. A foreign site that a link led to is not called
Orvane, is not tried by itself, offers the way back, and leaves the history as it was; a
port the engine refuses without a word still gets the page."""

import subprocess
import time

from umgebung import Programm, Server, anzeige_sichern, aufraeumen, ende, pruefen, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"
TITEL = "Orvane ist nicht erreichbar"
ABGELEHNT = ("Der Server hat die Verbindung abgelehnt. Vielleicht ist er gerade nicht in "
             "Betrieb.")
NAME = ("Der Name des Servers wurde nicht gefunden. Vielleicht besteht keine "
        "Internetverbindung, oder die Adresse ist falsch geschrieben.")
OFFLINE = "Dieser Rechner ist nicht mit dem Netzwerk verbunden."
ALLGEMEIN = "Beim Laden ist ein Fehler aufgetreten."
FREMD = "Diese Seite ist nicht erreichbar"


def seite(programm):
    """What the window shows: the document's address, title, reason, button and language."""
    return programm.js("""return {adresse: location.href, titel: document.title,
        grund: (document.getElementById('grund') || {}).textContent || null,
        knopf: (document.getElementById('erneut') || {}).textContent || null,
        ziel: (document.getElementById('erneut') || {}).href || null,
        sprache: document.documentElement.lang,
        text: document.body ? document.body.innerText : '',
        geladen: document.readyState == 'complete'};""")


def warten_auf_fehlerseite(programm, sekunden=30, titel=TITEL, text=""):
    def da():
        try:
            s = seite(programm)
        except RuntimeError:
            return None
        # The title is parsed before the reason and the button: a busy engine may be seen
        # between them.
        return s if s["geladen"] and s["titel"] == titel and text in s["text"] else None
    return warten(da, sekunden, "Fehlerseite")


def taste(programm, name):
    fenster = warten(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"], capture_output=True,
        text=True).stdout.split(), 20, "Fenster")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=True)
    subprocess.run(["xdotool", "key", name], check=True)


def main():
    anzeige_sichern()
    programm = Programm("fehlerseite")
    server = None
    try:
        # The server is down: our page instead of the engine's line.
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        s = warten_auf_fehlerseite(programm)
        pruefen("Fehlerseite: eigenes Dokument, nicht die Adresse der Seite", s["adresse"],
                "about:blank")
        pruefen("Fehlerseite: Grund", s["grund"], ABGELEHNT)
        pruefen("Fehlerseite: Knopf", (s["knopf"], s["ziel"]),
                ("Erneut versuchen", "http://127.0.0.1:8100/app"))
        pruefen("Fehlerseite: deutsch, mit Adresse",
                (s["sprache"], "Die Adresse http://127.0.0.1:8100/app ist nicht erreichbar."
                 in s["text"], "spätestens in 5 Sekunden" in s["text"]), ("de", True, True))
        antwort = programm.aufruf('AppHuelle.aufrufen("exportordner_lesen")')
        pruefen("Fehlerseite: die Brücke lässt sie nicht zu", "antwort" in antwort, False)
        print(f"      Aufruf von der Fehlerseite: {antwort}")

        # The server comes up: the pause ends and the app is there, without a key pressed.
        server = Server({"/app": APP}, einzeln=True)
        programm.warten_auf_seite("/app")
        pruefen("nach der Pause von selbst wieder die App", programm.js("return document.title"),
                "App")

        # A navigation that a download takes over is no failure of the site.
        programm.js("location.assign('/benannt/liste.csv');")
        warten(lambda: server.anfrage("/benannt/liste.csv"), 20, "Download")
        warten(lambda: "liste.csv" in " ".join(__import__("os").listdir(programm.downloads)), 20,
               "liste.csv")
        pruefen("Download: keine Fehlerseite", (programm.js("return document.title"),
                                                programm.js("return location.pathname")),
                ("App", "/app"))

        # Server down again: F5 shows our page, F5 on it tries again, the button brings
        # the app back once the server is up.
        server.stoppen()
        server = None
        taste(programm, "F5")
        warten_auf_fehlerseite(programm)
        s = seite(programm)
        pruefen("F5 ohne Server: Fehlerseite", s["grund"], ABGELEHNT)
        taste(programm, "F5")
        s = warten(lambda: (lambda x: x if "spätestens in 10 Sekunden" in x["text"] else None)(
            seite(programm)), 20, "zweiter Versuch")
        pruefen("F5 auf der Fehlerseite: neuer Versuch, längere Pause", s["titel"], TITEL)
        server = Server({"/app": APP}, einzeln=True)
        programm.js("document.getElementById('erneut').click();")
        programm.warten_auf_seite("/app")
        pruefen("Knopf: die App", programm.js("return document.title"), "App")

        # A name that does not resolve: the reason says so (or, without any network in
        # the test's namespace, that the network is missing).
        programm.js("location.assign('http://orvane-fehlt.invalid/');")
        s = warten_auf_fehlerseite(programm, titel=FREMD)
        pruefen("Name nicht gefunden: Grund", s["grund"] in (NAME, OFFLINE), True)
        print(f"      Grund: {s['grund']}")
        programm.js("history.back();")
        programm.warten_auf_seite("/app")

        # A link to a foreign site that cannot be reached: not Orvane, not tried by itself,
        # the way back offered, and Back and Forward work across it.
        programm.js("location.assign('http://localhost:8102/fremd');")
        s = warten_auf_fehlerseite(programm, titel=FREMD)
        pruefen("fremde Seite: nicht Orvane genannt, kein Versuch von selbst",
                (s["text"].startswith("Diese Seite kann gerade nicht geladen werden"),
                 "Orvane kann" in s["text"], "spätestens in" in s["text"]),
                (True, False, False))
        pruefen("fremde Seite: Weg zurück", programm.js(
            "const a = document.getElementById('start'); return a && [a.textContent, a.href];"),
            ["Zurück zu Orvane", "http://127.0.0.1:8100/app"])
        pruefen("fremde Seite: im Verlauf nach der App", programm.js("return history.length"), 2)
        # Longer than the first pause: a retry would have replaced the document.
        programm.js("window.marke = 1;")
        time.sleep(7)
        pruefen("fremde Seite: nach der Pause nicht neu versucht",
                programm.js("return window.marke === 1 && document.title"), FREMD)
        programm.js("history.back();")
        programm.warten_auf_seite("/app")
        programm.js("history.forward();")
        warten_auf_fehlerseite(programm, titel=FREMD)
        programm.js("document.getElementById('start').click();")
        programm.warten_auf_seite("/app")

        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Ende", status, 0)
    finally:
        if server:
            server.stoppen()
        aufraeumen(programm)

    # A port the engine refuses to connect to gives no failure of its own: the page all the
    # same, with the general reason, and F5 tries again.
    gesperrt = Programm("fehlerseite-port")
    try:
        gesperrt.starten(["--adresse", "http://127.0.0.1:9/"])
        s = warten_auf_fehlerseite(gesperrt)
        pruefen("gesperrter Port: Fehlerseite mit allgemeinem Grund",
                (s["grund"], "Die Adresse http://127.0.0.1:9/ ist nicht erreichbar." in s["text"]),
                (ALLGEMEIN, True))
        taste(gesperrt, "F5")
        warten_auf_fehlerseite(gesperrt, text="spätestens in 10 Sekunden")
        pruefen("gesperrter Port: F5 ist ein neuer Versuch, ohne neuen Eintrag im Verlauf",
                gesperrt.js("return history.length"), 1)
        gesperrt.befehl("schliessen")
        pruefen("gesperrter Port: Ende", gesperrt.ende()[0], 0)
    finally:
        aufraeumen(gesperrt)
    ende()


if __name__ == "__main__":
    main()
