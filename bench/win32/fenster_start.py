"""Start to window shown under Wine: the program with the stand-in engine against a bare
Win32 window, each started RUNDEN times in one warm Wine prefix; prints the medians.
"Fenster" is the first moment xdotool finds a visible window titled "Orvane"; for the
program also the moment the stand-in saw the first navigation.

  WIN32_PROGRAMM=... WIN32_STANDIN=... WIN32_PRAEFIX=... WIN32_LEER=leeres_fenster.exe \
      python3 bench/win32/fenster_start.py"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "win32"))
from umgebung_win32 import Programm  # noqa: E402

RUNDEN = int(os.environ.get("RUNDEN", "7"))


def sichtbar(umgebung):
    ergebnis = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvane$"],
                              env=umgebung, capture_output=True, text=True)
    return bool(ergebnis.stdout.split())


def messen(programm, exe, mit_engine):
    fenster, navigation = [], []
    umgebung = programm.umgebung()
    for _ in range(RUNDEN + 1):  # the first run warms the prefix and is not counted
        protokoll = os.path.join(programm.steuerung, "protokoll.jsonl")
        if os.path.exists(protokoll):
            os.unlink(protokoll)
        programm.gelesen, programm.protokoll = 0, []
        start = time.monotonic()
        prozess = subprocess.Popen([programm_wine(), exe, "--adresse", "http://127.0.0.1:8100/"],
                                   env=umgebung, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not sichtbar(umgebung):
            time.sleep(0.002)
        gezeigt = time.monotonic() - start
        if mit_engine:
            while not programm.ereignisse("navigation"):
                time.sleep(0.002)
            navigation.append(time.monotonic() - start)
        fenster.append(gezeigt)
        prozess.kill()
        prozess.wait()
    return fenster[1:], navigation[1:]


def programm_wine():
    return os.environ.get("WIN32_WINE", "/usr/lib/wine/wine64")


def main():
    programm = Programm("start")
    leer = os.path.join(programm.ordner, "leeres_fenster.exe")
    shutil.copy(os.environ["WIN32_LEER"], leer)
    subprocess.run(["wineserver", "-p60"], env=programm.umgebung())
    fenster, navigation = messen(programm, programm.exe, True)
    leer_fenster, _ = messen(programm, leer, False)
    ms = lambda werte: f"{statistics.median(werte) * 1000:.0f} ms"
    print(f"Runden: {RUNDEN}")
    print(f"leeres Win32-Fenster, bis sichtbar:        {ms(leer_fenster)}")
    print(f"Programm mit Stand-in, bis Fenster sichtbar: {ms(fenster)}")
    print(f"Programm mit Stand-in, bis erste Navigation: {ms(navigation)}")
    subprocess.run(["wineserver", "-k"], env=programm.umgebung())


if __name__ == "__main__":
    main()
