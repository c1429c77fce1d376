"""The browser keys as the engine reports them to the host (AcceleratorKeyPressed): find
in the page, print and reload stay the engine's own, since its browser keys are on;
back and forward (Alt+Left, Alt+Right, the keyboard's own keys) are the shell's steps
through the history, and the zoom keys set the view's zoom factor, each taken from the
engine so that it does not act a second time."""

from umgebung_win32 import Programm, aufraeumen, ende, pruefen

VK_F5, VK_LEFT, VK_RIGHT, VK_BROWSER_BACK, VK_BROWSER_FORWARD = 0x74, 0x25, 0x27, 0xA6, 0xA7
VK_OEM_PLUS = 0xBB

FAELLE = [
    # name, key, Ctrl, Alt, taken from the engine, the shell's step
    ("Strg+F", ord("F"), True, False, False, None),
    ("Strg+P", ord("P"), True, False, False, None),
    ("F5", VK_F5, False, False, False, None),
    ("Strg+Plus", VK_OEM_PLUS, True, False, True, None),
    ("Strg+0", ord("0"), True, False, True, None),
    ("Alt+Links", VK_LEFT, False, True, True, "zurueck"),
    ("Alt+Rechts", VK_RIGHT, False, True, True, "vor"),
    ("Taste Zurück", VK_BROWSER_BACK, False, False, True, "zurueck"),
    ("Taste Vor", VK_BROWSER_FORWARD, False, False, True, "vor"),
    ("Links bewegt nur die Einfügemarke", VK_LEFT, False, False, False, None),
    ("Strg+Alt+Links gehört dem Desktop", VK_LEFT, True, True, False, None),
]


def main():
    programm = Programm("tasten").starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        for name, taste, strg, alt, genommen, schritt in FAELLE:
            vorher = {a: len(programm.ereignisse(a)) for a in ("zurueck", "vor")}
            antwort = programm.abfrage("taste", "taste", taste=taste, strg=strg, alt=alt)
            schritte = [a for a in vorher if len(programm.ereignisse(a)) > vorher[a]]
            pruefen(name, (antwort["handled"], schritte), (genommen, [schritt] if schritt else []))
        pruefen("die Zoomfaktoren der Tasten",
                [e["wert"] for e in programm.ereignisse("zoom_gesetzt")], [1.1, 1.0])
        programm.befehl("taste", taste=ord("Q"), strg=True)
        programm.beendet("Ende nach Strg+Q")
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
