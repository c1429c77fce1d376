"""Downloads under load and faults in the real engine: 100 downloads started at once from
the page, the program killed in the middle of a large download, and a download into a
nearly full file system. Every file checked by its SHA-256 against what the server sent."""

import hashlib
import http.server
import os
import random
import shutil
import signal
import socket
import socketserver
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from umgebung import Programm, anzeige_sichern, aufraeumen, ende, pruefen, warten  # noqa: E402


SEITE = b"<!doctype html><meta charset=utf-8><title>Last</title><body>"
MIB = 1 << 20


def schliessen(programm):
    """Ends one run and removes its HOME; the X server stays for the next case."""
    if programm.prozess and programm.prozess.poll() is None:
        programm.prozess.kill()
        programm.prozess.wait(20)
    programm.reste_beenden()
    shutil.rmtree(programm.home, ignore_errors=True)


def beenden_ohne_meldung(programm, fall):
    """Quits through the menu, as a user would: exit 0 and not one message line."""
    programm.befehl("aktivieren", "File/Beenden")
    status, meldungen = programm.ende()
    pruefen(f"{fall}: Exit 0", status, 0)
    pruefen(f"{fall}: keine Meldung",
            [z for z in meldungen.splitlines() if z.startswith("App-Hülle: ")], [])


def sha(daten):
    return hashlib.sha256(daten).hexdigest()


def datei_sha(pfad):
    h = hashlib.sha256()
    with open(pfad, "rb") as f:
        for block in iter(lambda: f.read(MIB), b""):
            h.update(block)
    return h.hexdigest()


def koerper(schluessel, groesse):
    return random.Random(schluessel).randbytes(groesse)


class Angehalten:
    """A response whose last bytes wait for the test, so that the test decides the order
    in which downloads finish."""

    def __init__(self, pfad, daten, vorab):
        self.pfad, self.daten, self.vorab = pfad, daten, vorab
        self.los = threading.Event()
        self.fertig = threading.Event()
        self.abbrechen = False  # released, the connection breaks off instead


