"""A file dropped onto a page of the Windows program in real Chromium, where the page takes
drops: the page gets the file through HTML drag and drop, as the shell leaves drops to
the engine. (Headless Chromium starts no navigation for a file dropped where the page
takes none, so the program's cancel of that navigation is not shown here.)"""

import os

from umgebung_chromium import testlauf
from umgebung_win32 import ende, pruefen, warten

NIMMT = """<!doctype html><meta charset=utf-8><title>Nimmt</title>
<style>body{margin:0} #ziel{width:400px;height:300px}</style><div id=ziel></div><script>
const ziel = document.getElementById("ziel");
ziel.addEventListener("dragover", (e) => e.preventDefault());
ziel.addEventListener("drop", (e) => { e.preventDefault();
  window.abgelegt = [...e.dataTransfer.files].map((f) => f.name); });
</script>"""


def main():
    with testlauf("chromium-ablegen", {"/nimmt": NIMMT}) as (server, abbildung, programm):
        datei = os.path.join(programm.wurzel, "bericht.txt")
        with open(datei, "w") as f:
            f.write("Bericht")
        programm.starten(["--adresse", "http://127.0.0.1:8100/nimmt"])
        abbildung.warten_auf_seite("/nimmt")
        abbildung.ablegen(100, 100, [datei])
        pruefen("die Seite nimmt die Datei", warten(
            lambda: abbildung.js("return window.abgelegt;"), 10, "Ablage"), ["bericht.txt"])
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
