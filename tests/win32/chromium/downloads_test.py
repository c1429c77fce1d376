"""Downloads of the Windows program in real Chromium, into the export folder: the file
under the program's temporary name until the engine is done, then under its final name;
names from the address, from Content-Disposition (RFC 6266 filename*) and from <a
download>, a blob: download, a second download of a name replacing the first, an older
file that is read-only (the new one beside it), two downloads of one name at once (each
under a temporary name of its own, the later end taking the name, each one's progress its
own), a transfer the server breaks off; the bytes checked by SHA-256; the page stays."""

import hashlib
import os

from umgebung_chromium import testlauf
from umgebung_win32 import ende, pruefen, warten, windows_pfad

SEITE = """<!doctype html><meta charset=utf-8><title>Downloads</title>
<a id=datei href="/datei/bericht.pdf">Datei</a>
<a id=benannt href="/stern">Stern</a>
<a id=attribut href="/datei/roh.bin" download="umbenannt.txt">Attribut</a>
<a id=blob download="aus-blob.txt">Blob</a>
<a id=nochmal href="/benannt/bericht.pdf">Noch einmal</a>
<a id=gesperrt href="/datei/gesperrt.pdf">Schreibgeschützt</a>
<a id=doppelt_a href="/langsam/a/doppelt.bin">Doppelt A</a>
<a id=doppelt_b href="/langsam/b/doppelt.bin">Doppelt B</a>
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


def doppelt(server, abbildung, programm, export):
    """Two downloads of one name from the web app at once, the server holding both: each
    has a temporary name of its own while it runs, the one that ends first takes the name
    and the later one replaces it (the web app's own exports replace); the progress the
    engine reports is each one's own."""
    nummern = {}
    # From here on the taskbar shows this pair alone: the downloads before have ended.
    warten(lambda: programm.ereignisse("taskleiste")[-1].get("zustand") == KEINER, 20,
           "Taskleiste leer vorher")
    ab = len(programm.ereignisse("taskleiste"))
    for kennung in ("a", "b"):
        abbildung.js(f'document.getElementById("doppelt_{kennung}").click();')
        beginn = warten(lambda: [e for e in abbildung.ereignisse("download")
                                 if e["adresse"].endswith(f"/langsam/{kennung}/doppelt.bin")],
                        20, f"Download {kennung}")[0]
        nummern[kennung] = beginn["nr"]
        warten(lambda: [e for e in abbildung.ereignisse("download_bytes")
                        if e["nr"] == beginn["nr"] and e["empfangen"] == 100000], 20,
               f"erste Hälfte von {kennung}")
    ziele = {k: programm.warten_auf("download", lambda e, nr=nr: e["nr"] == nr)["pfad"]
             for k, nr in nummern.items()}
    temporaer = {k: os.path.basename(abbildung.linux_pfad(p)) for k, p in ziele.items()}
    pruefen("zugleich: zwei temporäre Namen",
            all(n.startswith(".doppelt.bin.") and n.endswith(".laeuft")
                for n in temporaer.values()) and temporaer["a"] != temporaer["b"], True)
    pruefen("zugleich: beide laufen unter ihrem temporären Namen, noch kein doppelt.bin",
            sorted(n for n in os.listdir(export) if "doppelt" in n), sorted(temporaer.values()))

    def bytes_von(kennung):
        return [(e["empfangen"], e["gesamt"]) for e in abbildung.ereignisse("download_bytes")
                if e["nr"] == nummern[kennung]]

    def taskleiste():
        return [(e["aufruf"], e.get("zustand", e.get("wert"))) for e in
                programm.ereignisse("taskleiste")[ab:] if e["aufruf"] in (ZUSTAND, WERT)]
    pruefen("zugleich: je 200000 Bytes gemeldet",
            {g for k in nummern for _, g in bytes_von(k)}, {200000})
    warten(lambda: taskleiste()[-2:] == [(ZUSTAND, NORMAL), (WERT, 50)], 20, "Taskleiste 50 %")

    pfad = os.path.join(export, "doppelt.bin")
    server.freigeben("b")
    warten(lambda: [e for e in abbildung.ereignisse("download_ende")
                    if e["nr"] == nummern["b"]], 20, "b fertig")
    warten(lambda: os.path.exists(pfad) and lesen(pfad) == LANGSAM, 20, "doppelt.bin von b")
    pruefen("der zuerst fertige nimmt den Namen, der andere läuft weiter",
            sorted(n for n in os.listdir(export) if "doppelt" in n),
            sorted(["doppelt.bin", temporaer["a"]]))
    pruefen("a bleibt bei seiner Hälfte", max(e for e, _ in bytes_von("a")), 100000)
    # The indicator is a's own half again: b's bytes counted to a would show it whole.
    programm.warten_auf("download_ende", lambda e: e["nr"] == nummern["b"])
    try:
        warten(lambda: taskleiste()[-2:] == [(ZUSTAND, NORMAL), (WERT, 50)], 10,
               "Taskleiste nach b")
    except TimeoutError:
        pass
    pruefen("nach dem Ende von b zeigt die Taskleiste die Hälfte von a", taskleiste()[-2:],
            [(ZUSTAND, NORMAL), (WERT, 50)])
    pruefen("vor dem Ende von a nie voll", (WERT, 100) in taskleiste(), False)

    vorher = os.stat(pfad).st_ino
    server.freigeben("a")
    warten(lambda: [e for e in abbildung.ereignisse("download_ende")
                    if e["nr"] == nummern["a"]], 20, "a fertig")
    warten(lambda: os.stat(pfad).st_ino != vorher and
           not any(n.startswith(".doppelt") for n in os.listdir(export)), 20, "a abgelegt")
    pruefen("der später fertige ersetzt den früheren, nichts daneben",
            sorted(n for n in os.listdir(export) if "doppelt" in n), ["doppelt.bin"])
    pruefen("zugleich: SHA-256", sha(lesen(pfad)), sha(LANGSAM))
    pruefen("beide erfolgreich gemeldet",
            [e["erfolg"] for e in abbildung.ereignisse("download_ende")
             if e["nr"] in nummern.values()], [True, True])
    warten(lambda: taskleiste()[-1:] == [(ZUSTAND, KEINER)], 20, "Taskleiste leer")


def main():
    seiten = {"/seite": SEITE, "/stern": STERN}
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
        doppelt(server, abbildung, programm, export)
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
