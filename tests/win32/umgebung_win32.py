"""What every test of the Win32 backend needs: a Wine prefix of its own (hard-linked from
the template the fixture made), an X server of its own, the program in a folder of its own
with the stand-in engine beside it as WebView2Loader.dll, and the stand-in's control
folder: commands in, log out."""

import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from faelle import (KENNUNG, UA, ende, fehler, fenster_suchen, fensterzustand,  # noqa: E402,F401
                    pruefen, warten)

PROGRAMM = os.environ.get("WIN32_PROGRAMM", "")
STANDIN = os.environ.get("WIN32_STANDIN", "")
WINE = os.environ.get("WIN32_WINE", "/usr/lib/wine/wine64")
VORLAGE = os.environ.get("WIN32_PRAEFIX", "")
NUTZER = "root" if os.getuid() == 0 else os.environ.get("USER", "user")


def herkunft(adresse):
    """The origin a document at this address has unless it is sandboxed, serialized as the
    engine gives it to scripts; "null" for an address without one (about:, data:)."""
    teile = urllib.parse.urlsplit(adresse)
    if teile.scheme not in ("http", "https") or not teile.hostname:
        return "null"
    standard = {"http": 80, "https": 443}[teile.scheme]
    port = f":{teile.port}" if teile.port and teile.port != standard else ""
    return f"{teile.scheme}://{teile.hostname}{port}"


def bruecken_aufruf(kennung, befehl, herkunft_):
    """A call as transport.js posts it: the name as a JSON string literal, as the bridge
    script makes it, and the document's origin as the transport read it."""
    return json.dumps({"call": kennung, "command": json.dumps(befehl), "arguments": "{}",
                       "origin": herkunft_})


def angezeigt(text):
    """A menu text as the menu shows it: "&" marks the next letter as the Alt key, "&&" is
    one "&"."""
    return text.replace("&&", "\0").replace("&", "").replace("\0", "&")


def windows_pfad(pfad):
    """A Linux path as the program sees it through Wine's drive Z:."""
    return "Z:" + os.path.abspath(pfad).replace("/", "\\")


def praefix_vorlage_anlegen(ziel):
    """The fixture: one prefix made by wineboot, whose user folders point into it."""
    home = os.path.join(ziel, "home")
    os.makedirs(home, exist_ok=True)
    praefix = os.path.join(ziel, "praefix")
    shutil.rmtree(praefix, ignore_errors=True)
    umgebung = dict(os.environ, WINEPREFIX=praefix, HOME=home, WINEDEBUG="-all",
                    WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml=")
    umgebung.pop("DISPLAY", None)
    subprocess.run([WINE, "wineboot", "-i"], env=umgebung, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wine hands web and mail addresses to the first of its lists that starts, and its
    # lists begin with /usr/bin/open, which no fake on PATH can replace: only the fakes.
    for wert, programm in (("Browsers", "xdg-open"), ("Mailers", "xdg-email")):
        subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", wert,
                        "/t", "REG_SZ", "/d", programm, "/f"], env=umgebung, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # By default Wine makes a window its foreground window when a window manager sends it
    # WM_TAKE_FOCUS, and Xvfb has none: only Wine's own activation moved the foreground then,
    # not the tests' X focus, and after four dialogs closed at once the main window could
    # stay without it for good. Without "take focus", each FocusIn moves it.
    subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "UseTakeFocus",
                    "/t", "REG_SZ", "/d", "N", "/f"], env=umgebung, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=umgebung, check=True)


_anzeigen = {}


