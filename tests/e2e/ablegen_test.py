"""A file dragged from another program onto the main window, with the real pointer: a part
of the page that takes drops gets it under HTML drag and drop; where the page takes none,
the engine would go to the file's file: address and replace the web app. It stays."""

import os
import subprocess
import time

from umgebung import ende, pruefen, testlauf, warten

# The upper half takes no drops; the lower half takes them and records each drop: where it
# landed and whether it carried the file's address.
ABLAGE = """<!doctype html><meta charset=utf-8><title>Ablage</title>
<style>body{margin:0} div{height:400px}</style>
<div id=nichts>nimmt nichts</div><div id=ablage>nimmt Dateien</div>
<script>
window.abgelegt = [];
window.marke = "unverändert";
const ablage = document.getElementById("ablage");
ablage.addEventListener("dragover", (e) => e.preventDefault());
ablage.addEventListener("drop", (e) => {
  e.preventDefault();
  abgelegt.push([e.target.id, e.dataTransfer.types.includes("text/uri-list")]);
});
</script>"""


def ziehen(programm, von, nach_x, nach_y):
    """Drags with the real pointer from the drag source to a point of the web view."""
    ursprung = programm.befehl("ursprung")
    ziel = (ursprung["x"] + nach_x, ursprung["y"] + nach_y)
    befehle = ["mousemove", str(von["x"]), str(von["y"]), "mousedown", "1"]
    # GTK starts a drag after a few pixels of motion; the target sees it only while the
    # pointer moves over it.
    for schritt in range(1, 21):
        x = von["x"] + (ziel[0] - von["x"]) * schritt // 20
        y = von["y"] + (ziel[1] - von["y"]) * schritt // 20
        befehle += ["mousemove", str(x), str(y), "sleep", "0.05"]
    befehle += ["mousemove", str(ziel[0] + 2), str(ziel[1] + 2), "sleep", "0.3", "mouseup", "1"]
    subprocess.run(["xdotool"] + befehle, check=True, env=dict(os.environ))


def main():
    with testlauf({"/ablage": ABLAGE}, "ablegen") as (server, programm):
        datei = os.path.join(programm.home, "bericht.txt")
        with open(datei, "w") as f:
            f.write("Bericht\n")
        programm.starten(["--adresse", "http://127.0.0.1:8100/ablage"])
        programm.warten_auf_seite("/ablage")
        quelle = programm.befehl("ziehquelle", "file://" + datei)

        ziehen(programm, quelle, 200, 600)
        pruefen("HTML-Drag-and-Drop: die Seite bekommt die Datei",
                warten(lambda: programm.js("return abgelegt;"), 10, "Ablage"), [["ablage", True]])

        ziehen(programm, quelle, 200, 100)
        time.sleep(2)  # the engine would be at the file by now
        pruefen("Datei neben der Ablage: die Seite bleibt",
                programm.js("return [location.href, window.marke, window.abgelegt];"),
                ["http://127.0.0.1:8100/ablage", "unverändert", [["ablage", True]]])
        pruefen("nur ein Fenster", len(programm.befehl("fenster")), 1)
        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Exit 0", status, 0)
    ende()


if __name__ == "__main__":
    main()
