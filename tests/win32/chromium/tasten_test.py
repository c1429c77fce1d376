"""The Edit entries of the Windows program doing real work in a text field of a page in
real Chromium (select all, cut, copy, paste, undo, redo: the protocol's key events with
their editing commands, which the program sends through CallDevToolsProtocolMethod), and
keys with the focus in the page, through AcceleratorKeyPressed: F5 reloads the page,
Ctrl+W and Ctrl+Q end the program, the zoom keys set the view's zoom, which stays across
a reload, is remembered and comes back at the next start, and F12 and Ctrl+Shift+I open
no dev tools."""

import os

from umgebung_chromium import testlauf
from umgebung_win32 import KENNUNG, ende, fensterzustand, pruefen, warten

SEITE = """<!doctype html><meta charset=utf-8><title>Feld</title>
<input id=feld value="">
<script>window.geladen = (window.geladen || 0) + 1; sessionStorage.zaehler =
  String(Number(sessionStorage.zaehler || 0) + 1); window.anfangszoom = devicePixelRatio;
  window.tasten = []; addEventListener("keydown", (e) => tasten.push(e.key));</script>"""
ADRESSE = "http://127.0.0.1:8100/feld"

# name, key, its code and key for the page, the view's factor after it; one after the
# other, from 1.
ZOOM = [
    ("Strg+Plus", 0xBB, "Equal", "+", 1.1),
    ("Strg+Plus des Ziffernblocks", 0x6B, "NumpadAdd", "+", 1.25),
    ("Strg+Minus", 0xBD, "Minus", "-", 1.1),
    ("Strg+0", 0x30, "Digit0", "0", 1.0),
    ("Strg+Minus des Ziffernblocks", 0x6D, "NumpadSubtract", "-", 0.9),
]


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
    gemerkt = zoom_kopieren_werkzeuge()
    neustart(gemerkt)
    ende()


def zustandsdatei(programm):
    return os.path.join(programm.appdata, KENNUNG, "fenster-zustand.txt")


def zoom_gemerkt(programm):
    zustand = fensterzustand(zustandsdatei(programm)) or {}
    return float(zustand["zoom"]) if "zoom" in zustand else None


def gezeigt(abbildung):
    """The page's zoom as it sees it: its devicePixelRatio, and its width in CSS pixels
    times the factor, which stays the view's width."""
    faktor, breite = abbildung.js("return [devicePixelRatio, innerWidth];")
    return round(faktor, 3), round(breite * faktor)


def bis(bedingung, was):
    try:
        return bool(warten(bedingung, 10, was))
    except TimeoutError:
        return False


def zoom_pruefen(name, abbildung, programm, faktor, breite):
    """The page shows the factor, and the program remembers the one the page shows."""
    pruefen(f"{name}: die Seite", bis(lambda: gezeigt(abbildung)[0] == faktor, name)
            and abs(gezeigt(abbildung)[1] - breite) <= 2, True)
    pruefen(f"{name}: gemerkt", bis(lambda: zoom_gemerkt(programm) == faktor, name), True)


def zoom_kopieren_werkzeuge():
    """The zoom keys, copy, the dev tools keys and Ctrl+Q in a fresh run; the window's
    state file as it was at the end."""
    with testlauf("chromium-tasten-zoom", {"/feld": SEITE}) as (server, abbildung, programm):
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/feld")
        faktor, breite = gezeigt(abbildung)
        pruefen("ungezoomt am Anfang", faktor, 1.0)
        for name, taste, code, schluessel, faktor in ZOOM:
            pruefen(f"{name} genommen", abbildung.taste(taste, code, schluessel, strg=True,
                                                        umschalt=code == "Equal"), True)
            zoom_pruefen(name, abbildung, programm, faktor, breite)
        pruefen("F5 lädt neu", abbildung.taste(0x74, "F5", "F5"), False)
        bis(lambda: abbildung.js("return document.readyState == 'complete' && "
                                 "sessionStorage.zaehler;", sekunden=5) == "2", "F5")
        zoom_pruefen("der Zoom bleibt über das Neuladen", abbildung, programm, 0.9, breite)

        # Copy: the selected part of the field on the engine's clipboard, the field as it was.
        abbildung.js("const f = document.getElementById('feld'); f.focus();")
        abbildung.rufen("Input.insertText", {"text": "Hallo Welt"}, abbildung.sitzung)
        abbildung.js("document.getElementById('feld').setSelectionRange(6, 10);")
        programm.befehl("befehl_waehlen", id=programm.befehlsnummer("Edit/Kopieren"))
        herkunft = "http://127.0.0.1:8100"
        pruefen("Kopieren legt die Auswahl in die Zwischenablage",
                bis(lambda: abbildung.zwischenablage(herkunft) == "Welt", "kopiert"), True)
        pruefen("Kopieren lässt das Feld",
                abbildung.js("return document.getElementById('feld').value;"), "Hallo Welt")

        # The dev tools stay closed: the setting is off, the program leaves the keys to the
        # engine, which hands them to the page and opens nothing.
        pruefen("AreDevToolsEnabled aus", abbildung.einstellungen.get("AreDevToolsEnabled"),
                False)
        abbildung.js("tasten.length = 0;")
        ziele = sorted(z["targetId"] for z in abbildung.rufen("Target.getTargets")["targetInfos"])
        pruefen("F12 nicht genommen", abbildung.taste(0x7B, "F12", "F12"), False)
        pruefen("Strg+Umschalt+I nicht genommen",
                abbildung.taste(ord("I"), "KeyI", "I", strg=True, umschalt=True), False)
        pruefen("beide Tasten erreichen die Seite",
                bis(lambda: abbildung.js("return tasten.join(' ');") == "F12 I", "Tasten"), True)
        pruefen("kein Ziel dazu", sorted(
            z["targetId"] for z in abbildung.rufen("Target.getTargets")["targetInfos"]), ziele)
        pruefen("keine Werkzeuge geöffnet", abbildung.werkzeuge_geoeffnet, 0)

        pruefen("Strg+Q nimmt das Programm", abbildung.taste(ord("Q"), "KeyQ", "q", strg=True),
                True)
        programm.beendet("Ende nach Strg+Q aus der Seite")
        with open(zustandsdatei(programm)) as f:
            return f.read()


def neustart(gemerkt):
    """The next start with the remembered zoom: the page has it before its own scripts run,
    and Ctrl+0 goes back to the page's own size, not to the remembered factor."""
    with testlauf("chromium-tasten-neustart", {"/feld": SEITE}) as (server, abbildung, programm):
        os.makedirs(os.path.dirname(zustandsdatei(programm)), exist_ok=True)
        with open(zustandsdatei(programm), "w") as f:
            f.write(gemerkt)
        programm.starten(["--adresse", ADRESSE])
        abbildung.warten_auf_seite("/feld")
        pruefen("nächster Start: die Seite mit dem gemerkten Zoom von Anfang an",
                round(abbildung.js("return anfangszoom;"), 3), 0.9)
        breite = round(abbildung.js("return innerWidth * devicePixelRatio;"))
        pruefen("Strg+0 genommen", abbildung.taste(0x30, "Digit0", "0", strg=True), True)
        zoom_pruefen("nächster Start, Strg+0", abbildung, programm, 1.0, breite)
        programm.schliessen()


if __name__ == "__main__":
    main()
