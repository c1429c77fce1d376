"""Where real downloads of the engine go and what they may replace: the web app's own
downloads replace an older file in the export folder, those a frame of another origin
starts go beside it (the engine tells the initiator by the request's referrer); a folder
that takes no file hands the download to the next one with a line, and where none takes
it the download is cancelled with a line; what a killed run left is removed at the next
start, but never what a running instance holds."""

import os
import signal

from umgebung import Programm, aufraeumen, ende, pruefen, testlauf, warten

SEITE = """<!doctype html><meta charset=utf-8><title>Ziel</title><body>
<iframe src="http://localhost:8101/rahmen"></iframe>"""

# A frame of another origin that starts what the top page tells it to.
RAHMEN = """<!doctype html><meta charset=utf-8><body><script>
addEventListener("message", (e) => {
  if (e.data.gehen) return location.assign(e.data.gehen);
  const a = document.createElement("a");
  a.href = e.data.laden;
  a.download = "";
  document.body.append(a);
  a.click();
});
</script>"""


def eigener(programm, pfad):
    programm.js("const a = document.createElement('a'); a.href = '" + pfad + "';"
                " a.download = ''; document.body.append(a); a.click();")


def vom_rahmen(programm, nachricht):
    programm.js("frames[0].postMessage(" + nachricht + ", '*');")


def schreiben(pfad, inhalt):
    with open(pfad, "w") as f:
        f.write(inhalt)


def lesen(pfad):
    with open(pfad) as f:
        return f.read()


def ordner_merken(programm, ordner):
    os.makedirs(os.path.dirname(programm.ordnerdatei()), exist_ok=True)
    schreiben(programm.ordnerdatei(), ordner)


def nur_lesbar(*ordner):
    """Starts the program in a mount namespace of its own in which the folders are
    read-only: as root nothing else refuses a new file."""
    skript = ("for o in \"$@\"; do case $o in --) shift; break;; esac;"
              " mount --bind \"$o\" \"$o\" && mount -o remount,bind,ro \"$o\" || exit 9; shift;"
              " done; exec \"$@\"")
    return ["unshare", "-m", "sh", "-c", skript, "sh", *ordner, "--"]


def zurueckdatieren(ordner):
    """Dates the temporary files back an hour, as if left a while ago: then only the locks
    tell a running download's files from a leftover (a fresh empty file counts as the
    engine's own, just made)."""
    for name in os.listdir(ordner):
        if name.startswith("."):
            pfad = os.path.join(ordner, name)
            stand = os.stat(pfad).st_mtime - 3600
            os.utime(pfad, (stand, stand))


def alle_toeten(prozess):
    """Kills the program with its engine's processes at once, as a power cut or the end of
    a session does: the engine's network process, left alive, would remove its files."""
    kinder = []
    for eintrag in os.listdir("/proc"):
        try:
            with open(f"/proc/{eintrag}/stat") as f:
                if int(f.read().rsplit(")", 1)[1].split()[1]) == prozess.pid:
                    kinder.append(int(eintrag))
        except (ValueError, OSError):
            continue
    for kind in kinder:
        os.kill(kind, signal.SIGSTOP)
    prozess.send_signal(signal.SIGKILL)
    prozess.wait()
    for kind in kinder:
        os.kill(kind, signal.SIGKILL)


def meldungen(programm):
    _, fehlerausgabe = programm.ende()
    return [z for z in fehlerausgabe.splitlines() if z.startswith("App-Hülle: ")]


def schliessen(programm):
    programm.befehl("aktivieren", "File/Fenster schließen")


