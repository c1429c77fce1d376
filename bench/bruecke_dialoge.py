#!/usr/bin/env python3
"""What a page that calls exportordner_waehlen a thousand times at once costs the UI
process: the folder dialogs that open, its threads, its resident size and its peak, and how
long its main loop stops answering.

Starts the program (under Xvfb when there is no display) on a page of the test server,
lets the page make the calls in one task, then for five seconds asks the program's main
loop for its menu (a round trip through the loop) and keeps the longest answer time. Run
inside the network namespace wrapper, since the test server uses the fixed ports:

  bruecke_dialoge.py PROGRAMM STEUERUNGSMODUL [AUFRUFE]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("E2E_PROGRAMM", sys.argv[1] if len(sys.argv) > 1 else "")
os.environ.setdefault("E2E_MODUL", sys.argv[2] if len(sys.argv) > 2 else "")

from umgebung import Programm, Server, anzeige_sichern, aufraeumen  # noqa: E402

SEITE = "<!doctype html><meta charset=utf-8><title>Dialoge</title>"


def status(pid, feld):
    with open(f"/proc/{pid}/status") as f:
        for zeile in f:
            if zeile.startswith(feld + ":"):
                return int(zeile.split()[1])
    return 0


def messen(aufrufe):
    programm = Programm("dialoge")
    try:
        programm.starten(["--adresse", "http://127.0.0.1:8100/dialoge"])
        programm.warten_auf_seite("/dialoge")
        pid = programm.prozess.pid
        vorher = (status(pid, "Threads"), status(pid, "VmRSS"))
        programm.js(f'for (let i = 0; i < {aufrufe}; i++) '
                    'AppHuelle.aufrufen("exportordner_waehlen").catch(() => {}); return true;')
        laengste = 0.0
        bis = time.monotonic() + 5
        while time.monotonic() < bis:
            start = time.monotonic()
            programm.befehl("menue")
            laengste = max(laengste, time.monotonic() - start)
        dialoge = len(programm.befehl("dialoge"))
        danach = (status(pid, "Threads"), status(pid, "VmRSS"), status(pid, "VmHWM"))
        programm.prozess.kill()
        programm.ende()
        return vorher, danach, dialoge, laengste
    finally:
        aufraeumen(programm)


def main():
    aufrufe = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    anzeige_sichern()
    server = Server({"/dialoge": SEITE})
    try:
        (threads0, rss0), (threads1, rss1, hwm), dialoge, laengste = messen(aufrufe)
        print(f"{aufrufe} Aufrufe: {dialoge} Dialoge, Threads {threads0} -> {threads1}, "
              f"UI-Prozess {rss0 / 1024:.0f} -> {rss1 / 1024:.0f} MiB (Spitze {hwm / 1024:.0f} "
              f"MiB), längste Antwort der Hauptschleife {laengste * 1000:.0f} ms")
    finally:
        server.stoppen()


if __name__ == "__main__":
    main()
