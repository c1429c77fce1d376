"""The folder dialog's answer and a document that went meanwhile, in real Chromium: the
admitted page asks for exportordner_waehlen, the top goes to another admitted page while
Wine's dialog is open, and the answer (which would name the folder) reaches neither the
new document nor the engine; a call of the new document is answered as usual."""

import json
import os
import time

from umgebung_chromium import HIER, modul_laden, testlauf
from umgebung_win32 import NUTZER, ende, pruefen

dialog = modul_laden("win32_dialog", os.path.join(HIER, "..", "dialog_test.py"))

SEITE = """<!doctype html><meta charset=utf-8><title>Seite</title><script>
window.empfangen = [];
chrome.webview.addEventListener("message", (e) => window.empfangen.push(e.data));
</script>"""


def main():
    with testlauf("chromium-dialog", {"/a": SEITE, "/b": SEITE}) as (server, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/a"])
        abbildung.warten_auf_seite("/a")
        abbildung.js('AppHuelle.aufrufen("exportordner_waehlen"); return true;')
        fenster = programm.fenster(dialog.TITEL)[0]
        vorher = len(abbildung.antworten)
        abbildung.js('location = "/b";')
        abbildung.warten_auf_seite("/b")
        programm.tasten(fenster, "Escape")
        dialog.dialog_zu(programm)
        time.sleep(1.5)  # an answer would have been posted by now
        pruefen("die Antwort erreicht die Engine nicht", abbildung.antworten[vorher:], [])
        pruefen("das neue Dokument bekommt nichts", abbildung.js("return window.empfangen;"), [])
        ordner = json.dumps({"name": "Downloads", "pfad": f"C:\\users\\{NUTZER}\\Downloads"},
                            separators=(",", ":"))
        pruefen("das neue Dokument wird beantwortet", abbildung.js(
            "return JSON.stringify(await AppHuelle.aufrufen('exportordner_lesen'));"), ordner)
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