def main():
    with testlauf({"/seite": SEITE, "/rahmen": RAHMEN}, "downloadziel", "downloadziel-zweiter",
                  "downloadziel-spaeter") as (server, programm, zweiter, spaeter):
        export = os.path.join(programm.home, "Export")
        os.makedirs(export)
        ordner_merken(programm, export)
        for name in ("alt.txt", "eigen.csv", "fremd.txt", "zwei.txt"):
            schreiben(os.path.join(export, name), "alt")

        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        programm.warten_auf_seite("/seite")

        def fertig(name):
            warten(lambda: name in os.listdir(export) and not any(
                n.startswith(".") for n in os.listdir(export)), 20, name)

        # The web app's own: replaced, by a link and by a navigation.
        eigener(programm, "/datei/alt.txt")
        fertig("alt.txt")
        warten(lambda: lesen(os.path.join(export, "alt.txt")) != "alt", 20, "alt.txt ersetzt")
        programm.js("location.assign('/benannt/eigen.csv');")
        warten(lambda: lesen(os.path.join(export, "eigen.csv")) != "alt", 20, "eigen.csv ersetzt")
        programm.warten_auf_seite("/seite")
        # A frame of another origin: beside, also where it has the admitted site send the
        # file, which only the referrer tells apart.
        vom_rahmen(programm, "{laden: '/datei/fremd.txt'}")
        fertig("fremd (2).txt")
        vom_rahmen(programm, "{gehen: 'http://127.0.0.1:8100/benannt/zwei.txt'}")
        fertig("zwei (2).txt")
        pruefen("nur die eigenen ersetzt",
                {n: lesen(os.path.join(export, n)) for n in sorted(os.listdir(export))},
                {"alt.txt": "Inhalt von alt.txt", "eigen.csv": "a;b\n1;2\n", "fremd.txt": "alt",
                 "fremd (2).txt": "Inhalt von fremd.txt", "zwei.txt": "alt",
                 "zwei (2).txt": "a;b\n1;2\n"})

        # A download running in one instance while another one starts: its files stay.
        eigener(programm, "/langsam/gross.bin")
        warten(lambda: len([n for n in os.listdir(export) if n.startswith(".gross.bin.")]) == 2,
               20, "gross.bin läuft")
        laufend = sorted(n for n in os.listdir(export) if n.startswith(".gross.bin."))
        pruefen("Platzhalter und Datei der Engine", [n.endswith(".wkdownload") for n in laufend],
                [False, True])
        zurueckdatieren(export)
        ordner_merken(zweiter, export)
        zweiter.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        zweiter.warten_auf_seite("/seite")
        pruefen("eine zweite Instanz lässt den laufenden Download",
                sorted(n for n in os.listdir(export) if n.startswith(".")), laufend)
        schliessen(zweiter)
        pruefen("zweite Instanz: keine Meldung", meldungen(zweiter), [])

        # Killed while it runs: the next start clears what it left.
        alle_toeten(programm.prozess)
        server.freigeben("gross.bin")
        pruefen("Reste nach dem Abbruch",
                sorted(n for n in os.listdir(export) if n.startswith(".")), laufend)
        zurueckdatieren(export)
        ordner_merken(spaeter, export)
        spaeter.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        spaeter.warten_auf_seite("/seite")
        warten(lambda: not any(n.startswith(".") for n in os.listdir(export)), 20,
               "Reste entfernt")
        schliessen(spaeter)
        pruefen("Reste entfernt, ohne Meldung", meldungen(spaeter), [])

        # The export folder takes no file: into Downloads, with a line.
        voll = Programm("downloadziel-voll")
        ordner_merken(voll, export)
        voll.starten(["--adresse", "http://127.0.0.1:8100/seite"], vorne=nur_lesbar(export))
        voll.warten_auf_seite("/seite")
        eigener(voll, "/datei/umgeleitet.txt")
        warten(lambda: "umgeleitet.txt" in os.listdir(voll.downloads), 20, "umgeleitet.txt")
        schliessen(voll)
        zeilen = meldungen(voll)
        pruefen("eine Zeile für den umgeleiteten Download",
                [z for z in zeilen if "umgeleitet.txt" in z],
                [f"App-Hülle: {export} nimmt keine Datei an (Read-only file system (os error 30))"
                 f" — lege umgeleitet.txt in {voll.downloads} ab."])
        pruefen("Inhalt im Downloads-Ordner", lesen(os.path.join(voll.downloads, "umgeleitet.txt")),
                "Inhalt von umgeleitet.txt")

        # No folder takes it: cancelled, with a line.
        keiner = Programm("downloadziel-keiner")
        ordner_merken(keiner, export)
        keiner.starten(["--adresse", "http://127.0.0.1:8100/seite"],
                       vorne=nur_lesbar(export, keiner.downloads, keiner.home))
        keiner.warten_auf_seite("/seite")
        eigener(keiner, "/datei/nirgends.txt")
        warten(lambda: server.anfrage("/datei/nirgends.txt"), 20, "nirgends.txt angefragt")
        # The page goes on: a bridge call still answers after the cancelled download.
        pruefen("die Seite läuft weiter",
                "antwort" in keiner.aufruf("window.AppHuelle.aufrufen('exportordner_lesen')"),
                True)
        schliessen(keiner)
        zeilen = meldungen(keiner)
        pruefen("abgebrochen, mit einer Zeile", [z for z in zeilen if "nirgends.txt" in z],
                ["App-Hülle: Download nirgends.txt abgebrochen: kein Ordner nimmt ihn an"
                 " (Read-only file system (os error 30))."])
        pruefen("nirgends abgelegt",
                [n for o in (export, keiner.downloads, keiner.home) for n in os.listdir(o)
                 if "nirgends" in n], [])
        aufraeumen(voll, keiner)
    ende()


if __name__ == "__main__":
    main()
