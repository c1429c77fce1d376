"""The window closed while the engine is still starting: the window is shown at once, the
stand-in takes its time to give the web view, and the user closes the window by its frame
or by Ctrl+W in between. The program ends with 0, as soon as it does when its window is
closed with the web view there (Wine itself takes about two seconds to end a process), and
does not wait for the engine."""

import subprocess
import time

from umgebung_win32 import Programm, aufraeumen, ende, pruefen

VERZOEGERUNG = 60000  # ms: longer than any test waits


def gezeigt(programm):
    """The program's window, once the program has shown it: the program asks the engine
    for its environment only after that. The start of Wine in a fresh prefix (each run has
    its own) takes as long as in every other test before its first navigation."""
    try:
        programm.warten_auf("umgebung", sekunden=40)
        return programm.fenster("Orvane")[0]
    except TimeoutError:
        with open(programm.fehlerdatei, "rb") as f:
            print("      stderr des Programms:", f.read().decode("utf-8", "replace"))
        raise


def schliessen_und_messen(programm, schliessen, fenster):
    """Closes the window; the exit status and the seconds until the process ended."""
    beginn = time.monotonic()
    schliessen(programm, fenster)
    try:
        status = programm.prozess.wait(timeout=15)
    except subprocess.TimeoutExpired:
        programm.prozess.kill()
        status = "hängt"
    dauer = time.monotonic() - beginn
    programm.ende()
    return status, dauer


def main():
    faelle = [
        ("Schließen über den Rahmen", lambda p, fenster: p.befehl("schliessen")),
        ("Strg+W im Fenster", lambda p, fenster: p.tasten(fenster, "ctrl+w")),
    ]
    # What an end takes here when the engine was ready.
    programm = Programm("start-bereit").starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        fenster = gezeigt(programm)
        programm.navigation()
        status, vergleich = schliessen_und_messen(programm, faelle[0][1], fenster)
        print(f"      mit fertiger Ansicht: Ende {vergleich:.2f} s nach dem Schließen")
        pruefen("mit fertiger Ansicht: Ende mit 0", status, 0)
    finally:
        aufraeumen(programm)

    for name, schliessen in faelle:
        programm = Programm("start-schliessen", verzoegerung=VERZOEGERUNG)
        programm.starten(["--adresse", "http://127.0.0.1:8100/"])
        try:
            fenster = gezeigt(programm)
            print(f"      {name}: Fenster {fenster} gezeigt")
            time.sleep(1.0)
            pruefen(f"{name}: die Engine hat noch keine Ansicht gegeben",
                    programm.ereignisse("navigation"), [])
            status, dauer = schliessen_und_messen(programm, schliessen, fenster)
            print(f"      {name}: Ende {dauer:.2f} s nach dem Schließen")
            pruefen(f"{name}: Ende mit 0", status, 0)
            pruefen(f"{name}: binnen einer Sekunde mehr als mit fertiger Ansicht",
                    dauer < vergleich + 1.0, True)
        finally:
            aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
