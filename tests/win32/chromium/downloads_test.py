"""Downloads of the Windows program in real Chromium, into the export folder: the file
under the program's temporary name until the engine is done, then under its final name;
names from the address, from Content-Disposition (RFC 6266 filename*) and from <a
download>, a blob: download, a second download of a name replacing the first, an older
file that is read-only (the new one beside it), two downloads of one name at once (each
under a temporary name of its own, each one's progress its own; the web app's later one
replacing the first, a frame of another origin's going beside it), a transfer the server
breaks off; the bytes checked by SHA-256; the page stays."""

import hashlib
import os

from umgebung_chromium import e2e, testlauf
from umgebung_win32 import ende, pruefen, warten, windows_pfad

ziel = e2e("downloadziel_test")

SEITE = """<!doctype html><meta charset=utf-8><title>Downloads</title>
<a id=datei href="/datei/bericht.pdf">Datei</a>
<a id=benannt href="/stern">Stern</a>
<a id=attribut href="/datei/roh.bin" download="umbenannt.txt">Attribut</a>
<a id=blob download="aus-blob.txt">Blob</a>
<a id=nochmal href="/benannt/bericht.pdf">Noch einmal</a>
<a id=gesperrt href="/datei/gesperrt.pdf">Schreibgeschützt</a>
<a id=a href="/langsam/a/doppelt.bin">Doppelt A</a>
<a id=b href="/langsam/b/doppelt.bin">Doppelt B</a>
<iframe src="http://127.0.0.1:8101/rahmen"></iframe>
<a id=abbruch href="/abbruch/kaputt.zip">Abbruch</a>
<script>
document.getElementById("blob").href = URL.createObjectURL(new Blob(["Inhalt aus blob"]));
</script>"""

STERN = ("Stern", [("Content-Disposition",
                    "attachment; filename=\"fallback.csv\"; filename*=UTF-8''%C3%9Cbersicht%20%E2%82%AC.csv")])


# What the server's slow download sends once it is let go.
LANGSAM = b"x" * 100000 + b"y" * 100000
ZUSTAND, WERT = "SetProgressState", "SetProgressValue"
KEINER, NORMAL = 0, 2


def sha(daten):
    return hashlib.sha256(daten).hexdigest()


def lesen(pfad):
    with open(pfad, "rb") as f:
        return f.read()


def schreibgeschuetzt(programm, export):
    """An older file of the name that the user made read-only, as Windows' own tools do
    (SetFileAttributesW with FILE_ATTRIBUTE_READONLY; Wine stores that as a file without
    any write permission): the program puts the new one beside it and says so."""
    alt = os.path.join(export, "gesperrt.pdf")
    with open(alt, "wb") as f:
        f.write(b"alt")
    programm.wine(["cmd", "/c", "attrib", "+r", windows_pfad(alt)])
    pruefen("schreibgeschützt: für Wine ohne Schreibrecht", os.stat(alt).st_mode & 0o222, 0)
    return alt


