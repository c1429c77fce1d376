"""What every end-to-end test needs: its own HOME and XDG folders, an X server when there
is no display, the test web server on 127.0.0.1 (and so localhost) at ports 8100 and 8101,
a stand-in default application for https and mailto, and the control channel of the
test-only GTK module inside the program."""

import atexit
import contextlib
import ctypes
import http.server
import json
import os
import shutil
import signal
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from faelle import KENNUNG, UA, ende, fehler, fensterzustand, pruefen, warten  # noqa: E402,F401

PROGRAMM = os.environ.get("E2E_PROGRAMM", "")
MODUL = os.environ.get("E2E_MODUL", "")


class Server:
    """The test web server. Pages come from a dict (a text, or a text and its header
    lines); every request is recorded; the slow,
    aborted and length-less downloads wait for the test to release them, so no case
    depends on time."""

    def __init__(self, seiten, einzeln=False):
        # einzeln: one request per connection, so that no connection outlives stoppen().
        self.seiten = seiten
        self.einzeln = einzeln
        self.anfragen = []
        self.berichte = []
        self.freigaben = {}
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def senden(self, status, typ, daten, kopf=()):
                self.send_response(status)
                self.send_header("Content-Type", typ)
                self.send_header("Content-Length", str(len(daten)))
                for k, v in kopf:
                    self.send_header(k, v)
                if server.einzeln:
                    self.send_header("Connection", "close")
                    self.close_connection = True
                self.end_headers()
                self.wfile.write(daten)

            def do_POST(self):
                laenge = int(self.headers.get("Content-Length", 0))
                text = self.rfile.read(laenge).decode()
                with server.lock:
                    server.berichte.append((self.headers.get("Host"), self.path, text))
                self.senden(200, "text/plain", b"ok", [("Access-Control-Allow-Origin", "*")])

            def do_GET(self):
                host = self.headers.get("Host")
                with server.lock:
                    server.anfragen.append((host, self.path, self.headers.get("User-Agent"),
                                            self.headers.get("Cookie")))
                pfad = urllib.parse.urlsplit(self.path).path
                if pfad in server.seiten:
                    inhalt = server.seiten[pfad]
                    if callable(inhalt):
                        inhalt = inhalt(host)
                    kopf = ()
                    if isinstance(inhalt, tuple):  # a page with header lines of its own
                        inhalt, kopf = inhalt
                    return self.senden(200, "text/html; charset=utf-8", inhalt.encode(), kopf)
                teile = pfad.strip("/").split("/")
                if teile[0] == "datei":  # a plain download, named by its URL
                    return self.senden(200, "application/octet-stream",
                                       f"Inhalt von {teile[1]}".encode())
                if teile[0] == "benannt":  # named by Content-Disposition
                    return self.senden(200, "text/csv", b"a;b\n1;2\n", [
                        ("Content-Disposition", f'attachment; filename="{teile[1]}"')])
                if teile[0] == "ohne-laenge":  # size unknown: no length, ends with the connection
                    ereignis = server.freigabe(teile[1])
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Connection", "close")
                    self.end_headers()
                    self.wfile.write(b"x" * 100000)
                    self.wfile.flush()
                    ereignis.wait(60)
                    self.wfile.write(b"y" * 100000)
                    self.close_connection = True
                    return
                if teile[0] == "zoegernd":  # a page that keeps its caller navigating a while
                    time.sleep(0.5)
                    daten = b"<!doctype html><meta charset=utf-8><title>Ziel</title>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(daten)))
                    self.end_headers()
                    self.wfile.flush()
                    time.sleep(0.5)
                    self.wfile.write(daten)
                    return
                if teile[0] == "gehalten":  # a navigation that brings no document, once released
                    server.freigabe(teile[1]).wait(60)
                    if teile[2] == "leer":
                        self.send_response(204)
                        self.send_header("Content-Length", "0")
                        self.end_headers()
                        return
                    return self.senden(200, "application/octet-stream", b"gehalten", [
                        ("Content-Disposition", f'attachment; filename="{teile[1]}.bin"')])
                if teile[0] in ("langsam", "abbruch"):
                    ereignis = server.freigabe(teile[1])
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Length", str(200000))
                    self.end_headers()
                    self.wfile.write(b"x" * 100000)
                    self.wfile.flush()
                    ereignis.wait(60)
                    if teile[0] == "langsam":
                        self.wfile.write(b"y" * 100000)
                    self.close_connection = True
                    return
                self.senden(404, "text/plain", b"nicht da")

        class Threaded(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        # Another run (a sibling checkout's tests, the preview server) may hold the fixed
        # ports for a while; wait for them rather than fail.
        def binden(port):
            def versuchen():
                try:
                    return Threaded(("127.0.0.1", port), Handler)
                except OSError:
                    return None
            return warten(versuchen, 120, f"Port {port} frei")
        self.server = [binden(port) for port in (8100, 8101)]
        for s in self.server:
            threading.Thread(target=s.serve_forever, daemon=True).start()

    def freigabe(self, name):
        with self.lock:
            return self.freigaben.setdefault(name, threading.Event())

    def freigeben(self, name):
        self.freigabe(name).set()

    def bericht(self, pfad_anfang, sekunden=20):
        def suchen():
            with self.lock:
                for host, pfad, text in self.berichte:
                    if pfad.startswith(pfad_anfang):
                        return (host, text)
            return None
        return warten(suchen, sekunden, f"Bericht {pfad_anfang}")

    def texte(self, pfad):
        """The texts of every report to exactly this path, in the order they came."""
        with self.lock:
            return [text for _, p, text in self.berichte if p == pfad]

    def anfrage(self, pfad):
        with self.lock:
            return [a for a in self.anfragen if a[1] == pfad]

    def stoppen(self):
        for s in self.server:
            s.shutdown()
            s.server_close()


class Programm:
    """One run of the program, in a fresh HOME with XDG folders and a recording default
    application for https and mailto."""

    def __init__(self, name, home=None):
        self.home = home or tempfile.mkdtemp(prefix=f"e2e-{name}-")
        self.config = os.path.join(self.home, ".config")
        self.downloads = os.path.join(self.home, "Downloads")
        os.makedirs(self.downloads, exist_ok=True)
        os.makedirs(os.path.join(self.home, ".local/share/applications"), exist_ok=True)
        os.makedirs(self.config, exist_ok=True)
        with open(os.path.join(self.config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        self.protokoll = os.path.join(self.home, "geoeffnet.txt")
        oeffner = os.path.join(self.home, "oeffner.sh")
        with open(oeffner, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.protokoll}"\n')
        os.chmod(oeffner, 0o755)
        with open(os.path.join(self.home, ".local/share/applications/e2e-oeffner.desktop"),
                  "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=E2E Öffner\n"
                    f"Exec={oeffner} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;"
                    "x-scheme-handler/mailto;x-scheme-handler/tel;\n")
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for schema in ("http", "https", "mailto", "tel"):
                f.write(f"x-scheme-handler/{schema}=e2e-oeffner.desktop\n")
        self.prozess = None
        self.kanal = None

    def ordnerdatei(self):
        return os.path.join(self.config, KENNUNG, "export-ordner.txt")

    def geoeffnet(self):
        try:
            with open(self.protokoll) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def umgebung(self, anzeige):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.home,
            "DISPLAY": anzeige,
            "GTK_USE_PORTAL": "0",
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        })
        return env

    def starten(self, argumente, anzeige=None, steuerung=True, zusatz=None, vorne=()):
        """vorne: a command that starts the program (`unshare -U`)."""
        env = self.umgebung(anzeige or os.environ["DISPLAY"])
        env.update(zusatz or {})
        lauscher = None
        if steuerung:
            lauscher = socket.socket()
            lauscher.bind(("127.0.0.1", 0))
            lauscher.listen(1)
            env["E2E_STEUERUNG"] = str(lauscher.getsockname()[1])
            env["GTK_MODULES"] = MODUL
        self.prozess = subprocess.Popen([*vorne, PROGRAMM] + argumente, env=env,
                                        stderr=subprocess.PIPE, text=True)
        if lauscher:
            lauscher.settimeout(30)
            verbindung, _ = lauscher.accept()
            lauscher.close()
            self.kanal = verbindung.makefile("rw", encoding="utf-8")

    def befehl(self, wort, argument=""):
        self.kanal.write(f"{wort} {argument}".rstrip() + "\n")
        self.kanal.flush()
        zeile = self.kanal.readline()
        if not zeile:
            raise RuntimeError("Programm hat den Steuerkanal geschlossen")
        return json.loads(zeile)

    def js(self, rumpf):
        antwort = self.befehl("js", rumpf.replace("\n", " "))
        if "fehler" in antwort:
            raise RuntimeError(antwort["fehler"])
        return antwort["wert"]

    def aufruf(self, ausdruck):
        """Runs a bridge call in the page; the answer as JSON text, or the refusal."""
        return self.js("try { return {antwort: JSON.stringify(await (" + ausdruck + "))}; }"
                       " catch (e) { return {abgelehnt: String(e)}; }")

    def klicken(self, x, y, knopf):
        """A real pointer click through the X server, in web view coordinates."""
        ursprung = self.befehl("ursprung")
        subprocess.run(["xdotool", "mousemove", str(ursprung["x"] + x), str(ursprung["y"] + y),
                        "click", str(knopf)], check=True, env=dict(os.environ))

    def warten_auf_seite(self, pfad_ende):
        def geladen():
            try:
                return self.js("return document.readyState == 'complete' && location.href;"
                               ).endswith(pfad_ende)
            except (RuntimeError, AttributeError):
                return False  # no window yet, or still loading
        warten(geladen, 30, f"Seite {pfad_ende}")

    def reste_beenden(self):
        """Ends what the run left running for the display: a session bus that GLib started
        for it and the accessibility bus that bus started. A later run on the same display
        would find their addresses there, with their sockets gone with this HOME, and the
        engine's sandbox cannot start its web process without them."""
        beenden_mit(f"HOME={self.home}")
        for eigenschaft in ("AT_SPI_BUS", "_DBUS_SESSION_BUS_ADDRESS"):
            subprocess.run(["xprop", "-root", "-remove", eigenschaft], capture_output=True)

    def ende(self, sekunden=20):
        try:
            status = self.prozess.wait(sekunden)
        except subprocess.TimeoutExpired:
            self.prozess.kill()
            status = "hängt"
        fehlerausgabe = self.prozess.stderr.read()
        return status, fehlerausgabe


def beenden_mit(eintrag):
    """Kills every process with this entry ("NAME=value") in its environment."""
    eintrag = eintrag.encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if eintrag in f.read().split(b"\0"):
                    os.kill(int(pid), signal.SIGKILL)
        except OSError:
            continue


class Sitzungsbus:
    """A dbus-daemon of the test's own, as the program's session bus."""

    def __init__(self):
        self.ordner = tempfile.mkdtemp(prefix="e2e-bus-")
        self.adresse = "unix:path=" + os.path.join(self.ordner, "bus")
        # What the bus starts on demand inherits its environment: the accessibility bus that
        # the engine asks for would otherwise put its socket in ~/.cache/at-spi/bus_<display>,
        # one path for every run on the machine with that display number, and the first run
        # to end would take the others' socket with it, leaving their web processes none.
        self.eintrag = f"XDG_RUNTIME_DIR={self.ordner}"
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--address=" + self.adresse,
             "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            env={**os.environ, "XDG_RUNTIME_DIR": self.ordner})
        self.daemon.stdout.readline()  # listening

    def stoppen(self):
        self.daemon.kill()
        self.daemon.wait()
        beenden_mit(self.eintrag)  # the accessibility bus it started outlives it
        shutil.rmtree(self.ordner, ignore_errors=True)


_eigener_socketordner = False


def eigener_socketordner():
    """Gives this test's processes an X socket folder of their own. The X servers of other
    runs on the machine (each in a network namespace of its own) share /tmp/.X11-unix, and
    a display number can be taken twice there once its lock file is gone; the engine's
    sandboxed web process, which reaches the server only through that folder, would find
    another run's server or none. Without the right to do so the shared folder stays. Once
    per test: a second folder would hide the first one's servers."""
    global _eigener_socketordner
    if _eigener_socketordner:
        return
    _eigener_socketordner = True
    libc = ctypes.CDLL(None, use_errno=True)
    ms_rec, ms_private = 0x4000, 0x40000
    if libc.unshare(0x00020000) != 0:  # CLONE_NEWNS
        return
    libc.mount(b"none", b"/", None, ms_rec | ms_private, None)
    libc.mount(b"tmpfs", b"/tmp/.X11-unix", b"tmpfs", 0, b"mode=1777")


def eigene_anzeige(groesse="1920x1200"):
    """An X server of the test's own with one screen of this size, ended with the test;
    its display name."""
    eigener_socketordner()
    lesen, schreiben = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(schreiben), "-screen", "0",
                             f"{groesse}x24", "-nolisten", "tcp"], pass_fds=(schreiben,),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    atexit.register(xvfb.terminate)
    os.close(schreiben)
    nummer = b""
    while not nummer.endswith(b"\n"):
        teil = os.read(lesen, 16)
        if not teil:
            raise RuntimeError("Xvfb startet nicht")
        nummer += teil
    os.close(lesen)
    return ":" + nummer.decode().strip()


