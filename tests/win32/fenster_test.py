"""The main window as Win32 has it: title, the icon from the program's resources, inner and
minimum size at 96 and 144 DPI and after a DPI change, the menu bar from the neutral model,
new-window requests that open no window and reach the default application once (and not at
all without a user activation), the Edit entries as the engine's own editing commands for
the focused view, and the end of the program by Ctrl+Q (seen by the engine) and by Ctrl+W
(typed into the window)."""

import time

from umgebung_win32 import KENNUNG, Programm, aufraeumen, ende, pruefen, warten

# As the window has them: each title with its first letter marked as its Alt key.
MENUE = ["&File", "&File/Export-Ordner: Downloads …", "&File/-",
         "&File/Fenster schließen\tStrg+W", "&File/Beenden\tStrg+Q", "&Edit", "&Edit/Rückgängig",
         "&Edit/Wiederholen", "&Edit/-", "&Edit/Ausschneiden", "&Edit/Kopieren", "&Edit/Einfügen",
         "&Edit/Alles auswählen", "&Window", "&Window/Minimieren", "&Window/Maximieren", "&Help",
         "&Help/Über Orvane …"]


def masse(programm):
    groesse = programm.abfrage("groesse", "groesse")
    rahmen = [a - i for a, i in zip(groesse["aussen"], groesse["innen"])]
    return {"titel": groesse["titel"], "sichtbar": groesse["sichtbar"], "symbol": groesse["symbol"],
            "dpi": groesse["dpi"],
            "innen": groesse["innen"],
            "minimum innen": [m - r for m, r in zip(groesse["minimum"], rahmen)],
            "web view": [programm.ereignisse("bounds")[-1][k] for k in ("breite", "hoehe")]}


