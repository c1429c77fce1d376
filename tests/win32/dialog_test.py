"""The folder dialog for real (Wine's IFileOpenDialog): opened from the menu by keyboard
and chosen by typing a path, after which the menu label and the remembered folder follow;
opened by the page's exportordner_waehlen and cancelled, after which the page gets the
folder in force."""

import json
import os

from umgebung_win32 import Programm, ende, pruefen, warten, windows_pfad

TITEL = "Export-Ordner wählen"


def main():
    programm = Programm("dialog")
    kunden = os.path.join(programm.wurzel, "Export", "Kunden")
    os.makedirs(kunden)
    programm.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        pruefen("Beschriftung beim ersten Start", programm.menue()[1],
                "File/Export-Ordner: Downloads …")

        # The menu by keyboard: F10 to the menu bar, Down opens "File" on its first entry.
        hauptfenster = programm.fenster("Orvane")[0]
        programm.tasten(hauptfenster, "F10", "Down", "Return")
        dialog = programm.fenster(TITEL)[0]
        programm.tippen(dialog, windows_pfad(kunden))
        programm.tasten(dialog, "Return")
        warten(lambda: programm.menue()[1] == "File/Export-Ordner: Kunden …", 20, "Beschriftung")
        pruefen("Beschriftung nach der Wahl", programm.menue()[1], "File/Export-Ordner: Kunden …")
        with open(programm.ordnerdatei()) as f:
            pruefen("export-ordner.txt nach der Wahl", f.read().strip(), windows_pfad(kunden))

        # The page's call waits for its dialog; a cancel answers with the folder in force.
        programm.befehl("nachricht", quelle="http://127.0.0.1:8100/", json=json.dumps(
            {"call": "w:1", "command": '"exportordner_waehlen"', "arguments": "{}"}))
        dialog = programm.fenster(TITEL)[0]
        pruefen("noch keine Antwort, solange der Dialog offen ist",
                [e for e in programm.ereignisse("antwort") if e["json"]["call"] == "w:1"], [])
        programm.tasten(dialog, "Escape")
        antwort = programm.warten_auf("antwort", lambda e: e["json"]["call"] == "w:1")
        pruefen("Antwort nach dem Abbrechen", (antwort["json"]["ok"], antwort["json"]["value"]),
                (True, {"name": "Kunden", "pfad": windows_pfad(kunden)}))

        programm.tasten(hauptfenster, "ctrl+q")
        status, _ = programm.ende()
        pruefen("Ende nach Strg+Q im Fenster", status, 0)
    finally:
        if programm.prozess and programm.prozess.poll() is None:
            programm.prozess.kill()
    ende()


if __name__ == "__main__":
    main()
