"""The folder dialog for real: the menu label on a first run, a choice from the menu entry
and from the page's exportordner_waehlen (two dialogs at once, one cancelled), the file
that remembers the choice, and exit 101 when the program cannot start (no display, or no
bridge extension beside it)."""

import json
import os
import shutil
import subprocess
import tempfile

from umgebung import PROGRAMM, ende, pruefen, testlauf, warten

SEITE = "<!doctype html><meta charset=utf-8><title>Dialog</title><body>"


def record(name, pfad):
    return json.dumps({"name": name, "pfad": pfad}, separators=(",", ":"))


def main():
    with testlauf({"/seite": SEITE}, "dialog", "ohne-anzeige") as (
            server, programm, ohne_anzeige):
        kunden = os.path.join(programm.home, "Export", "Kunden")
        projekte = os.path.join(programm.home, "Export", "Projekte")
        os.makedirs(kunden)
        os.makedirs(projekte)

        programm.starten(["--adresse", "http://localhost:8100/seite"])
        programm.warten_auf_seite("/seite")
        pruefen("Menü beim ersten Start", programm.befehl("menue"), [
            "File", "File/Export-Ordner: Downloads …", "File/-", "File/Fenster schließen",
            "File/Beenden", "Edit", "Edit/Rückgängig", "Edit/Wiederholen", "Edit/-",
            "Edit/Ausschneiden", "Edit/Kopieren", "Edit/Einfügen", "Edit/Alles auswählen",
            "Window", "Window/Minimieren", "Window/Maximieren", "Help", "Help/Über Orvane …"])

        # From the menu entry: the dialog opens in the current folder; a choice is applied.
        programm.befehl("aktivieren", "File/Export-Ordner")
        # The chooser loads its start folder asynchronously.
        offen = warten(lambda: [d for d in programm.befehl("dialoge") if d["ordner"]], 20,
                       "Dialog")
        # Transient for the main window (above it, with it), yet not modal.
        pruefen("Dialog: Titel, Startordner, neue Ordner, zum Hauptfenster, nicht modal", offen,
                [{"titel": "Export-Ordner wählen", "ordner": programm.downloads,
                  "neue_ordner": True, "zum_fenster": True, "modal": False}])
        # Chosen with the keyboard, as a user would: location entry, path, Enter.
        fenster = subprocess.run(["xdotool", "search", "--name", "^Export-Ordner wählen$"],
                                 check=True, capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", fenster], check=True)
        subprocess.run(["xdotool", "key", "--window", fenster, "ctrl+l"], check=True)
        subprocess.run(["xdotool", "type", "--window", fenster, kunden + "/"], check=True)
        subprocess.run(["xdotool", "key", "--window", fenster, "Return"], check=True)
        warten(lambda: "File/Export-Ordner: Kunden …" in programm.befehl("menue"), 20,
               "Beschriftung")
        with open(programm.ordnerdatei()) as f:
            pruefen("export-ordner.txt nach der Wahl", f.read().strip(), kunden)

        # From the page: two calls at once give two dialogs; each answers for itself.
        programm.js('window.erste = AppHuelle.aufrufen("exportordner_waehlen")'
                    '.then(JSON.stringify); window.zweite = AppHuelle.aufrufen('
                    '"exportordner_waehlen").then(JSON.stringify);')
        warten(lambda: len([d for d in programm.befehl("dialoge") if d["ordner"]]) == 2, 20,
               "zwei Dialoge")
        pruefen("zweiter Dialog im gewählten Ordner",
                {d["ordner"] for d in programm.befehl("dialoge")}, {kunden})
        programm.befehl("abbrechen")
        warten(lambda: len(programm.befehl("dialoge")) == 1, 20, "ein Dialog")
        programm.befehl("waehlen", projekte)
        antworten = sorted([programm.js("return await erste;"),
                            programm.js("return await zweite;")])
        pruefen("Antworten: abgebrochen und gewählt", antworten,
                sorted([record("Kunden", kunden), record("Projekte", projekte)]))
        pruefen("Beschriftung nach der Wahl der Seite", programm.befehl("menue")[1],
                "File/Export-Ordner: Projekte …")

        # Mended fault: a call made while the document is being unloaded, from its pagehide
        # and unload handlers, opens no dialog; the page that is going gets no answer.
        programm.js('for (const art of ["pagehide", "unload"]) addEventListener(art, () => '
                    'AppHuelle.aufrufen("exportordner_waehlen")); location = "/seite?weiter";')
        programm.warten_auf_seite("/seite?weiter")
        programm.js('window.danach = AppHuelle.aufrufen("exportordner_waehlen")'
                    '.then(JSON.stringify);')
        warten(lambda: programm.befehl("dialoge"), 20, "Dialog des neuen Dokuments")
        pruefen("beim Entladen kein Dialog, danach einer", len(programm.befehl("dialoge")), 1)
        programm.befehl("abbrechen")
        pruefen("die Antwort des neuen Dokuments", programm.js("return await danach;"),
                record("Projekte", projekte))

        # Mended fault: a page that calls a thousand times at once gets a few dialogs; every
        # further call is refused at once with a text that says why, none left waiting.
        ergebnis = programm.js(
            'const alle = []; for (let i = 0; i < 1000; i++) alle.push(AppHuelle.aufrufen('
            '"exportordner_waehlen").then(() => "gewaehlt", (e) => String(e)));'
            'window.tausend = alle; const abgelehnt = []; alle.slice(4).forEach((p) => '
            'p.then((t) => abgelehnt.push(t))); await new Promise((r) => setTimeout(r, 2000));'
            'return [abgelehnt.length, [...new Set(abgelehnt)]];')
        pruefen("tausend Aufrufe: 996 sofort abgelehnt, mit Grund", ergebnis,
                [996, ["Es sind schon zu viele Ordner-Dialoge offen; bitte zuerst einen "
                       "schließen."]])
        warten(lambda: len(programm.befehl("dialoge")) == 4, 20, "vier Dialoge")
        pruefen("tausend Aufrufe: vier Dialoge", len(programm.befehl("dialoge")), 4)
        for _ in range(4):
            programm.befehl("abbrechen")
        warten(lambda: not programm.befehl("dialoge"), 20, "Dialoge zu")

        programm.befehl("aktivieren", "File/Beenden")
        status, _ = programm.ende()
        pruefen("Exit 0 über Beenden", status, 0)

        # No display to open: start-up fails with its report and status 101.
        ohne_anzeige.starten([], anzeige=":4711", steuerung=False)
        status, meldungen = ohne_anzeige.ende()
        pruefen("Exit 101 ohne Anzeige", status, 101)
        pruefen("Bericht auf stderr", "App-Hülle konnte nicht starten" in meldungen, True)

        # The program without the bridge's extension beside it: no window whose every call
        # would fail, but a failed start.
        with tempfile.TemporaryDirectory() as ordner:
            kopie = os.path.join(ordner, os.path.basename(PROGRAMM))
            shutil.copy(PROGRAMM, kopie)
            lauf = subprocess.run([kopie], env=ohne_anzeige.umgebung(os.environ["DISPLAY"]),
                                  capture_output=True, text=True, timeout=60)
        pruefen("Exit 101 ohne Erweiterung", lauf.returncode, 101)
        pruefen("Bericht nennt die Erweiterung", "Erweiterung der Brücke fehlt" in lauf.stderr,
                True)
    ende()


if __name__ == "__main__":
    main()
