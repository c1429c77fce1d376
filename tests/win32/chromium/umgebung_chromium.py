"""What every test of the Windows program in Chromium needs: a network namespace of its
own (so that the test server's fixed ports and nothing else listen only there), the test
web server of the Linux end-to-end tests, the mapping with its Chromium, and the program
under Wine with the stand-in in its Chromium mode."""

import contextlib
import importlib.util
import os
import shutil
import subprocess
import sys

HIER = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HIER, ".."))
sys.path.insert(0, os.path.join(HIER, "..", "..", "e2e"))

import chromium  # noqa: E402
from chromium import SKIP  # noqa: E402,F401
from umgebung import Server  # noqa: E402
from umgebung_win32 import Programm, aufraeumen  # noqa: E402

NAMENSRAUM = "WIN32_CHROMIUM_NAMENSRAUM"


def modul_laden(name, pfad):
    """A test module by its path: the suites' test files share their names, so none of
    them can be found on sys.path."""
    fundort = importlib.util.spec_from_file_location(name, pfad)
    modul = importlib.util.module_from_spec(fundort)
    fundort.loader.exec_module(modul)
    return modul


def e2e(name):
    """A test module of the Linux end-to-end tests, for its pages: the same scenario in
    the other engine."""
    return modul_laden("e2e_" + name, os.path.join(HIER, "..", "..", "e2e", name + ".py"))


def eigener_namensraum():
    """Runs this test again in a network namespace of its own, with only loopback up."""
    if os.environ.get(NAMENSRAUM):
        return
    if os.getuid() != 0 or not shutil.which("unshare"):
        print("übersprungen: ohne root kein eigener Netz-Namensraum für den Test", flush=True)
        raise SystemExit(SKIP)
    os.environ[NAMENSRAUM] = "1"
    befehl = ["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
              sys.executable, "-u"] + sys.argv
    raise SystemExit(subprocess.call(befehl))


@contextlib.contextmanager
def testlauf(name, seiten, **programm):
    """The frame of one test: the server with these pages (None: no server yet),
    Chromium behind the mapping, the program set up (not started) to use it; all of it
    ended however the test ends."""
    eigener_namensraum()
    abbildung = chromium.starten(name)
    server = Server(seiten) if seiten is not None else None
    zusatz = dict(programm.pop("zusatz", {}), APPHUELLE_STANDIN_CHROMIUM=str(abbildung.port))
    lauf = Programm(name, zusatz=zusatz, **programm)
    abbildung.praefix = lauf.praefix
    try:
        yield server, abbildung, lauf
    finally:
        aufraeumen(lauf)
        if lauf.prozess:
            subprocess.run(["wineserver", "-k"], env=lauf.umgebung(), stderr=subprocess.DEVNULL)
        abbildung.beenden()
        if server:
            server.stoppen()
