"""The engine behind the stand-in's Chromium mode: a real Chromium, driven over its DevTools
protocol through --remote-debugging-pipe (no port), and the mapping between the
protocol and the WebView2 events the stand-in fires. The stand-in DLL, under Wine,
connects to `Abbildung` over TCP on 127.0.0.1 inside the test's own network namespace and
speaks JSON lines: the program's calls ("op") one way, the engine's events ("ereignis")
the other; an event whose handlers decide carries a number ("frage") and is held in
Chromium until the verdict ("urteil") comes back. README.md beside the stand-in has the
table of what maps to what.

Every handler runs on one thread (`_arbeiten`), in the order things arrived from either
side, so the mapping's state needs no lock; the test's own calls (`js`, `klicken`) only
send commands and read."""

import base64
import itertools
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse

CHROMIUM = os.environ.get("WIN32_CHROMIUM", "/usr/bin/chromium")
SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests
NUTZER = "root" if os.getuid() == 0 else os.environ.get("USER", "user")  # Wine's user folder

# What the page is given before any script of its own: window.chrome.webview over a
# binding, and the hook through which posted messages arrive. The binding is taken
# away from the page's global, so that only this object sends.
SCHNITTSTELLE = r"""(() => {
  const senden = globalThis.__standinSenden;
  if (typeof senden !== "function") return;
  delete globalThis.__standinSenden;
  const ziel = new EventTarget();
  const schreiben = JSON.stringify;
  const ausloesen = EventTarget.prototype.dispatchEvent.bind(ziel);
  const webview = {
    postMessage(daten) { senden(schreiben(daten)); },
    addEventListener: EventTarget.prototype.addEventListener.bind(ziel),
    removeEventListener: EventTarget.prototype.removeEventListener.bind(ziel),
  };
  if (!window.chrome) window.chrome = {};
  Object.defineProperty(window.chrome, "webview", {value: webview, enumerable: true});
  Object.defineProperty(window, "__standinZustellen", {
    value: (daten) => { ausloesen(new MessageEvent("message", {data: daten})); }});
})();"""

BINDUNG = "__standinSenden"

# Chromium's net error names to COREWEBVIEW2_WEB_ERROR_STATUS, as the reference describes
# each status. Our own reading: the reference gives no table of net errors.
FEHLERSTATUS = {
    "net::ERR_CERT_COMMON_NAME_INVALID": 1,
    "net::ERR_CERT_DATE_INVALID": 2,
    "net::ERR_BAD_SSL_CLIENT_AUTH_CERT": 3,
    "net::ERR_CERT_REVOKED": 4,
    "net::ERR_CERT_AUTHORITY_INVALID": 5,
    "net::ERR_CERT_INVALID": 5,
    "net::ERR_ADDRESS_UNREACHABLE": 6,
    "net::ERR_INTERNET_DISCONNECTED": 11,
    "net::ERR_TIMED_OUT": 7,
    "net::ERR_CONNECTION_TIMED_OUT": 7,
    "net::ERR_INVALID_HTTP_RESPONSE": 8,
    "net::ERR_EMPTY_RESPONSE": 8,
    "net::ERR_CONNECTION_ABORTED": 9,
    "net::ERR_CONNECTION_RESET": 10,
    "net::ERR_CONNECTION_CLOSED": 10,
    "net::ERR_CONNECTION_REFUSED": 12,
    "net::ERR_CONNECTION_FAILED": 12,
    "net::ERR_NAME_NOT_RESOLVED": 13,
    "net::ERR_NAME_RESOLUTION_FAILED": 13,
    "net::ERR_ABORTED": 14,
    "net::ERR_TOO_MANY_REDIRECTS": 15,
    "net::ERR_UNSAFE_REDIRECT": 15,
    "net::ERR_INVALID_REDIRECT": 15,
}
STATUS_ABGEBROCHEN = 14  # OPERATION_CANCELED
# The engine's own zoom keys step through Chromium's preset factors (model).
ZOOMSTUFEN = (0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0,
              4.0, 5.0)
ZOOMTASTEN = {0xBB: +1, 0x6B: +1, 0xBD: -1, 0x6D: -1, 0x30: 0, 0x60: 0}  # with Ctrl
# The engine's own keys for its dev tools: F12, Ctrl+Shift+I, J and C.
WERKZEUGTASTEN = {(0x7B, False), (ord("I"), True), (ord("J"), True), (ord("C"), True)}
STATUS_VERBINDUNG_ABGEBROCHEN = 9  # CONNECTION_ABORTED
# ProcessFailed's kinds and reasons as the reference numbers them.
BROWSER_WEG, RENDERER_WEG, RENDERER_HAENGT, RAHMEN_WEG = 0, 1, 2, 3
GRUND_UNERWARTET, GRUND_HAENGT, GRUND_BEENDET, GRUND_ABGESTUERZT = 0, 1, 2, 3
# Chromium's termination status of a renderer (as seen: Page.crash, SIGKILL) to
# COREWEBVIEW2_PROCESS_FAILED_REASON, by the reference's description of each reason; any
# other status is UNEXPECTED.
ABBRUCHGRUND = {"crashed": GRUND_ABGESTUERZT, "killed": GRUND_BEENDET}
# How long the page's renderer may leave the mapping's question unanswered before it counts
# as unresponsive, and the pause between the reports while it stays so (model: the engine
# "will run every few seconds until the process becomes responsive again").
HAENGT = 5


def wird_gehalten(adresse):
    """Navigations the Fetch domain sees, and so can hold until NavigationStarting has
    returned: those that go to the network."""
    return urllib.parse.urlsplit(adresse).scheme in ("http", "https")


def nachrichten(lesen, trenner):
    """The JSON messages of a stream, each ended by `trenner`, until it ends or fails."""
    puffer = b""
    while True:
        try:
            stueck = lesen()
        except OSError:
            return
        if not stueck:
            return
        puffer += stueck
        while trenner in puffer:
            text, _, puffer = puffer.partition(trenner)
            yield json.loads(text)


class Fehler(RuntimeError):
    pass