def zugleich(server, abbildung, programm, export, name, laden, kennungen, ersetzt):
    """Two downloads of one name at once, the server holding both: each has a temporary
    name of its own while it runs, the one that ends first takes the name; the later one
    replaces it where the web app downloads (its own exports replace), else goes beside
    it. The progress the engine reports is each one's own."""
    erster, zweiter = kennungen
    stamm, endung = os.path.splitext(name)
    # From here on the taskbar shows this pair alone: the downloads before have ended.
    warten(lambda: programm.ereignisse("taskleiste")[-1].get("zustand") == KEINER, 20,
           "Taskleiste leer vorher")
    ab = len(programm.ereignisse("taskleiste"))
    nummern = {}
    for kennung in kennungen:
        laden(f"/langsam/{kennung}/{name}")
        beginn = warten(lambda: [e for e in abbildung.ereignisse("download")
                                 if e["adresse"].endswith(f"/langsam/{kennung}/{name}")],
                        20, f"Download {kennung}")[0]
        nummern[kennung] = beginn["nr"]
        warten(lambda: [e for e in abbildung.ereignisse("download_bytes")
                        if e["nr"] == beginn["nr"] and e["empfangen"] == 100000], 20,
               f"erste Hälfte von {kennung}")
    ziele = {k: programm.warten_auf("download", lambda e, nr=nr: e["nr"] == nr)["pfad"]
             for k, nr in nummern.items()}
    temporaer = {k: os.path.basename(abbildung.linux_pfad(p)) for k, p in ziele.items()}

    def namen():
        return sorted(n for n in os.listdir(export) if stamm in n)
    pruefen(f"{name} zugleich: zwei temporäre Namen",
            all(n.startswith(f".{name}.") and n.endswith(".laeuft")
                for n in temporaer.values()) and temporaer[erster] != temporaer[zweiter], True)
    pruefen(f"{name} zugleich: beide laufen unter ihrem temporären Namen", namen(),
            sorted(temporaer.values()))

    def bytes_von(kennung):
        return [(e["empfangen"], e["gesamt"]) for e in abbildung.ereignisse("download_bytes")
                if e["nr"] == nummern[kennung]]

    def taskleiste():
        return [(e["aufruf"], e.get("zustand", e.get("wert"))) for e in
                programm.ereignisse("taskleiste")[ab:] if e["aufruf"] in (ZUSTAND, WERT)]
    pruefen(f"{name} zugleich: je 200000 Bytes gemeldet",
            {g for k in nummern for _, g in bytes_von(k)}, {200000})

    pfad = os.path.join(export, name)
    server.freigeben(zweiter)
    warten(lambda: [e for e in abbildung.ereignisse("download_ende")
                    if e["nr"] == nummern[zweiter]], 20, f"{zweiter} fertig")
    warten(lambda: os.path.exists(pfad) and lesen(pfad) == LANGSAM, 20, f"{name} da")
    pruefen(f"{name}: der zuerst fertige nimmt den Namen, der andere läuft weiter", namen(),
            sorted([name, temporaer[erster]]))
    pruefen(f"{name}: der andere bleibt bei seiner Hälfte",
            max(e for e, _ in bytes_von(erster)), 100000)
    # The indicator is the other's own half again: the bytes of the one that ended counted
    # to the other would show it whole.
    programm.warten_auf("download_ende", lambda e: e["nr"] == nummern[zweiter])
    try:
        warten(lambda: taskleiste()[-2:] == [(ZUSTAND, NORMAL), (WERT, 50)], 10,
               "Taskleiste danach")
    except TimeoutError:
        pass
    pruefen(f"{name}: die Taskleiste zeigt die Hälfte des anderen", taskleiste()[-2:],
            [(ZUSTAND, NORMAL), (WERT, 50)])
    pruefen(f"{name}: vor dem Ende beider nie voll", (WERT, 100) in taskleiste(), False)

    vorher = os.stat(pfad).st_ino
    server.freigeben(erster)
    warten(lambda: [e for e in abbildung.ereignisse("download_ende")
                    if e["nr"] == nummern[erster]], 20, f"{erster} fertig")
    daneben = os.path.join(export, f"{stamm} (2){endung}")
    if ersetzt:
        warten(lambda: os.stat(pfad).st_ino != vorher and
               not any(n.startswith(".") for n in namen()), 20, f"{erster} abgelegt")
        pruefen(f"{name}: der später fertige ersetzt den früheren, nichts daneben", namen(),
                [name])
    else:
        warten(lambda: os.path.exists(daneben) and not any(n.startswith(".") for n in namen()),
               20, f"{erster} abgelegt")
        pruefen(f"{name}: der später fertige daneben, der frühere bleibt",
                (namen(), os.stat(pfad).st_ino == vorher),
                (sorted([name, os.path.basename(daneben)]), True))
    for datei in (pfad, daneben) if not ersetzt else (pfad,):
        pruefen(f"{os.path.basename(datei)} zugleich: SHA-256", sha(lesen(datei)), sha(LANGSAM))
    pruefen(f"{name}: beide erfolgreich gemeldet",
            [e["erfolg"] for e in abbildung.ereignisse("download_ende")
             if e["nr"] in nummern.values()], [True, True])
    warten(lambda: taskleiste()[-1:] == [(ZUSTAND, KEINER)], 20, "Taskleiste leer")


