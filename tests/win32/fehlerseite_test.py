"""The shell's own page for a main document that does not load, on the stand-in engine: a
failed navigation shows it (German, address, reason, button), as a document of its own
that the bridge does not admit; F5 on it and the pause try the site again; what is not the
site failing (a newer navigation, a download, the server's own answer) keeps the engine's
handling, but a status the engine does not name gets the page with the general reason; a
foreign site is not called Orvane, not tried by itself, and has the link back; the
developer tools on with APP_HUELLE_DEVTOOLS=1."""

import time

from umgebung_win32 import Programm, aufraeumen, ende, pruefen, warten

ADRESSE = "http://127.0.0.1:8100/app"
GRUND = {
    12: "Der Server hat die Verbindung abgelehnt. Vielleicht ist er gerade nicht in Betrieb.",
    13: "Der Name des Servers wurde nicht gefunden. Vielleicht besteht keine "
        "Internetverbindung, oder die Adresse ist falsch geschrieben.",
    11: "Dieser Rechner ist nicht mit dem Netzwerk verbunden.",
    2: "Die Verbindung ist nicht sicher: Das Zertifikat des Servers ist ungültig.",
}
ALLGEMEIN = "Beim Laden ist ein Fehler aufgetreten."
VK_F5 = 0x74


def fehlschlag(programm, adresse, **felder):
    """The page goes to `adresse` and that navigation fails: the html the shell shows."""
    vorher = len(programm.ereignisse("navigation_text"))
    programm.befehl("seite_navigiert", adresse=adresse)
    programm.warten_auf("seite_navigiert", anzahl=len(programm.ereignisse("seite_navigiert")) + 1)
    programm.befehl("navigation_ende", erfolg=False, **felder)
    return programm.warten_auf("navigation_text", anzahl=vorher + 1)["html"]


def main():
    programm = Programm("fehlerseite", zusatz={"APP_HUELLE_DEVTOOLS": "1"})
    programm.starten(["--adresse", ADRESSE])
    try:
        programm.navigation()
        einstellungen = {e["name"]: e["wert"] for e in programm.ereignisse("einstellung")}
        pruefen("APP_HUELLE_DEVTOOLS=1: Entwicklerwerkzeuge an",
                einstellungen.get("AreDevToolsEnabled"), True)

        # The first navigation fails: our page, then by itself after the first pause.
        programm.befehl("navigation_ende", erfolg=False, status=12)
        html = programm.warten_auf("navigation_text")["html"]
        for teil in ('<html lang="de">', "<title>Orvane ist nicht erreichbar</title>",
                     f'Die Adresse <span class="adresse">{ADRESSE}</span> ist nicht erreichbar.',
                     f'<p id="grund">{GRUND[12]}</p>',
                     f'href="{ADRESSE}">Erneut versuchen</a>', "spätestens in 5 Sekunden"):
            pruefen(f"Fehlerseite enthält {teil[:40]!r}", teil in html, True)
        pruefen("Fehlerseite ohne Skript", "<script" in html, False)
        rahmen, antwort = programm.aufruf("exportordner_lesen", "about:blank")
        pruefen("Aufruf von der Fehlerseite abgelehnt", antwort,
                {"ablehnung": "Command exportordner_lesen not allowed by ACL"})
        programm.warten_auf("navigation", lambda e: e["adresse"] == ADRESSE, sekunden=15,
                            anzahl=2)
        pruefen("nach der Pause von selbst neu versucht", True, True)

        # Each failure kind in its words; F5 on our page is the next try.
        for status, grund in GRUND.items():
            vorher = len(programm.ereignisse("navigation_text"))
            programm.befehl("navigation_ende", erfolg=False, status=status)
            html = programm.warten_auf("navigation_text", anzahl=vorher + 1)["html"]
            pruefen(f"Status {status}: Grund", f'<p id="grund">{grund}</p>' in html, True)
            pruefen(f"Status {status}: von selbst nur ohne Zertifikatsfehler",
                    "spätestens in" in html, status != 2)
            navigationen = len(programm.ereignisse("navigation"))
            programm.befehl("taste", taste=VK_F5)
            pruefen(f"Status {status}: F5 genommen", programm.warten_auf(
                "taste", anzahl=len(programm.ereignisse("taste")) + 1)["handled"], True)
            programm.warten_auf("navigation", lambda e: e["adresse"] == ADRESSE,
                                anzahl=navigationen + 1)

        # The site is back; what is not the site failing keeps the engine's handling.
        programm.befehl("navigation_ende", erfolg=True, status=0, http=200)
        programm.warten_auf("navigation_ende", anzahl=len(GRUND) + 2)
        for name, felder in [("neuere Navigation", {"status": 14}),
                             ("Download übernimmt", {"status": 9}),
                             ("Antwort des Servers", {"status": 0, "http": 404})]:
            vorher = len(programm.ereignisse("navigation_text"))
            programm.befehl("seite_navigiert", adresse=ADRESSE + "/weiter")
            programm.warten_auf("seite_navigiert", anzahl=len(
                programm.ereignisse("seite_navigiert")) + 1)
            programm.befehl("navigation_ende", erfolg=False, **felder)
            programm.warten_auf("navigation_ende", anzahl=len(
                programm.ereignisse("navigation_ende")) + 1)
            programm.abfrage("menue", "menue")  # one more turn of the loop
            pruefen(f"{name}: keine eigene Seite", len(programm.ereignisse("navigation_text")),
                    vorher)

        # No status the page names, and no answer (a port the engine refuses): the page,
        # with the general reason.
        html = fehlschlag(programm, ADRESSE + "/port", status=0)
        pruefen("unbekannter Status: eigene Seite mit allgemeinem Grund",
                f'<p id="grund">{ALLGEMEIN}</p>' in html, True)

        # A foreign site that a link led to: not Orvane, the way back, nothing by itself.
        fremd = "https://fremd.example/seite"
        html = fehlschlag(programm, fremd, status=12)
        for teil, da in [("<title>Diese Seite ist nicht erreichbar</title>", True),
                         ("Orvane kann", False), ("spätestens in", False),
                         (f'href="{fremd}">Erneut versuchen</a>', True),
                         (f'href="{ADRESSE}">Zurück zu Orvane</a>', True)]:
            pruefen(f"fremde Seite: {teil[:40]!r} {'da' if da else 'fehlt'}", teil in html, da)
        navigationen = len(programm.ereignisse("navigation"))
        time.sleep(6.5)
        pruefen("fremde Seite: nach der Pause nicht neu versucht",
                len(programm.ereignisse("navigation")), navigationen)
        programm.schliessen("Ende")
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
