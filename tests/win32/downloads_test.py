"""Downloads through the engine's DownloadStarting: the destination the download hook
gives (the temporary ".laeuft" name in the export folder) is the one the engine writes to,
the engine's download UI stays hidden, and the end of the download (completed or
interrupted) reaches the hook once, which moves the file onto its final name or removes it."""

import os

from umgebung_win32 import NUTZER, Programm, aufraeumen, ende, pruefen, warten, windows_pfad


def dateien(ordner):
    return sorted(os.listdir(ordner))


def main():
    programm = Programm("downloads")
    export = os.path.join(programm.wurzel, "export")
    os.makedirs(export)
    with open(os.path.join(export, "alt.txt"), "w") as f:
        f.write("alt")
    programm.ordner_merken(export)
    programm.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        vorschlag = f"C:\\users\\{NUTZER}\\Downloads\\"
        faelle = [
            # (case, file name, completed?, files afterwards, content of the final file)
            ("fertig", "bericht.pdf", True, ["alt.txt", "bericht.pdf"], "eins"),
            ("abgebrochen", "kaputt.zip", False, ["alt.txt", "bericht.pdf"], None),
            ("ersetzt eine ältere Datei", "alt.txt", True, ["alt.txt", "bericht.pdf"], "drei"),
        ]
        for nummer, (name, datei, fertig, danach, inhalt) in enumerate(faelle):
            inhalt_neu = ["eins", "zwei", "drei"][nummer]
            start = programm.abfrage("download", "download", nr=nummer,
                                     adresse=f"http://127.0.0.1:8100/{datei}",
                                     pfad=vorschlag + datei, inhalt=inhalt_neu)
            temporaer = f".{datei}.{nummer}.laeuft"
            pruefen(f"{name}: Ziel der Engine", start["pfad"],
                    windows_pfad(export) + "\\" + temporaer)
            pruefen(f"{name}: ohne Download-Anzeige, Ende abonniert",
                    (start["handled"], start["abgebrochen"], start["abonniert"]), (True, False, 1))
            pruefen(f"{name}: während des Downloads", temporaer in dateien(export), True)
            programm.abfrage("download_ende", "download_ende", nr=nummer, erfolg=fertig)
            warten(lambda: temporaer not in dateien(export), 10, "temporäre Datei weg")
            pruefen(f"{name}: danach", dateien(export), danach)
            if inhalt:
                with open(os.path.join(export, datei)) as f:
                    pruefen(f"{name}: Inhalt", f.read(), inhalt)
        pruefen("Ende nur einmal gemeldet, danach abgemeldet",
                [e["abonniert"] for e in programm.ereignisse("download_ende")], [0, 0, 0])
        pruefen("nichts in den Downloads", os.listdir(programm.downloads), [])

        # A file that cannot be replaced: the message line is in the standard error file
        # while the program still runs, not only at its exit.
        os.makedirs(os.path.join(export, "block.txt", "innen"))
        programm.abfrage("download", "download", nr=3, adresse="http://127.0.0.1:8100/block.txt",
                         pfad=vorschlag + "block.txt", inhalt="vier")
        programm.abfrage("download_ende", "download_ende", nr=3, erfolg=True)

        def zeile():
            with open(programm.fehlerdatei, "rb") as f:
                return [z for z in f.read().decode("utf-8", "replace").splitlines()
                        if "block.txt nicht ersetzt" in z] or None
        warten(zeile, 10, "Meldungszeile während des Laufs")
        pruefen("Meldung während des Laufs, Programm läuft noch", programm.prozess.poll(), None)
        pruefen("daneben abgelegt", "block (2).txt" in dateien(export), True)

        zwei_instanzen(export, vorschlag)

        programm.schliessen()
    finally:
        aufraeumen(programm)
    ende()


def zwei_instanzen(export, vorschlag):
    """Two more instances downloading into the same folder, both numbering from 0: the
    temporary names never clash, a leftover of a crashed run is skipped and left alone, and
    one that breaks off removes only its own file."""
    a, b = Programm("downloads-a"), Programm("downloads-b")
    for p in (a, b):
        p.ordner_merken(export)
        p.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        for p in (a, b):
            p.navigation()
        rest = os.path.join(export, ".zwei.pdf.0.laeuft")
        with open(rest, "w") as f:
            f.write("Rest")
        # (first, second, order of the ends, does the first complete?, content at the end)
        faelle = [("a", "b", "ab", True, "b"), ("a", "b", "ba", True, "a"),
                  ("b", "a", "ba", True, "a"), ("a", "b", "ab", False, "b")]
        nr = {"a": 0, "b": 0}
        for erster, zweiter, folge, fertig, soll in faelle:
            prog = {"a": a, "b": b}
            ziele = {}
            for wer in (erster, zweiter):
                nr[wer] += 1
                start = prog[wer].abfrage("download", "download", nr=nr[wer],
                                          adresse="http://127.0.0.1:8100/zwei.pdf",
                                          pfad=vorschlag + "zwei.pdf", inhalt=f"von {wer}")
                ziele[wer] = start["pfad"]
            fall = f"{erster} vor {zweiter}, Ende {folge[0]} vor {folge[1]}"
            if not fertig:
                fall += f", {erster} bricht ab"
            pruefen(f"{fall}: verschiedene temporäre Namen", ziele["a"] != ziele["b"], True)
            pruefen(f"{fall}: der Rest nicht vergeben",
                    windows_pfad(rest) in ziele.values(), False)
            for wer in folge:
                erfolg = fertig or wer != erster
                prog[wer].abfrage("download_ende", "download_ende", nr=nr[wer], erfolg=erfolg)
            warten(lambda: [n for n in dateien(export) if n.startswith(".")] == [".zwei.pdf.0.laeuft"],
                   10, "nur der Rest bleibt")
            with open(os.path.join(export, "zwei.pdf")) as f:
                pruefen(f"{fall}: Inhalt", f.read(), f"von {soll}")
            with open(rest) as f:
                pruefen(f"{fall}: der Rest unberührt", f.read(), "Rest")
        os.unlink(rest)
        for p in (a, b):
            p.schliessen("weitere Instanz: Ende nach dem Schließen")
    finally:
        aufraeumen(a, b)


if __name__ == "__main__":
    main()
