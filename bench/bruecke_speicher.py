#!/usr/bin/env python3
"""Peak memory of the UI process when a page sends a refused call with a huge argument.

Starts the program (under Xvfb when there is no display) on a page of the test server,
lets the page call a command that the policy refuses with a string argument of the given
size, waits for the refusal and prints the peak resident size (VmHWM) of the UI process
before and after the call, and that of the web process. Run inside the network namespace
wrapper, since the test server uses the fixed ports:

  bruecke_speicher.py PROGRAMM STEUERUNGSMODUL [MiB ...]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ.setdefault("E2E_PROGRAMM", sys.argv[1] if len(sys.argv) > 1 else "")
os.environ.setdefault("E2E_MODUL", sys.argv[2] if len(sys.argv) > 2 else "")

from umgebung import Programm, Server, anzeige_sichern, aufraeumen  # noqa: E402

SEITE = "<!doctype html><meta charset=utf-8><title>Speicher</title>"


def spitze_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for zeile in f:
            if zeile.startswith("VmHWM:"):
                return int(zeile.split()[1])
    return 0


def webprozesse(pid):
    kinder = []
    for eintrag in os.listdir("/proc"):
        if not eintrag.isdigit():
            continue
        try:
            with open(f"/proc/{eintrag}/stat") as f:
                felder = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{eintrag}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if int(felder[1]) == pid and name.startswith("WebKitWebProces"):
            kinder.append(int(eintrag))
    return kinder


def messen(mib):
    programm = Programm("speicher")
    try:
        programm.starten(["--adresse", "http://127.0.0.1:8100/speicher"])
        programm.warten_auf_seite("/speicher")
        pid = programm.prozess.pid
        vorher = spitze_kib(pid)
        antwort = programm.aufruf(f'AppHuelle.aufrufen("gibt_es_nicht", "x".repeat({mib} << 20))')
        ui = spitze_kib(pid)
        web = max((spitze_kib(k) for k in webprozesse(pid)), default=0)
        programm.befehl("schliessen")
        programm.ende()
        return vorher, ui, web, antwort
    finally:
        aufraeumen(programm)


def main():
    groessen = [int(a) for a in sys.argv[3:]] or [1024]
    anzeige_sichern()
    server = Server({"/speicher": SEITE})
    try:
        print(f"{'Argument':>10} {'UI vorher':>12} {'UI Spitze':>12} {'Web Spitze':>12}  Antwort")
        for mib in groessen:
            vorher, ui, web, antwort = messen(mib)
            print(f"{mib:>6} MiB {vorher / 1024:>8.0f} MiB {ui / 1024:>8.0f} MiB "
                  f"{web / 1024:>8.0f} MiB  {antwort}")
    finally:
        server.stoppen()


if __name__ == "__main__":
    main()