def main():
    programm = Programm("fenster").starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        pruefen("Fenster bei 96 dpi", masse(programm),
                {"titel": "Orvane", "sichtbar": True, "symbol": True, "dpi": 96, "innen": [1440, 900],
                 "minimum innen": [960, 640], "web view": [1440, 900]})
        pruefen("Menüleiste", programm.menue(roh=True), MENUE)
        einstellungen = {e["name"]: e["wert"] for e in programm.ereignisse("einstellung")}
        pruefen("Entwicklerwerkzeuge aus, eigene Fehlerseite",
                (einstellungen.get("AreDevToolsEnabled"),
                 einstellungen.get("IsBuiltInErrorPageEnabled")), (False, False))

        # Alt+F while the engine has the focus: the engine asks the host, which opens File.
        programm.befehl("taste", taste=ord("F"), alt=True)
        pruefen("Alt+F aus der Engine genommen", programm.warten_auf("taste")["handled"], True)
        warten(lambda: programm.abfrage("menue_offen", "menue_offen")["offen"], 10, "Menü offen")
        pruefen("Alt+F öffnet ein Menü", programm.abfrage("menue_offen", "menue_offen",
                                                         schliessen=True)["offen"], True)
        warten(lambda: not programm.abfrage("menue_offen", "menue_offen")["offen"], 10, "Menü zu")

        # "Über Orvane …": a message box with product, version, engine and identifier.
        programm.befehl("befehl_waehlen", id=programm.befehlsnummer("Help/Über Orvane"))
        meldung = warten(lambda: (lambda m: m if m["offen"] else None)(
            programm.abfrage("meldung", "meldung")), 20, "Meldung")
        pruefen("Über Orvane", (meldung["titel"], meldung["text"]),
                ("Über Orvane", "Orvane (Beta)\nVersion 0.1.0\n"
                 "Web-Engine: Microsoft Edge WebView2 131.0.2903.70\nKennung: " + KENNUNG))
        programm.abfrage("meldung", "meldung", schliessen=True)
        warten(lambda: not programm.abfrage("meldung", "meldung")["offen"], 10, "Meldung zu")

        # Script may not paste, nor cut or copy without a user's gesture: each Edit entry
        # gives the view the focus back and sends the engine the key with its editing
        # command, as the protocol's key event carries it.
        bearbeiten = [("Edit/Rückgängig", "undo", "z"), ("Edit/Wiederholen", "redo", "y"),
                      ("Edit/Ausschneiden", "cut", "x"), ("Edit/Kopieren", "copy", "c"),
                      ("Edit/Einfügen", "paste", "v"), ("Edit/Alles auswählen", "selectAll", "a")]
        for pfad, befehl, taste in bearbeiten:
            nummer = programm.befehlsnummer(pfad)
            vorher = len(programm.lesen())
            bisher = len(programm.ereignisse("devtools"))
            programm.befehl("befehl_waehlen", id=nummer)
            programm.warten_auf("devtools", anzahl=bisher + 2)
            schluessel = {"modifiers": 2, "windowsVirtualKeyCode": ord(taste.upper()),
                          "nativeVirtualKeyCode": ord(taste.upper()), "key": taste,
                          "code": "Key" + taste.upper()}
            pruefen(f"{pfad}: Fokus, dann die Taste mit dem Befehl",
                    [(e["ereignis"], e.get("methode"), e.get("parameter"))
                     for e in programm.lesen()[vorher:]
                     if e["ereignis"] in ("fokus", "devtools", "skript_ausfuehren")],
                    [("fokus", None, None),
                     ("devtools", "Input.dispatchKeyEvent",
                      dict(schluessel, type="rawKeyDown", commands=[befehl])),
                     ("devtools", "Input.dispatchKeyEvent", dict(schluessel, type="keyUp"))])
        # Moved to a monitor of another DPI: the window takes the rectangle the system
        # suggests, and the web view the new inner size.
        wechsel = programm.abfrage("dpi_wechsel", "dpi_wechsel", dpi=144, links=50, oben=40,
                                   breite=2176, hoehe=1418)
        pruefen("DPI-Wechsel: vorgeschlagenes Rechteck", wechsel["aussen"], [50, 40, 2176, 1418])
        groesse = programm.abfrage("groesse", "groesse")
        pruefen("DPI-Wechsel: Web-Ansicht folgt",
                [programm.ereignisse("bounds")[-1][k] for k in ("breite", "hoehe")],
                groesse["innen"])

        faelle = [
            ("https aus einem Klick", "https://example.org/seite?x=1", True,
             ["https://example.org/seite?x=1"]),
            ("about:blank öffnet nichts", "about:blank", True, []),
            ("mailto", "mailto:info@example.org", True, ["mailto:info@example.org"]),
            # The engine grants a click's activation to one request only; the rest of a
            # window.open loop comes without one and reaches nobody.
            ("ohne Nutzeraktion", "https://example.org/schleife", False, []),
        ]
        bisher = []
        for name, adresse, nutzer, erwartet in faelle:
            antwort = programm.abfrage("neues_fenster", "neues_fenster", adresse=adresse,
                                       nutzer=nutzer)
            pruefen(f"{name}: kein Fenster", (antwort["handled"], antwort["neues_fenster"]),
                    (True, False))
            bisher += erwartet
            if erwartet:
                warten(lambda: len(programm.geoeffnet()) >= len(bisher), 20, "Öffner")
            time.sleep(1.0)  # a second opening would have arrived by now
            pruefen(f"{name}: Öffner", programm.geoeffnet(), bisher)

        # The engine has the focus on a real system: its key event reaches the accelerators.
        programm.befehl("taste", taste=ord("Q"), strg=True)
        pruefen("Strg+Q aus der Engine genommen", programm.warten_auf("taste")["handled"], True)
        programm.beendet("Ende nach Strg+Q")
    finally:
        aufraeumen(programm)

    hoch = Programm("fenster-144", dpi=144).starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        hoch.navigation()
        pruefen("Fenster bei 144 dpi", masse(hoch),
                {"titel": "Orvane", "sichtbar": True, "symbol": True, "dpi": 144, "innen": [2160, 1350],
                 "minimum innen": [1440, 960], "web view": [2160, 1350]})
        fenster = hoch.fenster("Orvane")[0]
        # Alt+F typed into the window: the system opens the menu by its marked letter.
        hoch.tasten(fenster, "alt+f")
        warten(lambda: hoch.abfrage("menue_offen", "menue_offen")["offen"], 10, "Menü offen")
        pruefen("Alt+F im Fenster öffnet ein Menü",
                hoch.abfrage("menue_offen", "menue_offen", schliessen=True)["offen"], True)
        warten(lambda: not hoch.abfrage("menue_offen", "menue_offen")["offen"], 10, "Menü zu")
        hoch.tasten(fenster, "ctrl+w")
        hoch.beendet("Ende nach Strg+W im Fenster")
    finally:
        aufraeumen(hoch)
    ende()


if __name__ == "__main__":
    main()