class Browser:
    """Chromium over --remote-debugging-pipe: fds 3 and 4, one JSON message each, NUL
    after it."""

    def __init__(self, ereignis, argumente=()):
        self.profil = tempfile.mkdtemp(prefix="win32-chromium-")
        schreiben_lesen, self._schreiben = os.pipe()
        self._lesen, lesen_schreiben = os.pipe()

        def umlegen():
            a, b = os.dup(schreiben_lesen), os.dup(lesen_schreiben)
            os.dup2(a, 3)
            os.dup2(b, 4)

        befehl = [CHROMIUM, "--headless=new", "--no-first-run", "--no-default-browser-check",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--disable-gpu", "--disable-quic",
                  # A sandboxed frame in a process of its own has its first document before
                  # the protocol can hold that process: it would miss the scripts added
                  # on document creation, which the engine gives every frame.
                  "--disable-features=IsolateSandboxedIframes",
                  "--remote-debugging-pipe", "--user-data-dir=" + self.profil]
        if os.getuid() == 0:  # the sandbox refuses root, in tests only
            befehl.append("--no-sandbox")
        self.fehlerdatei = os.path.join(self.profil, "stderr.txt")
        # Chromium hands external schemes (mailto:) to xdg-open itself: here to a tool that
        # records them, so that nothing leaves the test.
        self.extern = os.path.join(self.profil, "extern.txt")
        werkzeuge = os.path.join(self.profil, "werkzeuge")
        os.makedirs(werkzeuge)
        for werkzeug in ("xdg-open", "xdg-email", "gio", "gnome-open", "kde-open"):
            pfad = os.path.join(werkzeuge, werkzeug)
            with open(pfad, "w") as f:
                f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.extern}"\n')
            os.chmod(pfad, 0o755)
        umgebung = dict(os.environ, PATH=werkzeuge + os.pathsep + os.environ.get("PATH", ""))
        with open(self.fehlerdatei, "wb") as fehler:
            self.prozess = subprocess.Popen(befehl + list(argumente) + ["about:blank"],
                                            preexec_fn=umlegen, close_fds=False, env=umgebung,
                                            start_new_session=True,
                                            stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=fehler)
        os.close(schreiben_lesen)
        os.close(lesen_schreiben)
        self._ereignis = ereignis
        self._nummern = itertools.count(1)
        self._offen = {}
        self._sperre = threading.Lock()
        threading.Thread(target=self._lesen_schleife, daemon=True).start()

    def _lesen_schleife(self):
        for nachricht in nachrichten(lambda: os.read(self._lesen, 1 << 20), b"\0"):
            if "id" in nachricht:
                with self._sperre:
                    rueckruf = self._offen.pop(nachricht["id"], None)
                if rueckruf:
                    rueckruf(nachricht)
            else:
                self._ereignis(nachricht)
        self._ereignis({"method": "Standin.browserWeg", "params": {}})

    def senden(self, methode, parameter=None, sitzung=None, rueckruf=None):
        nummer = next(self._nummern)
        nachricht = {"id": nummer, "method": methode, "params": parameter or {}}
        if sitzung:
            nachricht["sessionId"] = sitzung
        if rueckruf:
            with self._sperre:
                self._offen[nummer] = rueckruf
        try:
            os.write(self._schreiben, json.dumps(nachricht).encode() + b"\0")
        except OSError:
            pass

    def rufen(self, methode, parameter=None, sitzung=None, sekunden=30):
        """A command and its result; an error of the protocol raises."""
        fertig = threading.Event()
        antwort = {}

        def nehmen(nachricht):
            antwort.update(nachricht)
            fertig.set()
        self.senden(methode, parameter, sitzung, nehmen)
        if not fertig.wait(sekunden):
            raise Fehler(f"{methode}: keine Antwort")
        if "error" in antwort:
            raise Fehler(f"{methode}: {antwort['error'].get('message')}")
        return antwort.get("result", {})

    def beenden(self):
        # The whole group: helper processes outlive the browser process for a moment and
        # would write into the profile after it was removed.
        try:
            os.killpg(self.prozess.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.prozess.wait()
        shutil.rmtree(self.profil, ignore_errors=True)


class Rahmen:
    def __init__(self, kennung, eltern, sitzung):
        self.kennung = kennung
        self.eltern = eltern
        self.sitzung = sitzung  # the session whose target renders it
        self.adresse = "about:blank"
        self.gemeldet = False  # reported with FrameCreated
        self.kontext = None  # its main world's execution context
        self.kontexte = []  # the last few of them, (session, id), the newest last
        self.navigation = None  # the one that brought its document


class Navigation:
    def __init__(self, nummer, adresse):
        self.nummer = nummer
        self.adresse = adresse
        self.http = 0
        self.fehler = None
        self.festgeschrieben = False
        self.fehlerseite = False
        self.beendet = False
        self.rahmen = None  # a frame's id; None for the top's


class Abbildung:
    """The mapping: a TCP server for the stand-in, one Chromium page as the web view."""

    def __init__(self, browser_argumente=()):
        self.verlauf = []  # every event sent to the stand-in and every verdict, in order
        self.antworten = []  # every message the program posted, as it posted it
        self._arbeit = queue.Queue()
        self.browser_argumente = browser_argumente
        self.browser = Browser(lambda n: self._arbeit.put(("cdp", n)), browser_argumente)
        self.browser_weg = False
        self.lauscher = socket.socket()
        self.lauscher.bind(("127.0.0.1", 0))
        self.lauscher.listen(1)
        self.port = self.lauscher.getsockname()[1]
        self.dll = None
        self.sitzung = None  # the page's session
        self.haupt = None  # the page's target id, which is its main frame's id
        self.rahmen = {}
        self.kontexte = {}  # (session, context id) -> [frame id, its document's address]
        self.sitzungen = {}  # session -> target id, every session of the page's frames
        self.skripte = []
        self.user_agent = None
        self.einstellungen = {}
        self.navigationen = {}  # network or loader id -> Navigation
        self.oben = None  # the top's navigation under way, or the last one
        self.naechste_navigation = itertools.count(1)
        self.ohne_cache = []  # the reasons of each history navigation not served from the cache
        self.eigene_seiten = set()  # data: addresses of NavigateToString, shown as about:blank
        self.praefix = None  # the Wine prefix, for the program's drive C:
        self.ablage = tempfile.mkdtemp(prefix="win32-chromium-downloads-")
        self.downloads = {}  # guid -> Download
        self.naechster_download = itertools.count(1)
        self.ansicht = None  # the view's size in pixels, as put_Bounds gave it
        self.zoom_wirt = 1.0  # the host's ZoomFactor
        self.zoom_seite = None  # the user's own zoom of the present document, by the engine
        self.werkzeuge_geoeffnet = 0  # dev tools windows the engine would have opened
        self.fenster = []  # requests for new windows, as Page.windowOpen says
        self.ziele = []  # new page targets: the windows Chromium made for them
        self.neue_fenster = {}  # session of a new window -> its requests held meanwhile
        self._fragen = {}
        self._frage_nummern = itertools.count(1)
        self.fertig = threading.Event()
        self._puls_seit = None  # when the question to the page's renderer went unanswered
        self._puls_gemeldet = None  # when it was last reported unresponsive
        self._puls_runde = 0  # a new document's renderer: answers to the old one count not
        self.dialog = False  # a script dialog is open in the page
        threading.Thread(target=self._annehmen, daemon=True).start()
        threading.Thread(target=self._arbeiten, daemon=True).start()
        threading.Thread(target=self._pulsieren, daemon=True).start()

    # --- Plumbing ------------------------------------------------------------------

    def _annehmen(self):
        verbindung, _ = self.lauscher.accept()
        self.dll = verbindung
        for nachricht in nachrichten(lambda: verbindung.recv(1 << 20), b"\n"):
            self._arbeit.put(("dll", nachricht))

    def _arbeiten(self):
        while True:
            woher, nachricht = self._arbeit.get()
            try:
                if woher == "test":
                    nachricht()
                elif woher == "dll":
                    self._von_dll(nachricht)
                else:
                    self._von_chromium(nachricht)
            except Exception as fehler:  # a fault of the mapping: in the test's output
                was = nachricht if woher == "test" else (nachricht.get("op") or
                                                         nachricht.get("method"))
                print(f"Abbildung: {woher} {was}: {fehler!r}", flush=True)

    def melden(self, ereignis, rueckruf=None, **felder):
        """An event to the stand-in; with a callback, one whose verdict Chromium waits for."""
        nachricht = dict(felder, ereignis=ereignis)
        if rueckruf:
            nummer = next(self._frage_nummern)
            nachricht["frage"] = nummer
            self._fragen[nummer] = rueckruf
        self.verlauf.append(nachricht)
        try:
            if self.dll:
                self.dll.sendall(json.dumps(nachricht).encode() + b"\n")
        except OSError:  # the program has ended
            self.dll = None

    def rufen(self, methode, parameter=None, sitzung=None):
        return self.browser.rufen(methode, parameter, sitzung)

    def senden(self, methode, parameter=None, sitzung=None):
        self.browser.senden(methode, parameter, sitzung)

    # --- The program's calls -------------------------------------------------------

    def _von_dll(self, n):
        op = n.get("op")
        if op == "urteil":
            self.verlauf.append(n)
            rueckruf = self._fragen.pop(n.get("frage"), None)
            if rueckruf:
                rueckruf(n)
        elif op == "start":
            if self.browser_weg:
                self._browser_neu()
            self._einrichten()
            self.melden("antwort", frage=n["frage"])
        elif op == "einstellung":
            self.einstellungen[n["name"]] = n["wert"]
            if n["name"] == "UserAgent":
                self.user_agent = n["wert"]
                for sitzung in self.sitzungen:
                    self.senden("Emulation.setUserAgentOverride",
                                {"userAgent": self.user_agent}, sitzung)
        elif op == "skript":
            self.skripte.append(n["text"])
            kennung = ""
            for sitzung in self.sitzungen:
                antwort = self.rufen("Page.addScriptToEvaluateOnNewDocument",
                                     {"source": n["text"]}, sitzung)
                if sitzung == self.sitzung:
                    kennung = antwort["identifier"]
            self.melden("antwort", frage=n["frage"], kennung=kennung)
        elif op == "navigieren":
            self.senden("Page.navigate", {"url": n["adresse"]}, self.sitzung)
        elif op == "html":
            daten = base64.b64encode(n["html"].encode()).decode()
            adresse = "data:text/html;charset=utf-8;base64," + daten
            self.eigene_seiten.add(adresse)
            self.senden("Page.navigate", {"url": adresse}, self.sitzung)
        elif op == "neu_laden":
            self.senden("Page.reload", {}, self.sitzung)
        elif op == "nachricht":
            self.antworten.append(n)
            self._zustellen(n.get("rahmen") or self.haupt, n["json"])
        elif op == "cdp":
            self.senden(n["methode"], n.get("parameter") or {}, self.sitzung)
        elif op == "groesse":
            if n["breite"] > 0 and n["hoehe"] > 0:
                self.ansicht = (n["breite"], n["hoehe"])
                self._ansicht_zeigen()
        elif op == "zoom":
            # The host's factor becomes the view's own, across navigations; it takes the
            # place of a zoom of the user's and raises no event.
            self.zoom_wirt = n["wert"]
            self.zoom_seite = None
            self._ansicht_zeigen()
        elif op == "fokus":
            self.senden("Page.bringToFront", {}, self.sitzung)
        elif op == "schliessen":
            self.senden("Target.closeTarget", {"targetId": self.haupt})

    def zoom(self):
        return self.zoom_seite or self.zoom_wirt

    def _ansicht_zeigen(self):
        """The view's size and zoom: a zoomed page lays out in the view's pixels divided by
        the factor, and its devicePixelRatio is the factor (at 96 dpi), as browser zoom
        does (model: the protocol has no command for the engine's zoom)."""
        if not self.ansicht:
            return
        faktor = self.zoom()
        self.senden("Emulation.setDeviceMetricsOverride",
                    {"width": round(self.ansicht[0] / faktor),
                     "height": round(self.ansicht[1] / faktor),
                     "deviceScaleFactor": faktor, "mobile": False}, self.sitzung)

    def _nutzer_zoom(self, faktor):
        """The engine's own zoom of the present document, which the host hears of."""
        vorher = self.zoom()
        self.zoom_seite = None if faktor == self.zoom_wirt else faktor
        if self.zoom() != vorher:
            self._ansicht_zeigen()
            self.melden("zoom", wert=self.zoom())

    def _einrichten(self):
        # Downloads land under a name of Chromium's in a folder of ours; the file goes to
        # the program's ResultFilePath when it is complete, as the engine's own
        # intermediate file becomes the target only then.
        self.rufen("Browser.setDownloadBehavior", {"behavior": "allowAndName",
                                                   "downloadPath": self.ablage,
                                                   "eventsEnabled": True})
        # New windows are held until the program has decided.
        self.rufen("Target.setDiscoverTargets", {"discover": True})
        self.rufen("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                            "flatten": True})
        for ziel in self.rufen("Target.getTargets")["targetInfos"]:
            if ziel["type"] == "page":
                self.senden("Target.closeTarget", {"targetId": ziel["targetId"]})
        self.haupt = self.rufen("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.sitzung = self.rufen("Target.attachToTarget",
                                  {"targetId": self.haupt, "flatten": True})["sessionId"]
        self.rahmen[self.haupt] = Rahmen(self.haupt, None, self.sitzung)
        self._sitzung_einrichten(self.sitzung, self.haupt)
        self.fertig.set()

    def _browser_neu(self):
        """The browser process has gone and the program asks for a new view: a new Chromium,
        as a new environment starts a new browser process; what the mapping knew of the old
        one's pages goes with it."""
        self.browser.beenden()
        self.browser = Browser(lambda n: self._arbeit.put(("cdp", n)), self.browser_argumente)
        self.browser_weg = False
        self.sitzung = self.haupt = self.oben = None
        self.rahmen, self.kontexte, self.sitzungen, self.navigationen = {}, {}, {}, {}
        self.skripte, self.ziele, self.fenster = [], [], []
        self.downloads, self.neue_fenster = {}, {}
        self.user_agent = self.zoom_seite = None
        self._puls_zuruecksetzen()

    def _sitzung_einrichten(self, sitzung, ziel):
        """A target of the page (the page, or a frame of another site in a process of its
        own): its events, the binding, the scripts in the order they were added (ours
        first), and its own frames' targets held until they have all of it."""
        self.sitzungen[sitzung] = ziel
        for methode, parameter in [
                ("Page.enable", {}), ("Runtime.enable", {}), ("Network.enable", {}),
                ("Page.setLifecycleEventsEnabled", {"enabled": False}),
                ("Runtime.addBinding", {"name": BINDUNG}),
                ("Page.addScriptToEvaluateOnNewDocument", {"source": SCHNITTSTELLE})]:
            self.rufen(methode, parameter, sitzung)
        for skript in self.skripte:
            self.rufen("Page.addScriptToEvaluateOnNewDocument", {"source": skript}, sitzung)
        if self.user_agent:
            self.rufen("Emulation.setUserAgentOverride", {"userAgent": self.user_agent}, sitzung)
        self.rufen("Emulation.setFocusEmulationEnabled", {"enabled": True}, sitzung)
        self.rufen("Fetch.enable", {"patterns": [{"urlPattern": "*", "resourceType": "Document",
                                                  "requestStage": "Request"}]}, sitzung)
        self.rufen("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                            "flatten": True}, sitzung)

    # --- What Chromium does --------------------------------------------------------

    def _von_chromium(self, n):
        methode = n.get("method")
        p = n.get("params", {})
        sitzung = n.get("sessionId")
        behandeln = getattr(self, "_" + methode.replace(".", "_"), None)
        if behandeln:
            behandeln(p, sitzung)

    def _Target_attachedToTarget(self, p, sitzung):
        neue = p["sessionId"]
        info = p["targetInfo"]
        if sitzung is None and info["type"] == "page" and self.haupt and \
                info["targetId"] != self.haupt:
            return self._neues_fenster(neue, info)
        if sitzung in self.sitzungen and info["type"] == "iframe":
            rahmen = self.rahmen.get(info["targetId"])
            if rahmen:
                rahmen.sitzung = neue
            self._sitzung_einrichten(neue, info["targetId"])
        if p.get("waitingForDebugger"):
            self.senden("Runtime.runIfWaitingForDebugger", {}, neue)

    def _Target_detachedFromTarget(self, p, sitzung):
        self.sitzungen.pop(p.get("sessionId"), None)

    def _Page_frameAttached(self, p, sitzung):
        kennung = p["frameId"]
        if kennung not in self.rahmen:
            self.rahmen[kennung] = Rahmen(kennung, p.get("parentFrameId"), sitzung)
        rahmen = self.rahmen[kennung]
        # The engine reports the top document's own frames; deeper ones only to a
        # frame's FrameCreated, which the program does not take.
        if rahmen.eltern == self.haupt and not rahmen.gemeldet:
            rahmen.gemeldet = True
            self.melden("rahmen", kennung=kennung, name="")

    def _Page_frameDetached(self, p, sitzung):
        if p.get("reason") == "swap":  # on to another process: the same frame
            return
        rahmen = self.rahmen.pop(p["frameId"], None)
        if rahmen and rahmen.gemeldet:
            self.melden("rahmen_weg", rahmen=rahmen.kennung)

    def _adresse(self, frame):
        adresse = frame.get("unreachableUrl") or frame["url"] + frame.get("urlFragment", "")
        return "about:blank" if adresse in self.eigene_seiten else adresse

    def _Page_frameNavigated(self, p, sitzung):
        frame = p["frame"]
        rahmen = self.rahmen.get(frame["id"])
        if not rahmen:
            rahmen = self.rahmen[frame["id"]] = Rahmen(frame["id"], frame.get("parentId"),
                                                       sitzung)
        rahmen.adresse = self._adresse(frame)
        rahmen.sitzung = sitzung
        if frame["id"] == self.haupt:
            self._puls_zuruecksetzen()  # the new document may have a renderer of its own
            navigation = self.navigationen.get(frame.get("loaderId")) or self.oben
            if navigation is None or navigation.festgeschrieben:
                navigation = self._navigation_beginnt_ohne_halt(rahmen.adresse, frame["loaderId"])
            navigation.festgeschrieben = True
            navigation.fehlerseite = "unreachableUrl" in frame
            self.melden("inhalt_laedt", navigation=navigation.nummer, adresse=rahmen.adresse,
                        fehlerseite=navigation.fehlerseite, rahmen=None)
            # The user's own zoom is the page's only, and the new one has the host's; the
            # engine says so right after ContentLoading. Its memory of the zoom per site is
            # not modelled.
            if self.zoom_seite:
                self._nutzer_zoom(self.zoom_wirt)
            # A document back from the back/forward cache is complete at its commit and
            # fires no load event: its navigation ends here (model).
            if p.get("type") == "BackForwardCacheRestore":
                self._beenden(navigation)
        elif rahmen.gemeldet:
            rahmen.navigation = self.navigationen.get(frame.get("loaderId"))
            if rahmen.navigation:
                rahmen.navigation.festgeschrieben = True
            self.melden("inhalt_laedt", navigation=0, adresse=rahmen.adresse,
                        rahmen=rahmen.kennung)

    def _Page_backForwardCacheNotUsed(self, p, sitzung):
        # Why a history navigation of the top got a new document: for the tests' output.
        self.ohne_cache.append([g["reason"] for g in p.get("notRestoredExplanations", [])])

    def _Page_navigatedWithinDocument(self, p, sitzung):
        rahmen = self.rahmen.get(p["frameId"])
        if rahmen:
            rahmen.adresse = p["url"]
            if (rahmen.sitzung, rahmen.kontext) in self.kontexte:
                self.kontexte[(rahmen.sitzung, rahmen.kontext)][1] = p["url"]
            if rahmen.kennung == self.haupt:
                self.melden("quelle", adresse=p["url"], rahmen=None)

    def _navigation_beginnt_ohne_halt(self, adresse, loader):
        """A navigation Fetch does not see (about:, data:, blob:): reported, not held."""
        navigation = Navigation(next(self.naechste_navigation), adresse)
        self.navigationen[loader] = navigation
        self.oben = navigation
        def urteil(antwort):
            # Not held: the cancel stops what has not arrived by then (model).
            if antwort.get("abbrechen"):
                navigation.beendet = True
                self.senden("Page.stopLoading", {}, self.sitzung)
        self.melden("navigation_beginnt", urteil, navigation=navigation.nummer,
                    adresse=adresse, rahmen=None)
        return navigation

    def _Page_frameStartedNavigating(self, p, sitzung):
        if p["frameId"] != self.haupt or wird_gehalten(p["url"]):
            return
        if p["navigationType"] in ("historySameDocument", "sameDocument"):
            return
        adresse = "about:blank" if p["url"] in self.eigene_seiten else p["url"]
        self._navigation_beginnt_ohne_halt(adresse, p["loaderId"])

    def _Fetch_requestPaused(self, p, sitzung):
        if sitzung in self.neue_fenster:
            self.neue_fenster[sitzung].append(p["requestId"])
            self._ziel_adresse(sitzung=sitzung, adresse=p["request"]["url"])
            return
        kennung = p["frameId"]
        anfrage = p["requestId"]
        rahmen = self.rahmen.get(kennung)
        weiter = lambda: self.senden("Fetch.continueRequest", {"requestId": anfrage}, sitzung)  # noqa: E731
        if kennung != self.haupt and not (rahmen and rahmen.gemeldet):
            return weiter()
        netz = p.get("networkId") or anfrage
        adresse = p["request"]["url"]
        oben = kennung == self.haupt
        vorige = self.navigationen.get(netz)
        navigation = vorige or Navigation(next(self.naechste_navigation), adresse)
        navigation.rahmen = None if oben else kennung
        self.navigationen[netz] = navigation

        def urteil(antwort):
            if antwort.get("abbrechen"):
                self.senden("Fetch.failRequest", {"requestId": anfrage, "errorReason": "Aborted"},
                            sitzung)
                if oben:
                    navigation.beendet = True
                    self.melden("navigation_ende", navigation=navigation.nummer, erfolg=False,
                                status=STATUS_ABGEBROCHEN, http=0, adresse=adresse)
                return
            if oben:
                self.oben = navigation
            weiter()
        self.melden("navigation_beginnt", urteil, navigation=navigation.nummer, adresse=adresse,
                    umgeleitet=vorige is not None, nutzer=False,
                    rahmen=None if oben else kennung)

    def _Network_responseReceived(self, p, sitzung):
        navigation = self.navigationen.get(p.get("loaderId"))
        if p.get("type") == "Document" and navigation:
            navigation.http = p["response"]["status"]

    def _Network_loadingFailed(self, p, sitzung):
        navigation = self.navigationen.get(p["requestId"])
        if navigation is None or p.get("type") != "Document" or navigation.beendet:
            return
        if navigation is not self.oben and not navigation.rahmen:
            return
        navigation.fehler = p.get("errorText", "")
        # Chromium aborts a navigation whose answer brings no document: a 204 or 205
        # (kept: cancelled, with its status), or one it hands to a download, which the
        # engine ends as a download's (model).
        if navigation.fehler == "net::ERR_ABORTED" and 200 <= navigation.http < 300 and \
                navigation.http not in (204, 205) and not navigation.festgeschrieben:
            navigation.fehler, navigation.http = "net::ERR_CONNECTION_ABORTED", 0
        self._beenden(navigation)

    def _Page_loadEventFired(self, p, sitzung):
        if sitzung == self.sitzung and self.oben and self.oben.festgeschrieben:
            self._beenden(self.oben)

    def _Page_frameStoppedLoading(self, p, sitzung):
        # A frame's document has loaded (the protocol has no load event for a frame).
        rahmen = self.rahmen.get(p["frameId"])
        if rahmen and rahmen.gemeldet and rahmen.navigation:
            self._beenden(rahmen.navigation)

    def _beenden(self, navigation):
        if navigation.beendet:
            return
        navigation.beendet = True
        if navigation.fehler:
            status = FEHLERSTATUS.get(navigation.fehler, 0)
            erfolg = False
        else:
            status = 0
            erfolg = not navigation.fehlerseite and not navigation.http >= 400
        self.melden("navigation_ende", navigation=navigation.nummer, erfolg=erfolg,
                    status=status, http=navigation.http, adresse=navigation.adresse,
                    netzfehler=navigation.fehler, rahmen=navigation.rahmen)

    def _Runtime_executionContextCreated(self, p, sitzung):
        kontext = p["context"]
        daten = kontext.get("auxData", {})
        rahmen = self.rahmen.get(daten.get("frameId"))
        if rahmen and daten.get("isDefault"):
            rahmen.kontext = kontext["id"]
            rahmen.sitzung = sitzung
            rahmen.kontexte.append((sitzung, kontext["id"]))
            del rahmen.kontexte[:-4]
            # The document's own address, kept with its context: a message it sends after
            # its frame has moved on still speaks for this document, not the next. A
            # document back from the back/forward cache brings its context again (the same
            # uniqueId), before its commit: it keeps the address it had.
            schluessel = (sitzung, kontext["id"])
            bekannt = self.kontexte.get(schluessel)
            if not bekannt or bekannt[2] != kontext.get("uniqueId"):
                self.kontexte[schluessel] = [rahmen.kennung, rahmen.adresse,
                                             kontext.get("uniqueId")]

    def _Runtime_bindingCalled(self, p, sitzung):
        kontext = self.kontexte.get((sitzung, p["executionContextId"]))
        if p["name"] != BINDUNG or not kontext:
            return
        kennung, adresse, _ = kontext
        rahmen = self.rahmen.get(kennung)
        # The top document's messages go to the view, its own frames' to each frame;
        # deeper frames reach nobody.
        if kennung == self.haupt:
            self.melden("nachricht", rahmen=None, adresse=adresse, json=p["payload"])
        elif rahmen and rahmen.gemeldet:
            self.melden("nachricht", rahmen=kennung, adresse=adresse, json=p["payload"])

    def _zustellen(self, kennung, text):
        """To the frame's current document: the newest of its main-world contexts that
        Chromium still knows. A context is reported for a navigation's new document before
        that document is there (the old one still runs and is the frame's document until
        the commit); evaluating there fails, and the message goes to the one before."""
        rahmen = self.rahmen.get(kennung)
        if not rahmen:
            return
        kandidaten = [k for k in reversed(rahmen.kontexte)]

        def versuchen(antwort=None):
            if antwort is not None and "error" not in antwort:
                return
            if not kandidaten:
                return
            sitzung, kontext = kandidaten.pop(0)
            self.browser.senden("Runtime.evaluate",
                                {"expression": f"__standinZustellen({text})",
                                 "contextId": kontext}, sitzung, versuchen)
        versuchen()

    def _Target_targetCrashed(self, p, sitzung):
        # The page's renderer, or a frame's in a process of its own (a target of its own),
        # as the browser's target discovery reports it, with Chromium's termination status
        # as the reason (model: the reference gives no table of them). Other targets (new
        # windows, the browser's own pages) are not the view's.
        if sitzung is not None:
            return
        if p["targetId"] == self.haupt:
            art = RENDERER_WEG
            self._puls_zuruecksetzen()  # gone, not hung
        elif p["targetId"] in self.sitzungen.values():
            art = RAHMEN_WEG
        else:
            return
        self.melden("prozess_weg", prozess=art, grund=ABBRUCHGRUND.get(p["status"], 0))

    def _Standin_browserWeg(self, p, sitzung):
        # The view goes with the browser process; for this kind the reason is always
        # UNEXPECTED.
        self.browser_weg = True
        self.melden("prozess_weg", prozess=BROWSER_WEG, grund=GRUND_UNERWARTET)

    # --- The page's renderer hanging (model) ------------------------------------------------

    def _pulsieren(self):
        while True:
            time.sleep(1)
            self._arbeit.put(("test", self._puls))

    def _puls(self):
        """The protocol reports no hang: the mapping asks the page's renderer a trifle
        (Runtime.evaluate, which the renderer's main thread answers) once a second. Left
        unanswered for HAENGT seconds, the page is reported unresponsive, and again every
        HAENGT seconds while it stays so (model). A page with a script dialog open is
        waiting, not hung, as the engine's hang watch stops for dialogs."""
        if not self.sitzung or self.dialog or self.browser_weg:
            return
        jetzt = time.monotonic()
        if self._puls_seit is None:
            self._puls_seit = jetzt
            runde = self._puls_runde

            def beantwortet(antwort):
                self._arbeit.put(("test", lambda: self._puls_beantwortet(runde)))
            self.browser.senden("Runtime.evaluate", {"expression": "0"}, self.sitzung,
                                beantwortet)
        elif jetzt - (self._puls_gemeldet or self._puls_seit) >= HAENGT:
            self._puls_gemeldet = jetzt
            self.melden("prozess_weg", prozess=RENDERER_HAENGT, grund=GRUND_HAENGT)

    def _puls_beantwortet(self, runde):
        if runde == self._puls_runde:
            self._puls_seit = self._puls_gemeldet = None

    def _puls_zuruecksetzen(self):
        self._puls_runde += 1
        self._puls_seit = self._puls_gemeldet = None

    def _Page_javascriptDialogOpening(self, p, sitzung):
        if sitzung == self.sitzung:
            self.dialog = True

    def _Page_javascriptDialogClosed(self, p, sitzung):
        if sitzung == self.sitzung:
            self.dialog = False
            self._puls_zuruecksetzen()

    # --- New windows ----------------------------------------------------------------

    def _Page_windowOpen(self, p, sitzung):
        self.fenster.append({"adresse": p["url"], "nutzer": p.get("userGesture", False)})
        self._fenster_melden()

    def _neues_fenster(self, sitzung, info):
        """A page the page opened: its navigation held (Fetch, in the new target) until the
        program's NewWindowRequested handlers are done; closed unseen when they handled it.
        The target itself runs on at once: the opener's window.open waits for it."""
        self.neue_fenster[sitzung] = []
        try:
            self.rufen("Fetch.enable", {"patterns": [{"urlPattern": "*"}]}, sitzung)
        except Fehler:  # gone already
            return
        self.senden("Runtime.runIfWaitingForDebugger", {}, sitzung)
        self.ziele.append({"ziel": info["targetId"], "sitzung": sitzung,
                           "adresse": info.get("url") or None,
                           "oeffner": bool(info.get("openerId"))})
        self._fenster_melden()

    def _ziel_adresse(self, kennung=None, sitzung=None, adresse=None):
        for ziel in self.ziele:
            if (ziel["ziel"] == kennung or ziel["sitzung"] == sitzung) and not ziel["adresse"] \
                    and adresse:
                ziel["adresse"] = adresse
                self._fenster_melden()

    def _Target_targetInfoChanged(self, p, sitzung):
        # A new tab's navigation may have left before its session could hold it: its
        # address then comes with the target's.
        self._ziel_adresse(kennung=p["targetInfo"]["targetId"], adresse=p["targetInfo"]["url"])

    def _Target_targetDestroyed(self, p, sitzung):
        # A window Chromium closed itself (an external scheme it handed on): a request
        # for it still waits for its target.
        for ziel in self.ziele:
            if ziel["ziel"] == p["targetId"] and not ziel["adresse"]:
                ziel["weg"] = True
        self._fenster_melden()

    def _fenster_melden(self):
        """Page.windowOpen names the address and the gesture, the attached target is the
        window; they arrive in either order and pair up by address. A window without an
        opener (a middle click's background tab) has no Page.windowOpen: its own address,
        a user's click (model). A request of an external scheme (mailto:, tel:) pairs with
        a window whose address has not come, since none will."""
        def gleich(a, b):
            return urllib.parse.urlsplit(a or "")._replace(fragment="") == \
                urllib.parse.urlsplit(b or "")._replace(fragment="")
        for ziel in [z for z in self.ziele if not z.get("gemeldet")]:
            anfrage = None
            if ziel["adresse"] and ziel["adresse"] != "about:blank":
                anfrage = next((f for f in self.fenster if not f.get("gemeldet") and
                                gleich(f["adresse"].lower(), ziel["adresse"].lower())), None)
                if anfrage is None and not ziel["oeffner"] and ziel["adresse"]:
                    anfrage = {"adresse": ziel["adresse"], "nutzer": True}
            elif not ziel["adresse"]:
                anfrage = next((f for f in self.fenster if not f.get("gemeldet") and
                                urllib.parse.urlsplit(f["adresse"]).scheme not in
                                ("http", "https", "about", "data", "blob", "")), None)
            elif ziel["adresse"] == "about:blank":
                anfrage = next((f for f in self.fenster if not f.get("gemeldet") and
                                f["adresse"] in ("about:blank", "")), None)
            if anfrage is None:
                continue
            anfrage["gemeldet"] = ziel["gemeldet"] = True

            def urteil(antwort, ziel=ziel):
                gehalten = self.neue_fenster.pop(ziel["sitzung"], [])
                if antwort.get("handled") and not antwort.get("neues_fenster"):
                    self.senden("Target.closeTarget", {"targetId": ziel["ziel"]})
                    return
                for anfrage_nr in gehalten:
                    self.senden("Fetch.continueRequest", {"requestId": anfrage_nr},
                                ziel["sitzung"])
                self.senden("Fetch.disable", {}, ziel["sitzung"])
            self.melden("neues_fenster", urteil, adresse=anfrage["adresse"],
                        nutzer=anfrage["nutzer"])

    # --- Downloads --------------------------------------------------------------------

    def linux_pfad(self, pfad):
        """A Windows path of the program as Wine's drives map it: Z: is /, C: the prefix's
        drive_c."""
        laufwerk, _, rest = pfad.partition(":")
        rest = rest.replace("\\", "/")
        if laufwerk.upper() == "Z":
            return rest
        if laufwerk.upper() == "C" and self.praefix:
            return os.path.join(self.praefix, "drive_c") + rest
        return None

    def _Browser_downloadWillBegin(self, p, sitzung):
        nummer = next(self.naechster_download)
        download = {"nr": nummer, "pfad": None, "abgebrochen": False, "ende": None}
        self.downloads[p["guid"]] = download
        # Where the engine would put it: the user's Downloads folder, the server's name.
        vorschlag = f"C:\\users\\{NUTZER}\\Downloads\\{p['suggestedFilename']}"

        def urteil(antwort):
            download["pfad"] = antwort.get("pfad") or vorschlag
            if antwort.get("abbrechen"):
                download["abgebrochen"] = True
                self.senden("Browser.cancelDownload", {"guid": p["guid"]})
            if download["ende"]:
                self._download_ende(p["guid"], download["ende"])
        # The navigation it came from brings no document: the engine's end of it.
        if self.oben and not self.oben.festgeschrieben and not self.oben.beendet and \
                self.oben.adresse == p["url"]:
            self.oben.fehler = "net::ERR_CONNECTION_ABORTED"
            self._beenden(self.oben)
        self.melden("download", urteil, nr=nummer, adresse=p["url"], pfad=vorschlag, gesamt=-1)

    def _Browser_downloadProgress(self, p, sitzung):
        download = self.downloads.get(p["guid"])
        if not download:
            return
        if p["state"] == "inProgress":
            self.melden("download_bytes", nr=download["nr"], empfangen=p["receivedBytes"],
                        gesamt=p["totalBytes"] or -1)
        elif download["pfad"] is None:
            download["ende"] = p  # the verdict has not come yet
        else:
            self._download_ende(p["guid"], p)

    def _download_ende(self, guid, p):
        download = self.downloads.pop(guid)
        erfolg = p["state"] == "completed" and not download["abgebrochen"]
        if erfolg:
            ziel = self.linux_pfad(download["pfad"])
            try:
                shutil.move(os.path.join(self.ablage, guid), ziel)
            except (OSError, TypeError):
                erfolg = False  # the engine cannot write its target: interrupted
        self.melden("download_ende", nr=download["nr"], erfolg=erfolg,
                    empfangen=p["receivedBytes"], gesamt=p["totalBytes"] or -1)

    # --- For the tests ---------------------------------------------------------------

    def js(self, rumpf, rahmen=None, sekunden=30):
        """The body of an async function, run in the top document (or a frame); its value."""
        ziel = self.rahmen.get(rahmen or self.haupt)
        parameter = {"expression": f"(async () => {{ {rumpf} }})()", "awaitPromise": True,
                     "returnByValue": True}
        if ziel and ziel.kontext and rahmen:
            parameter["contextId"] = ziel.kontext
        ergebnis = self.browser.rufen("Runtime.evaluate", parameter,
                                      ziel.sitzung if ziel else self.sitzung, sekunden)
        if "exceptionDetails" in ergebnis:
            raise Fehler(ergebnis["exceptionDetails"].get("exception", {}).get(
                "description", ergebnis["exceptionDetails"].get("text")))
        return ergebnis["result"].get("value")

    def warten_auf_seite(self, pfad_ende, sekunden=30):
        frist = time.monotonic() + sekunden
        while time.monotonic() < frist:
            try:
                if self.js("return document.readyState == 'complete' && location.href;",
                           sekunden=5).endswith(pfad_ende):
                    return
            except (Fehler, AttributeError):
                pass
            time.sleep(0.1)
        raise TimeoutError(f"Seite {pfad_ende}")

    def klicken(self, x, y, knopf="left"):
        """A real click (with its user activation) at page coordinates."""
        for art in ("mousePressed", "mouseReleased"):
            self.browser.rufen("Input.dispatchMouseEvent",
                               {"type": art, "x": x, "y": y, "button": knopf, "clickCount": 1},
                               self.sitzung)

    def taste(self, taste, code, schluessel, strg=False, umschalt=False, alt=False):
        """A key pressed with the focus in the page: the engine asks the host first
        (AcceleratorKeyPressed); a key no handler took goes to the page as real input."""
        fertig = threading.Event()
        ergebnis = {}

        def weiter(urteil):
            ergebnis.update(urteil)
            genommen = urteil.get("handled")
            if not genommen and (taste == 0x74 or (strg and taste == ord("R"))):
                # The engine's own reload keys; the protocol's key events reach only the
                # page, not the browser's accelerators (model).
                self.senden("Page.reload", {}, self.sitzung)
            elif not genommen and strg and not alt and taste in ZOOMTASTEN:
                # Its own zoom keys: a step for the present document, Ctrl+0 back to the
                # host's factor (model, from the reference's ZoomFactor).
                richtung = ZOOMTASTEN[taste]
                jetzt = self.zoom()
                stufen = [z for z in ZOOMSTUFEN if (z > jetzt + 0.001 if richtung > 0 else
                                                    z < jetzt - 0.001)]
                faktor = self.zoom_wirt if richtung == 0 else \
                    (stufen[0] if richtung > 0 else stufen[-1]) if stufen else jetzt
                self._nutzer_zoom(faktor)
            elif not genommen and (taste, strg and umschalt) in WERKZEUGTASTEN and \
                    self.einstellungen.get("AreDevToolsEnabled", True):
                # Its dev tools window, which headless Chromium does not have (model).
                self.werkzeuge_geoeffnet += 1
            elif not genommen:
                modifikatoren = (2 if strg else 0) | (8 if umschalt else 0) | (1 if alt else 0)
                for art in ("rawKeyDown", "keyUp"):
                    self.senden("Input.dispatchKeyEvent",
                                {"type": art, "modifiers": modifikatoren,
                                 "windowsVirtualKeyCode": taste, "code": code,
                                 "key": schluessel}, self.sitzung)
            fertig.set()
        self._arbeit.put(("test", lambda: self.melden("taste", weiter, taste=taste, strg=strg,
                                                       umschalt=umschalt, alt=alt)))
        fertig.wait(20)
        return ergebnis.get("handled")

    def zwischenablage(self, herkunft):
        """The text on the engine's clipboard, as a page of this origin reads it."""
        self.rufen("Browser.grantPermissions", {"permissions": ["clipboardReadWrite"],
                                                "origin": herkunft})
        return self.js("return await navigator.clipboard.readText();")

    def ablegen(self, x, y, dateien):
        """Files dragged from outside and dropped at page coordinates, as a user does."""
        daten = {"items": [], "files": dateien, "dragOperationsMask": 1}
        for art in ("dragEnter", "dragOver", "drop"):
            self.browser.rufen("Input.dispatchDragEvent",
                               {"type": art, "x": x, "y": y, "data": daten}, self.sitzung)

    def renderer_toeten(self):
        """Every renderer process of this Chromium killed, as from outside (SIGKILL)."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                # One string, the arguments apart or not: a renderer the zygote forked
                # writes its own title over them.
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    befehl = f.read().replace(b"\0", b" ")
                if b"--type=renderer" in befehl and self.browser.profil.encode() in befehl:
                    os.kill(int(pid), signal.SIGKILL)
            except OSError:  # gone meanwhile, or not ours to read
                pass

    def ereignisse(self, art):
        return [e for e in list(self.verlauf) if e.get("ereignis") == art]

    def beenden(self):
        self.browser.beenden()
        self.lauscher.close()
        shutil.rmtree(self.ablage, ignore_errors=True)


def starten(name, browser_argumente=()):
    """The mapping with its Chromium, or the test's end with a skip when Chromium cannot
    start at all here."""
    if not os.access(CHROMIUM, os.X_OK):
        print(f"übersprungen: kein Chromium unter {CHROMIUM}", flush=True)
        raise SystemExit(SKIP)
    abbildung = Abbildung(browser_argumente)
    try:
        version = abbildung.rufen("Browser.getVersion")
    except Fehler:
        with open(abbildung.browser.fehlerdatei, "rb") as f:
            grund = f.read().decode("utf-8", "replace").strip().splitlines()[-1:]
        abbildung.beenden()
        print(f"übersprungen: Chromium startet nicht ({' '.join(grund) or 'ohne Meldung'})",
              flush=True)
        raise SystemExit(SKIP)
    print(f"{name}: {version['product']}", flush=True)
    return abbildung
