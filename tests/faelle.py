"""What every test driver of ours shares: named cases that count their failures instead of
stopping at the first, waiting for a condition, and the product's texts the drivers check."""

import subprocess
import sys
import time

UA = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0 FeldmarkStudioApp/1")
KENNUNG = "studio.feldmark.orvane"

fehler = []


def pruefen(name, ist, soll):
    """One named case; a failure is printed and counted, the test goes on."""
    if ist == soll:
        print(f"ok    {name}")
    else:
        print(f"FEHLER {name}: ist {ist!r}, soll {soll!r}")
        fehler.append(name)


def ende():
    print(f"{len(fehler)} Fehler" if fehler else "alle Fälle bestanden")
    sys.exit(1 if fehler else 0)


def fensterzustand(pfad):
    """The window's state file ("key value" lines) as a dict, or None while there is none."""
    try:
        with open(pfad) as f:
            return dict(zeile.split(" ", 1) for zeile in f.read().splitlines())
    except FileNotFoundError:
        return None


def fenster_suchen(umgebung, muster="."):
    """The X window ids of shown top-level windows whose title matches `muster` (a regular
    expression); None when the search gave no answer in a few seconds, as it can hang while
    Wine makes or destroys a window: ask again."""
    try:
        ergebnis = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", muster],
                                  env=umgebung, capture_output=True, text=True, timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return ergebnis.stdout.split()


def warten(bedingung, sekunden=20.0, was="Bedingung"):
    frist = time.monotonic() + sekunden
    while time.monotonic() < frist:
        wert = bedingung()
        if wert:
            return wert
        time.sleep(0.05)
    raise TimeoutError(f"Zeit abgelaufen: {was}")
