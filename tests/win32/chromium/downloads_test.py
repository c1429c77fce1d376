"""Downloads of the Windows program in real Chromium, into the export folder: the file
under the program's temporary name until the engine is done, then under its final name;
names from the address, from Content-Disposition (RFC 6266 filename*) and from <a
download>, a blob: download, a second download of a name replacing the first, a transfer
the server breaks off; the bytes checked by SHA-256; the page stays."""

import hashlib
import os

from umgebung_chromium import testlauf
from umgebung_win32 import ende, pruefen, warten

SEITE = """<!doctype html><meta charset=utf-8><title>Downloads</title>
<a id=datei href="/datei/bericht.pdf">Datei</a>
<a id=benannt href="/stern">Stern</a>
<a id=attribut href="/datei/roh.bin" download="umbenannt.txt">Attribut</a>
<a id=blob download="aus-blob.txt">Blob</a>
<a id=nochmal href="/benannt/bericht.pdf">Noch einmal</a>
<a id=abbruch href="/abbruch/kaputt.zip">Abbruch</a>
<script>
document.getElementById("blob").href = URL.createObjectURL(new Blob(["Inhalt aus blob"]));
</script>"""

STERN = ("Stern", [("Content-Disposition",
                    "attachment; filename=\"fallback.csv\"; filename*=UTF-8''%C3%9Cbersicht%20%E2%82%AC.csv")])


def sha(daten):
    return hashlib.sha256(daten).hexdigest()


def main():
    seiten = {"/seite": SEITE, "/stern": STERN}
    with testlauf("chromium-downloads", seiten) as (server, abbildung, programm):
        export = os.path.join(programm.wurzel, "export")
        os.makedirs(export)
        programm.ordner_merken(export)
        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        abbildung.warten_auf_seite("/seite")
        faelle = [
            ("Name aus der Adresse", "datei", "bericht.pdf", b"Inhalt von bericht.pdf"),
            ("filename* nach RFC 6266", "benannt", "\u00dcbersicht \u20ac.csv", b"Stern"),
            ("<a download>", "attribut", "umbenannt.txt", b"Inhalt von roh.bin"),
            ("blob:", "blob", "aus-blob.txt", b"Inhalt aus blob"),
            ("derselbe Name ersetzt die ältere Datei", "nochmal", "bericht.pdf", b"a;b\n1;2\n"),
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