class Server:
    """Serves /seite and /last/<schlüssel>/<name>. Each request of a URL gets a body of
    its own (the same URL twice gives two different bodies); what was sent is recorded.
    URLs in `angehalten` stop `vorab` bytes before their end until released."""

    def __init__(self, groessen, angehalten=(), vorab=None):
        self.groessen = groessen
        self.angehalten = set(angehalten)
        self.vorab = vorab
        self.gesendet = {}  # path -> [sha, ...] in order of the requests
        self.wartend = []  # Angehalten, in order of arrival
        self.lock = threading.Lock()
        self.neu = threading.Condition(self.lock)
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path == "/seite":
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(SEITE)))
                    self.end_headers()
                    self.wfile.write(SEITE)
                    return
                if self.path not in server.groessen:
                    self.send_error(404)
                    return
                with server.lock:
                    nummer = len(server.gesendet.setdefault(self.path, []))
                    daten = koerper(f"{self.path}#{nummer}", server.groessen[self.path])
                    server.gesendet[self.path].append(sha(daten))
                    halt = None
                    if self.path in server.angehalten:
                        vorab = server.vorab or max(0, len(daten) - 1)
                        halt = Angehalten(self.path, daten, vorab)
                        server.wartend.append(halt)
                        server.neu.notify_all()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Disposition",
                                 f'attachment; filename="{os.path.basename(self.path)}"')
                self.send_header("Content-Length", str(len(daten)))
                self.end_headers()
                try:
                    if halt:
                        self.wfile.write(daten[:halt.vorab])
                        self.wfile.flush()
                        halt.los.wait(120)
                        if halt.abbrechen:
                            self.close_connection = True
                            self.connection.shutdown(socket.SHUT_RDWR)
                            return
                        self.wfile.write(daten[halt.vorab:])
                    else:
                        self.wfile.write(daten)
                    self.wfile.flush()
                except OSError:
                    self.close_connection = True
                finally:
                    if halt:
                        halt.fertig.set()

        class Threaded(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                if not isinstance(sys.exc_info()[1], OSError):  # a peer gone is expected
                    super().handle_error(request, client_address)

        # The web app's local address: only the web app's own downloads replace an older
        # file. Another run may hold the port for a while.
        def binden():
            try:
                return Threaded(("127.0.0.1", 8100), Handler)
            except OSError:
                return None
        self.server = warten(binden, 120, "Port 8100 frei")
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def adresse(self):
        return f"http://127.0.0.1:{self.port}/seite"

    def naechster_wartender(self, schon, sekunden=60):
        frist = time.monotonic() + sekunden
        with self.lock:
            while True:
                for h in self.wartend:
                    if h not in schon:
                        return h
                rest = frist - time.monotonic()
                if rest <= 0:
                    raise TimeoutError("kein angehaltener Download kommt an")
                self.neu.wait(rest)

    def alle_freigeben(self):
        with self.lock:
            self.angehalten.clear()
            for h in self.wartend:
                h.los.set()

    def stoppen(self):
        self.alle_freigeben()
        self.server.shutdown()
        self.server.server_close()


def vorbereiten(programm, ordner):
    """The export folder remembered from an earlier run."""
    os.makedirs(ordner, exist_ok=True)
    os.makedirs(os.path.dirname(programm.ordnerdatei()), exist_ok=True)
    with open(programm.ordnerdatei(), "w") as f:
        f.write(ordner)


def laden(programm, pfade):
    """Starts every download in one go from the page, each in a frame of its own: links
    clicked in one go would be navigations of one frame, each cancelling the one before."""
    liste = ",".join(f"'{p}'" for p in pfade)
    programm.js("for (const p of [" + liste + "]) { const f = document.createElement('iframe');"
                " f.src = p; document.body.append(f); }")


def temporaere(ordner):
    return sorted(n for n in os.listdir(ordner) if n.startswith("."))


def hundert_auf_einmal():
    groessen_verschieden = [0, 1, 2, 100, 1000, 4095, 4096, 65535, 65536, 65537, MIB - 1, MIB,
                            3 * MIB, 10 * MIB, 25 * MIB, 50 * MIB]
    zufall = random.Random(6)
    while len(groessen_verschieden) < 80:
        groessen_verschieden.append(zufall.randrange(0, 300_000))
    groessen = {f"/last/d{i}/datei{i}.bin": g for i, g in enumerate(groessen_verschieden)}
    selbe = "/last/selbe/selbe.bin"
    gleich = [f"/last/n{i}/gleich.bin" for i in range(10)]
    groessen[selbe] = 200_000
    for i, p in enumerate(gleich):
        groessen[p] = 1000 + 20_000 * i
    server = Server(groessen, angehalten=[selbe] + gleich)
    programm = Programm("last")
    try:
        ordner = os.path.join(programm.home, "Export")
        vorbereiten(programm, ordner)
        programm.starten(["--adresse", server.adresse()])
        programm.warten_auf_seite("/seite")
        pfade = [selbe] * 10 + gleich + [p for p in groessen if p.startswith("/last/d")]
        random.Random(100).shuffle(pfade)
        laden(programm, pfade)

        # The held ones finish one at a time, in the order they arrived; each must then be
        # what its final name holds, so the later one of a name replaces the earlier.
        schon = []
        zuletzt = {}
        falsch_ersetzt = []
        try:
            for _ in range(20):
                h = server.naechster_wartender(schon, 30)
                schon.append(h)
                name = os.path.join(ordner, os.path.basename(h.pfad))
                soll = sha(h.daten)
                h.los.set()
                zuletzt[os.path.basename(h.pfad)] = soll
                try:
                    warten(lambda: os.path.exists(name) and datei_sha(name) == soll, 30,
                           f"{h.pfad} unter seinem Namen")
                except TimeoutError:
                    falsch_ersetzt.append(h.pfad)
                    break
        except TimeoutError:
            falsch_ersetzt.append("angehaltene Downloads kamen nicht alle an")
        pruefen("gleiche Namen: jeder fertige ersetzt den vorigen", falsch_ersetzt, [])
        server.alle_freigeben()

        erwartet = {os.path.basename(p) for p in groessen}
        try:
            warten(lambda: not temporaere(ordner) and erwartet <= set(os.listdir(ordner)), 60,
                   "alle 100 fertig")
        except TimeoutError:
            pass  # the checks below say what is missing
        pruefen("100 Downloads: keine .laeuft-Datei übrig", temporaere(ordner), [])
        pruefen("100 Downloads: genau die erwarteten Namen", sorted(os.listdir(ordner)),
                sorted(erwartet))
        pruefen("selbe URL zehnmal angefragt", len(server.gesendet.get(selbe, [])), 10)
        gesendet = {}  # final name -> every body sent for a URL of that name
        for p, liste in server.gesendet.items():
            gesendet.setdefault(os.path.basename(p), set()).update(liste)
        falsch = []
        for name in sorted(erwartet):
            pfad = os.path.join(ordner, name)
            if not os.path.isfile(pfad) or datei_sha(pfad) not in gesendet.get(name, ()):
                falsch.append(name)
        pruefen("jede Datei Byte für Byte ein gesendeter Inhalt", falsch, [])
        for name, soll in sorted(zuletzt.items()):
            pfad = os.path.join(ordner, name)
            pruefen(f"{name} ist der zuletzt fertige",
                    os.path.isfile(pfad) and datei_sha(pfad), soll)
        beenden_ohne_meldung(programm, "100 Downloads")
    finally:
        schliessen(programm)
        server.stoppen()


def abgeschossen():
    """SIGKILL while a large download is half written."""
    pfad = "/last/gross/gross.bin"
    server = Server({pfad: 50 * MIB}, angehalten=[pfad], vorab=20 * MIB)
    programm = Programm("kill")
    try:
        ordner = os.path.join(programm.home, "Export")
        vorbereiten(programm, ordner)
        programm.starten(["--adresse", server.adresse()])
        programm.warten_auf_seite("/seite")
        laden(programm, [pfad])
        halt = server.naechster_wartender([])

        def geschrieben():
            return sum(os.path.getsize(os.path.join(ordner, n)) for n in temporaere(ordner)
                       if os.path.isfile(os.path.join(ordner, n)))
        warten(lambda: geschrieben() >= 10 * MIB, 60, "halber Download auf der Platte")
        programm.prozess.send_signal(signal.SIGKILL)
        programm.prozess.wait(20)
        # The rest of the body still arrives; no one may give it its final name now.
        halt.los.set()
        halt.fertig.wait(30)
        time.sleep(1)
        uebrig = sorted(os.listdir(ordner))
        pruefen("nach SIGKILL kein endgültiger Name", [n for n in uebrig if not n.startswith(".")],
                [])
        pruefen("nach SIGKILL nur die temporäre Datei",
                all(n.startswith(".gross.bin.0.laeuft") for n in uebrig), True)
        print(f"      übrig nach SIGKILL: {uebrig}")
    finally:
        schliessen(programm)
        server.stoppen()


def platte_voll():
    """A download into a nearly full tmpfs fails and leaves the older file as it was."""
    pfad = "/last/voll/voll.bin"
    server = Server({pfad: 3 * MIB}, angehalten=[pfad], vorab=16 * 1024)
    programm = Programm("voll")
    ordner = os.path.join(programm.home, "Voll")
    os.makedirs(ordner)
    eingehaengt = False
    try:
        if os.geteuid() != 0:
            print("übersprungen: volle Platte braucht root für mount -t tmpfs")
            return
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", ordner],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(f"übersprungen: mount -t tmpfs geht hier nicht ({r.stderr.strip()})")
            return
        eingehaengt = True
        vorbereiten(programm, ordner)
        alt = koerper("alt", 256 * 1024)
        with open(os.path.join(ordner, "voll.bin"), "wb") as f:
            f.write(alt)
        # Fill all but about 200 KiB.
        frei = os.statvfs(ordner)
        with open(os.path.join(ordner, "fueller"), "wb") as f:
            f.write(b"\0" * max(0, frei.f_bavail * frei.f_frsize - 200 * 1024))
        programm.starten(["--adresse", server.adresse()])
        programm.warten_auf_seite("/seite")
        laden(programm, [pfad])
        halt = server.naechster_wartender([])
        warten(lambda: temporaere(ordner), 30, "temporäre Datei")
        halt.los.set()
        halt.fertig.wait(30)
        warten(lambda: not temporaere(ordner), 30, "temporäre Datei entfernt")
        pruefen("volle Platte: temporäre Datei weg", temporaere(ordner), [])
        pruefen("volle Platte: ältere Datei unberührt",
                datei_sha(os.path.join(ordner, "voll.bin")), sha(alt))
        pruefen("volle Platte: keine weitere Datei", sorted(os.listdir(ordner)),
                ["fueller", "voll.bin"])
        programm.befehl("aktivieren", "File/Beenden")
        status, _ = programm.ende()
        pruefen("volle Platte: Exit 0", status, 0)
    finally:
        if programm.prozess and programm.prozess.poll() is None:
            programm.prozess.kill()
            programm.prozess.wait(20)
        if eingehaengt:
            subprocess.run(["umount", "-l", ordner])
        schliessen(programm)
        server.stoppen()


def zwei_instanzen():
    """Two instances, each numbering from 0, download files of one name into one folder at
    the same time, in several orders, one of them broken off: each completed one arrives
    whole, the later one under the final name, and nothing is left behind."""
    name = "bericht.pdf"
    # (case, which starts first, which ends first, does the first one to end break off?)
    faelle = [("a vor b, a endet zuerst", "ab", "ab", False),
              ("a vor b, b endet zuerst", "ab", "ba", False),
              ("b vor a, a endet zuerst", "ba", "ab", False),
              ("a bricht ab, b endet", "ab", "ab", True),
              ("b bricht ab, a endet", "ab", "ba", True)]
    pfade = {f"/last/{wer}{i}/{name}": 2 * MIB for i in range(len(faelle)) for wer in "ab"}
    server = Server(pfade, angehalten=list(pfade), vorab=MIB)
    a, b = Programm("zwei-a"), Programm("zwei-b")
    try:
        ordner = os.path.join(a.home, "Export")
        for p in (a, b):
            vorbereiten(p, ordner)
            p.starten(["--adresse", server.adresse()])
            p.warten_auf_seite("/seite")
        prog = {"a": a, "b": b}
        schon = []
        for i, (fall, start, ende_folge, abbruch) in enumerate(faelle):
            halte = {}
            for wer in start:
                laden(prog[wer], [f"/last/{wer}{i}/{name}"])
                halt = server.naechster_wartender(schon)
                schon.append(halt)
                halte[wer] = halt
                warten(lambda: len(temporaere(ordner)) >= len(halte), 20, f"{fall}: läuft")
            soll = None
            for j, wer in enumerate(ende_folge):
                halt = halte[wer]
                halt.abbrechen = abbruch and j == 0
                halt.los.set()
                halt.fertig.wait(30)
                if not halt.abbrechen:
                    soll = sha(halt.daten)
                    ziel = os.path.join(ordner, name)
                    try:
                        warten(lambda: os.path.exists(ziel) and datei_sha(ziel) == soll, 30,
                               f"{fall}: {wer} unter seinem Namen")
                    except TimeoutError:
                        pass  # the check below says what is there
            try:
                warten(lambda: not temporaere(ordner), 30, f"{fall}: nichts Temporäres")
            except TimeoutError:
                pass
            pruefen(f"{fall}: nichts Temporäres übrig", temporaere(ordner), [])
            pruefen(f"{fall}: nur der endgültige Name", sorted(os.listdir(ordner)), [name])
            pfad = os.path.join(ordner, name)
            pruefen(f"{fall}: der zuletzt fertige, Byte für Byte",
                    os.path.isfile(pfad) and datei_sha(pfad), soll)
        for p in (a, b):
            beenden_ohne_meldung(p, "zwei Instanzen")
    finally:
        schliessen(a)
        schliessen(b)
        server.stoppen()


def main():
    anzeige_sichern()
    faelle = sys.argv[1:] or ["hundert", "kill", "voll", "zwei"]
    try:
        for fall in faelle:
            {"hundert": hundert_auf_einmal, "kill": abgeschossen, "voll": platte_voll,
             "zwei": zwei_instanzen}[fall]()
    finally:
        aufraeumen()  # the X server of our own, if any
    ende()


if __name__ == "__main__":
    main()