def anzeige_sichern():
    """Starts an X server of our own when the test runs without a display."""
    if not os.environ.get("DISPLAY"):
        os.environ["DISPLAY"] = eigene_anzeige()


def prozesse_unter(wurzel):
    """Every process below `wurzel`, as (pid, command name as the kernel cuts it, the
    parent's command name)."""
    alle = {}
    for eintrag in os.listdir("/proc"):
        if not eintrag.isdigit():
            continue
        try:
            with open(f"/proc/{eintrag}/stat") as f:
                teile = f.read().rsplit(")", 1)
            alle[int(eintrag)] = (teile[0].split("(", 1)[1], int(teile[1].split()[1]))
        except (OSError, IndexError, ValueError):
            continue  # ended meanwhile
    gefunden, offen = [], [wurzel]
    while offen:
        oben = offen.pop()
        for pid, (name, elter) in alle.items():
            if elter == oben:
                gefunden.append((pid, name, alle[oben][0] if oben in alle else ""))
                offen.append(pid)
    return gefunden


def aufraeumen(*programme):
    for p in programme:
        if p.prozess and p.prozess.poll() is None:
            p.prozess.kill()
        p.reste_beenden()
        shutil.rmtree(p.home, ignore_errors=True)


@contextlib.contextmanager
def testlauf(seiten, *namen):
    """The frame of one test: a display, the test web server with these pages and one
    program run a name; the runs and the server are cleaned up however the test ends."""
    anzeige_sichern()
    server = Server(seiten)
    programme = [Programm(name) for name in namen]
    try:
        yield (server, *programme)
    finally:
        aufraeumen(*programme)
        server.stoppen()
