"""The Edit entries of the Windows program doing real work in a text field of a page in
real Chromium (select all, cut, paste, undo, redo: the protocol's key events with their
editing commands, which the program sends through CallDevToolsProtocolMethod), and keys
with the focus in the page: F5 reloads the page, Ctrl+W ends the program through
AcceleratorKeyPressed."""

from umgebung_chromium import testlauf
from umgebung_win32 import ende, pruefen, warten

SEITE = """<!doctype html><meta charset=utf-8><title>Feld</title>
<input id=feld value="">
<script>window.geladen = (window.geladen || 0) + 1; sessionStorage.zaehler =
  String(Number(sessionStorage.zaehler || 0) + 1);</script>"""


def main():
    with testlauf("chromium-tasten", {"/feld": SEITE}) as (server, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/feld"])
        abbildung.warten_auf_seite("/feld")
        abbildung.js("const f = document.getElementById('feld'); f.focus();")
        abbildung.rufen("Input.insertText", {"text": "Hallo Welt"}, abbildung.sitzung)
        feld = lambda: abbildung.js("return document.getElementById('feld').value;")  # noqa: E731
        auswahl = lambda: abbildung.js(  # noqa: E731
            "const f = document.getElementById('feld'); return [f.selectionStart, f.selectionEnd];")

        def eintrag(pfad, bedingung, was):
            programm.befehl("befehl_waehlen", id=programm.befehlsnummer(pfad))
            try:
                return warten(bedingung, 10, was)
            except TimeoutError:
                return None
        pruefen("Alles auswählen", eintrag("Edit/Alles auswählen", lambda: auswahl() == [0, 10],
                                           "Auswahl"), True)
        pruefen("Ausschneiden leert das Feld", eintrag("Edit/Ausschneiden", lambda: feld() == "",
                                                       "leer"), True)
        pruefen("Einfügen bringt den Text aus der Zwischenablage zurück",
                eintrag("Edit/Einfügen", lambda: feld() == "Hallo Welt", "eingefügt"), True)
        pruefen("Rückgängig nimmt das Einfügen zurück",
                eintrag("Edit/Rückgängig", lambda: feld() == "", "rückgängig"), True)
        pruefen("Wiederholen", eintrag("Edit/Wiederholen", lambda: feld() == "Hallo Welt",
                                       "wiederholt"), True)

        def zaehler():
            try:
                return abbildung.js("return document.readyState == 'complete' && "
                                    "sessionStorage.zaehler;", sekunden=5)
            except RuntimeError:
                return None
        pruefen("F5 nicht genommen", abbildung.taste(0x74, "F5", "F5"), False)
        pruefen("F5 lädt die Seite neu", warten(lambda: zaehler() == "2", 10, "F5"), True)
        pruefen("Strg+W nimmt das Programm", abbildung.taste(ord("W"), "KeyW", "w", strg=True),
                True)
        programm.beendet("Ende nach Strg+W aus der Seite")
    ende()


if __name__ == "__main__":
    main()