def main():
    seiten = {"/seite": SEITE, "/stern": STERN, "/rahmen": ziel.RAHMEN}
    with testlauf("chromium-downloads", seiten) as (server, abbildung, programm):
        export = os.path.join(programm.wurzel, "export")
        os.makedirs(export)
        programm.ordner_merken(export)
        gesperrt = schreibgeschuetzt(programm, export)
        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        abbildung.warten_auf_seite("/seite")
        faelle = [
            ("Name aus der Adresse", "datei", "bericht.pdf", b"Inhalt von bericht.pdf"),
            ("filename* nach RFC 6266", "benannt", "\u00dcbersicht \u20ac.csv", b"Stern"),
            ("<a download>", "attribut", "umbenannt.txt", b"Inhalt von roh.bin"),
            ("blob:", "blob", "aus-blob.txt", b"Inhalt aus blob"),
            ("derselbe Name ersetzt die ältere Datei", "nochmal", "bericht.pdf", b"a;b\n1;2\n"),
            ("neben der schreibgeschützten Datei", "gesperrt", "gesperrt (2).pdf",
             b"Inhalt von gesperrt.pdf"),
        ]
        for name, kennung, datei, inhalt in faelle:
            abbildung.js(f'document.getElementById("{kennung}").click();')
            pfad = os.path.join(export, datei)
            try:
                warten(lambda: os.path.exists(pfad) and open(pfad, "rb").read() == inhalt, 20,
                       datei)
            except TimeoutError:
                pass
            pruefen(f"{name}: fertig unter dem Namen",
                    sorted(n for n in os.listdir(export) if not n.startswith(".")).count(datei),
                    1)
            if os.path.exists(pfad):
                with open(pfad, "rb") as f:
                    pruefen(f"{name}: SHA-256", sha(f.read()), sha(inhalt))
        pruefen("die schreibgeschützte Datei unberührt", (lesen(gesperrt),
                os.stat(gesperrt).st_mode & 0o222), (b"alt", 0))
        with open(programm.fehlerdatei, encoding="utf-8", errors="replace") as f:
            meldungen = [z for z in f.read().splitlines() if "gesperrt.pdf" in z]
        pruefen("eine Zeile sagt, warum daneben", [" nicht ersetzt (" in z and
                z.endswith(" \u2014 lege daneben ab.") for z in meldungen], [True])
        # The program's own page, and a frame of another origin, which Windows' event does
        # not tell apart from it: the download's own address does.
        zugleich(server, abbildung, programm, export, "doppelt.bin",
                 lambda pfad: abbildung.js(f'document.getElementById("{pfad.split("/")[2]}")'
                                           '.click();'), ("a", "b"), ersetzt=True)
        zugleich(server, abbildung, programm, export, "fremd.bin",
                 lambda pfad: ziel.vom_rahmen(abbildung, f"{{laden: '{pfad}'}}"), ("c", "d"),
                 ersetzt=False)
        # Broken off by the server after half the bytes: interrupted, nothing left behind.
        ende_vorher = len(abbildung.ereignisse("download_ende"))
        abbildung.js('document.getElementById("abbruch").click();')
        warten(lambda: server.anfrage("/abbruch/kaputt.zip"), 20, "Anfrage")
        warten(lambda: abbildung.ereignisse("download_bytes"), 20, "erste Bytes")
        server.freigeben("kaputt.zip")
        ende_abbruch = warten(lambda: abbildung.ereignisse("download_ende")[ende_vorher:], 30,
                              "Abbruch")[0]
        pruefen("abgebrochene Übertragung: unterbrochen gemeldet", ende_abbruch["erfolg"], False)
        pruefen("abgebrochene Übertragung: keine Datei", "kaputt.zip" in os.listdir(export), False)
        # The program removes its temporary name in the background.
        temporaer = lambda: [n for n in os.listdir(export) if n.startswith(".")]  # noqa: E731
        try:
            warten(lambda: not temporaer(), 10, "temporäre Dateien weg")
        except TimeoutError:
            pass
        pruefen("keine temporäre Datei bleibt", temporaer(), [])
        pruefen("die Seite bleibt", abbildung.js("return location.pathname;"), "/seite")
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
