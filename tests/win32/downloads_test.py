"""Downloads through the engine's DownloadStarting: the destination the download hook
gives (the temporary ".laeuft" name in the export folder) is the one the engine writes to,
the engine's download UI stays hidden, and the end of the download (completed or
interrupted) reaches the hook once, which moves the file onto its final name or removes it."""

import os

from umgebung_win32 import NUTZER, Programm, ende, pruefen, warten, windows_pfad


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
        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Ende nach dem Schließen", status, 0)
    finally:
        if programm.prozess and programm.prozess.poll() is None:
            programm.prozess.kill()
    ende()


if __name__ == "__main__":
    main()
