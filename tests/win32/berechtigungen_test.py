"""What pages may ask of the engine, against the stand-in: it raises PermissionRequested of
every kind the engine names, from the admitted top, from frames and from a foreign top, and
reports the answer and whether it would be kept in the profile; and a full-screen element
of the admitted top and of a foreign top, with the window the program makes of it."""

from umgebung_win32 import Programm, aufraeumen, ende, pruefen

ERLAUBT, VERWEIGERT = 1, 2
BENACHRICHTIGUNGEN = 4
# The engine's kinds, by their numbers: only notifications are the product's among them.
ARTEN = {0: "unbekannt", 1: "Mikrofon", 2: "Kamera", 3: "Standort", 4: "Benachrichtigungen",
         5: "Sensoren", 6: "Zwischenablage lesen", 7: "mehrere Downloads", 8: "Dateien",
         9: "Autoplay", 10: "lokale Schriften", 11: "MIDI", 12: "Fensterverwaltung"}

ZUGELASSEN = "http://127.0.0.1:8100/?vorschau=1"
FREMD = "http://127.0.0.1:8101/"
# (caller, top document, requesting content's address, the product's kinds granted)
AUFRUFER = [
    ("zugelassen oben", ZUGELASSEN, "http://127.0.0.1:8100/", True),
    ("Rahmen gleicher Herkunft", ZUGELASSEN, "http://127.0.0.1:8100/rahmen", True),
    ("Rahmen anderer zugelassener Herkunft", ZUGELASSEN, "http://localhost:8100/", False),
    ("fremder Rahmen", ZUGELASSEN, "https://example.org/", False),
    ("fremd oben", FREMD, FREMD, False),
    ("zugelassener Rahmen unter fremdem Oben", FREMD, "http://127.0.0.1:8100/", False),
]


def oben(programm, adresse):
    programm.befehl("navigation_beginnt", adresse=adresse)
    programm.warten_auf("inhalt_laedt", anzahl=len(programm.ereignisse("inhalt_laedt")) + 1)


def vollbild(programm, name, an, soll_voll):
    """An element enters (or leaves) full screen; whether the window covers its monitor,
    without frame and menu bar."""
    e = programm.abfrage("vollbild", "vollbild", an=an)
    pruefen(f"{name}: Fenster über dem ganzen Monitor", e["aussen"] == e["monitor"], soll_voll)
    pruefen(f"{name}: Rahmen und Menüleiste", (e["rahmen"], e["menue"]),
            (not soll_voll, not soll_voll))
    return e["aussen"]


def main():
    programm = Programm("berechtigungen").starten(["--adresse", ZUGELASSEN])
    try:
        programm.navigation()
        for name, top, adresse, zugelassen in AUFRUFER:
            oben(programm, top)
            for art, artname in ARTEN.items():
                e = programm.abfrage("berechtigung", "berechtigung", adresse=adresse, typ=art)
                soll = ERLAUBT if zugelassen and art == BENACHRICHTIGUNGEN else VERWEIGERT
                pruefen(f"{name}, {artname}: ohne Nachfrage beantwortet", e["zustand"], soll)
                pruefen(f"{name}, {artname}: nicht im Profil", e["im_profil"], False)

        oben(programm, ZUGELASSEN)
        vorher = programm.abfrage("vollbild", "vollbild", an=False)["aussen"]
        vollbild(programm, "zugelassen oben, Vollbild an", True, True)
        pruefen("zugelassen oben, Vollbild aus: das Fenster wie vorher",
                vollbild(programm, "zugelassen oben, Vollbild aus", False, False), vorher)
        oben(programm, FREMD)
        pruefen("fremd oben, Vollbild: das Fenster bleibt",
                vollbild(programm, "fremd oben, Vollbild an", True, False), vorher)
        vollbild(programm, "fremd oben, Vollbild aus", False, False)
        programm.schliessen()
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
