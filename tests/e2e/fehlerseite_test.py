"""The shell's own page when the site cannot be reached, in the real engine: German, with
the address, the reason and the button; a document of its own that the bridge does not
admit; tried again by itself after the pause and by the button or F5; and not shown for a
navigation that a download takes over."""

import subprocess

from umgebung import Programm, Server, anzeige_sichern, aufraeumen, ende, pruefen, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"
TITEL = "Orvane ist nicht erreichbar"
ABGELEHNT = ("Der Server hat die Verbindung abgelehnt. Vielleicht ist er gerade nicht in "
             "Betrieb.")
NAME = ("Der Name des Servers wurde nicht gefunden. Vielleicht besteht keine "
        "Internetverbindung, oder die Adresse ist falsch geschrieben.")
OFFLINE = "Dieser Rechner ist nicht mit dem Netzwerk verbunden."


def seite(programm):
    """What the window shows: the document's address, title, reason, button and language."""
    return programm.js("""return {adresse: location.href, titel: document.title,
        grund: (document.getElementById('grund') || {}).textContent || null,
        knopf: (document.getElementById('erneut') || {}).textContent || null,
        ziel: (document.getElementById('erneut') || {}).href || null,
        sprache: document.documentElement.lang,
        text: document.body ? document.body.innerText : ''};""")


def warten_auf_fehlerseite(programm, sekunden=30):
    def da():
        try:
            s = seite(programm)
        except RuntimeError:
            return None
        return s if s["titel"] == TITEL else None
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
        s = warten_auf_fehlerseite(programm)
        pruefen("Name nicht gefunden: Grund", s["grund"] in (NAME, OFFLINE), True)
        print(f"      Grund: {s['grund']}")

        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Ende", status, 0)
    finally:
        if server:
            server.stoppen()
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