def anzeige(groesse="3840x2400"):
    """An X server of this test's own with one screen of this size; -displayfd picks a free
    display. By default large enough for the window at 144 dpi, which the system would
    otherwise fit to the screen."""
    if groesse not in _anzeigen:
        lesen, schreiben = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(schreiben), "-screen", "0",
                                 f"{groesse}x24", "-nolisten", "tcp"], pass_fds=(schreiben,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(schreiben)
        with os.fdopen(lesen) as f:
            nummer = f.readline().strip()
        if not nummer:
            raise RuntimeError("Xvfb startet nicht")
        _anzeigen[groesse] = ":" + nummer
        atexit.register(xvfb.kill)
    return _anzeigen[groesse]


class Programm:
    """One run of the program under Wine with the stand-in engine (or without one)."""

    def __init__(self, name, dpi=96, engine=True, modus=None, zusatz=None, verzoegerung=None,
                 bildschirm="3840x2400"):
        self.bildschirm = bildschirm
        self.wurzel = tempfile.mkdtemp(prefix=f"win32-{name}-")
        atexit.register(shutil.rmtree, self.wurzel, ignore_errors=True)
        self.praefix = os.path.join(self.wurzel, "praefix")
        # Hard links: the system files are shared, the registry files are the test's own.
        subprocess.run(["cp", "-al", os.path.join(VORLAGE, "praefix"), self.praefix], check=True)
        for datei in ("system.reg", "user.reg", "userdef.reg"):
            pfad = os.path.join(self.praefix, datei)
            if os.path.exists(pfad):
                inhalt = open(pfad, "rb").read()
                os.unlink(pfad)
                open(pfad, "wb").write(inhalt)
        self.home = os.path.join(self.wurzel, "home")
        self.downloads = os.path.join(self.home, "Downloads")
        os.makedirs(self.downloads)
        profil = os.path.join(self.praefix, "drive_c", "users", NUTZER)
        link = os.path.join(profil, "Downloads")
        if os.path.islink(link) or os.path.exists(link):
            os.unlink(link)
        os.symlink(self.downloads, link)
        self.appdata = os.path.join(profil, "AppData", "Roaming")
        self.steuerung = os.path.join(self.wurzel, "steuerung")
        os.makedirs(self.steuerung)
        self.ordner = os.path.join(self.wurzel, "programm")
        os.makedirs(self.ordner)
        self.exe = os.path.join(self.ordner, os.path.basename(PROGRAMM))
        shutil.copy(PROGRAMM, self.exe)
        if engine:
            shutil.copy(STANDIN, os.path.join(self.ordner, "WebView2Loader.dll"))
        # Stand-ins for the default applications Wine hands web and mail addresses to.
        self.geoeffnet_datei = os.path.join(self.wurzel, "geoeffnet.txt")
        self.werkzeuge = os.path.join(self.wurzel, "werkzeuge")
        os.makedirs(self.werkzeuge)
        for werkzeug in ("xdg-open", "xdg-email"):
            pfad = os.path.join(self.werkzeuge, werkzeug)
            with open(pfad, "w") as f:
                f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.geoeffnet_datei}"\n')
            os.chmod(pfad, 0o755)
        self.modus = modus
        self.verzoegerung = verzoegerung  # ms until the stand-in gives the controller
        self.zusatz = zusatz or {}
        self.prozess = None
        self.gelesen = 0
        self.protokoll = []
        self.nummer = 0
        if dpi != 96:
            self.wine(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                       "REG_DWORD", "/d", str(dpi), "/f"])

    def umgebung(self):
        umgebung = dict(os.environ, WINEPREFIX=self.praefix, HOME=self.home, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winedbg.exe=d", DISPLAY=anzeige(self.bildschirm),
                        APPHUELLE_STANDIN=windows_pfad(self.steuerung),
                        PATH=self.werkzeuge + os.pathsep + os.environ.get("PATH", ""))
        if self.modus:
            umgebung["APPHUELLE_STANDIN_MODUS"] = self.modus
        if self.verzoegerung:
            umgebung["APPHUELLE_STANDIN_VERZOEGERUNG"] = str(self.verzoegerung)
        umgebung.update(self.zusatz)
        return umgebung

    def wine(self, argumente):
        subprocess.run([WINE] + argumente, env=self.umgebung(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def geoeffnet(self):
        """What the default applications were asked to open, one address a line."""
        if not os.path.exists(self.geoeffnet_datei):
            return []
        with open(self.geoeffnet_datei) as f:
            return f.read().splitlines()

    def ordnerdatei(self):
        return os.path.join(self.appdata, KENNUNG, "export-ordner.txt")

    def ordner_merken(self, pfad):
        os.makedirs(os.path.dirname(self.ordnerdatei()), exist_ok=True)
        with open(self.ordnerdatei(), "w") as f:
            f.write(windows_pfad(pfad))

    def starten(self, argumente=()):
        # Standard error into a file, not a pipe: Wine's own processes, started with the
        # program, may inherit it and hold a pipe open long after the program has ended.
        self.fehlerdatei = os.path.join(self.wurzel, "stderr.txt")
        with open(self.fehlerdatei, "wb") as fehler:
            self.prozess = subprocess.Popen([WINE, self.exe] + list(argumente),
                                            env=self.umgebung(), stdout=subprocess.DEVNULL,
                                            stderr=fehler)
        return self

    # --- The stand-in's log and commands -----------------------------------------------

    def lesen(self):
        pfad = os.path.join(self.steuerung, "protokoll.jsonl")
        if os.path.exists(pfad):
            with open(pfad, "rb") as f:
                f.seek(self.gelesen)
                rest = f.read()
            fertig = rest.rfind(b"\n") + 1
            self.gelesen += fertig
            for zeile in rest[:fertig].splitlines():
                self.protokoll.append(json.loads(zeile))
        return self.protokoll

    def ereignisse(self, art):
        return [e for e in self.lesen() if e.get("ereignis") == art]

    def warten_auf(self, art, bedingung=lambda e: True, sekunden=20.0, anzahl=1):
        def suchen():
            treffer = [e for e in self.ereignisse(art) if bedingung(e)]
            return treffer if len(treffer) >= anzahl else None
        return warten(suchen, sekunden, f"Ereignis {art}")[anzahl - 1]

    def befehl(self, art, **felder):
        self.nummer += 1
        name = f"befehl-{self.nummer:06d}.json"
        vorlaeufig = os.path.join(self.steuerung, "schreiben-" + name)
        with open(vorlaeufig, "w") as f:
            json.dump(dict(felder, art=art), f)
        os.rename(vorlaeufig, os.path.join(self.steuerung, name))

    def abfrage(self, art, ereignis, **felder):
        """A command whose answer is the next event of its kind."""
        vorher = len(self.ereignisse(ereignis))
        self.befehl(art, **felder)
        return self.warten_auf(ereignis, anzahl=vorher + 1)

    def navigation(self):
        return self.warten_auf("navigation", sekunden=40)

    def aufruf(self, befehl, quelle, rahmen=None, kennung=None, origin=None):
        """A bridge call from the document at `quelle` (the top's, unless `rahmen` names a
        frame), whose origin is its address's unless `origin` says otherwise; returns where
        the engine was given the reply and the reply, as {"antwort": value} or
        {"ablehnung": value}."""
        self.nummer += 1
        kennung = kennung or f"test:{self.nummer}"
        nachricht = bruecken_aufruf(kennung, befehl,
                                    herkunft(quelle) if origin is None else origin)
        oben = {} if rahmen else {"oben": quelle}
        self.befehl("nachricht", quelle=quelle, json=nachricht, rahmen=rahmen, **oben)
        antwort = self.warten_auf("antwort", lambda e: e["json"].get("call") == kennung)
        art = "antwort" if antwort["json"]["ok"] is True else "ablehnung"
        return antwort["rahmen"], {art: antwort["json"]["value"]}

    def menue(self, roh=False):
        """The menu bar as "Submenu/Entry" texts, as shown on screen (roh: as the stand-in
        read them from the window, with the marks of the Alt keys)."""
        zeigen = (lambda t: t) if roh else angezeigt
        texte = []
        for oben in self.abfrage("menue", "menue")["eintraege"]:
            texte.append(zeigen(oben["text"]))
            for eintrag in oben.get("eintraege", []):
                texte.append(zeigen(oben["text"]) + "/" +
                             ("-" if eintrag["trenner"] else zeigen(eintrag["text"])))
        return texte

    def befehlsnummer(self, pfad):
        oben, _, name = pfad.partition("/")
        for eintrag in self.abfrage("menue", "menue")["eintraege"]:
            if angezeigt(eintrag["text"]) == oben:
                for unter in eintrag.get("eintraege", []):
                    if angezeigt(unter["text"]).startswith(name):
                        return unter["id"]
        raise KeyError(pfad)

    def fenster(self, name, sekunden=20.0):
        """The X window ids of shown top-level windows with exactly this title (a window
        that is not mapped yet cannot take the focus)."""
        return warten(lambda: fenster_suchen(self.umgebung(), f"^{name}$"), sekunden,
                      f"Fenster {name}")

    # Keys go to the focused window as real input (XTEST): Wine takes synthetic events sent
    # to a window without their modifiers, and ignores some of them.
    def fokus(self, fenster):
        """Gives the window the X focus, and waits until Wine has made it its foreground
        window: Wine takes that over from the FocusIn in its own event queue, after xdotool
        has returned, and keys sent before then reach the window that had it. A window that
        waits for its box (disabled) passes the focus on to it. Without the stand-in (no
        engine) nobody can say so: a moment then."""
        subprocess.run(["xdotool", "windowfocus", "--sync", fenster], env=self.umgebung(),
                       check=True, timeout=30)
        if not self.ereignisse("umgebung"):
            time.sleep(0.3)
            return

        def vorn():
            v = self.abfrage("vordergrund", "vordergrund")
            return v["x_fenster"] == int(fenster) or (
                v["besitzer_x_fenster"] == int(fenster) and not v["besitzer_bedienbar"])
        warten(vorn, 20, f"Fenster {fenster} im Vordergrund")

    def tasten(self, fenster, *tasten):
        umgebung = self.umgebung()
        self.fokus(fenster)
        for taste in tasten:
            subprocess.run(["xdotool", "key", taste], env=umgebung, check=True)
            time.sleep(0.2)

    def tippen(self, fenster, text):
        umgebung = self.umgebung()
        self.fokus(fenster)
        subprocess.run(["xdotool", "type", "--delay", "20", text], env=umgebung, check=True)

    def ende(self, sekunden=30):
        """Waits for the process to end: exit status and what it wrote to stderr."""
        try:
            status = self.prozess.wait(timeout=sekunden)
        except subprocess.TimeoutExpired:
            self.prozess.kill()
            self.prozess.wait()
            status = "hängt"
        subprocess.run(["wineserver", "-k"], env=self.umgebung(), stderr=subprocess.DEVNULL)
        with open(self.fehlerdatei, "rb") as f:
            return status, f.read().decode("utf-8", "replace")

    def beendet(self, name):
        """Checks that the program, already asked to end, ends with status 0."""
        status, _ = self.ende()
        pruefen(name, status, 0)

    def schliessen(self, name="Ende nach dem Schließen"):
        """Closes the program's window (WM_CLOSE, as its frame's close button sends) and
        checks that the program ends with status 0."""
        self.befehl("schliessen")
        self.beendet(name)


def aufraeumen(*programme):
    """Ends the programs that a failed check left running, so that they hold neither the
    prefix's server nor the next test's window search."""
    for p in programme:
        if p.prozess and p.prozess.poll() is None:
            p.prozess.kill()


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[1] == "--vorlage":
    praefix_vorlage_anlegen(sys.argv[2])
