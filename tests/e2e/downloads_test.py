"""Real downloads of the engine, redirected into the remembered export folder: the
temporary name while one runs, the final name after, an older file replaced, one that
cannot be replaced put beside it with a message line, an over-long name shortened, an
aborted one leaving nothing; the remembered folder's menu label; and exit 0 while a
download still runs."""

import os

from umgebung import ende, pruefen, testlauf, warten

SEITE = "<!doctype html><meta charset=utf-8><title>Downloads</title><body>"


def laden(programm, pfad):
    if pfad.startswith("/benannt/"):  # the name comes from Content-Disposition alone
        programm.js(f"location.assign('{pfad}');")
        return
    programm.js("const a = document.createElement('a'); a.href = '" + pfad + "';"
                " a.download = ''; document.body.append(a); a.click();")


def main():
    with testlauf({"/seite": SEITE}, "downloads") as (server, programm):
        kunden = os.path.join(programm.home, "Export", "Kunden")
        os.makedirs(kunden)
        os.makedirs(os.path.dirname(programm.ordnerdatei()))
        with open(programm.ordnerdatei(), "w") as f:
            f.write(kunden)
        with open(os.path.join(kunden, "alt.txt"), "w") as f:
            f.write("alter Inhalt")
        # A directory of the final name cannot be replaced by a file.
        os.makedirs(os.path.join(kunden, "block.txt", "innen"))
        # Leftovers of a crashed run under the first download's temporary name and beside
        # the second's (numbering starts at 0 in every run): skipped, never touched, and
        # the download does not fail.
        reste = {".gross.bin.0.laeuft": "Rest", ".gross.bin.1.laeuft.wkdownload": "Rest 1"}
        for rest, inhalt in reste.items():
            with open(os.path.join(kunden, rest), "w") as f:
                f.write(inhalt)

        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        programm.warten_auf_seite("/seite")
        pruefen("Menüeintrag mit gemerktem Ordner", programm.befehl("menue")[:2],
                ["File", "File/Export-Ordner: Kunden …"])

        def dateien():
            return sorted(os.listdir(kunden))

        # Slow download: while it runs, only a temporary ".laeuft" name exists.
        laden(programm, "/langsam/gross.bin")
        laufend = warten(lambda: [n for n in dateien() if n.startswith(".gross.bin.")], 20,
                         "temporäre Datei")
        pruefen("temporärer Name während des Downloads",
                all(".laeuft" in n for n in laufend) and "gross.bin" not in dateien(), True)
        warten(lambda: ".gross.bin.2.laeuft.wkdownload" in dateien(), 20, "Engine schreibt")
        pruefen("Nummern der Reste übersprungen",
                [n for n in dateien() if n.startswith(".gross.bin.")],
                sorted(reste) + [".gross.bin.2.laeuft", ".gross.bin.2.laeuft.wkdownload"])
        server.freigeben("gross.bin")
        warten(lambda: "gross.bin" in dateien(), 20, "gross.bin")
        pruefen("endgültiger Name danach, nichts Temporäres außer den Resten",
                [n for n in dateien() if n.startswith(".")], sorted(reste))
        pruefen("Inhalt vollständig", os.path.getsize(os.path.join(kunden, "gross.bin")), 200000)
        for rest, inhalt in reste.items():
            with open(os.path.join(kunden, rest)) as f:
                pruefen(f"Rest {rest} unberührt", f.read(), inhalt)
            os.unlink(os.path.join(kunden, rest))

        # A name longer than the file system takes arrives shortened, its extension kept
        # (WebKitGTK already cuts what it suggests; the shell does not rely on that).
        for pfad, name in [("/datei/einfach.txt", "einfach.txt"),
                           ("/benannt/bericht.csv", "bericht.csv"),
                           ("/benannt/" + "L" * 300 + ".csv", "L" * 251 + ".csv"),
                           ("/datei/alt.txt", "alt.txt"),
                           ("/datei/block.txt", "block (2).txt")]:
            laden(programm, pfad)
            warten(lambda: name in dateien() and not any(n.startswith(".") for n in dateien()),
                   20, name)
            pruefen(f"Download {pfad} als {name}", name in dateien(), True)
        with open(os.path.join(kunden, "alt.txt")) as f:
            pruefen("ältere Datei ersetzt", f.read(), "Inhalt von alt.txt")
        pruefen("Verzeichnis block.txt unberührt",
                os.path.isdir(os.path.join(kunden, "block.txt", "innen")), True)

        # A download that breaks off leaves nothing behind.
        laden(programm, "/abbruch/weg.bin")
        warten(lambda: any(n.startswith(".weg.bin.") for n in dateien()), 20, "weg.bin läuft")
        server.freigeben("weg.bin")
        warten(lambda: not any("weg.bin" in n for n in dateien()), 20, "weg.bin entfernt")
        pruefen("abgebrochener Download hinterlässt nichts",
                [n for n in dateien() if "weg.bin" in n], [])

        # Closing while a download runs: exit 0 at once, nothing waited for.
        laden(programm, "/langsam/offen.bin")
        warten(lambda: any(n.startswith(".offen.bin.") for n in dateien()), 20, "offen.bin")
        programm.befehl("aktivieren", "File/Fenster schließen")
        status, meldungen = programm.ende()
        server.freigeben("offen.bin")
        pruefen("Exit 0 beim Schließen während eines Downloads", status, 0)
        zeilen = [z for z in meldungen.splitlines() if z.startswith("App-Hülle: ")]
        pruefen("eine Meldungszeile für block.txt",
                len([z for z in zeilen if "block.txt" in z]), 1)
    ende()


if __name__ == "__main__":
    main()
