"""--help, -h, --version and -V of the program itself: the text goes to the starter and the
program ends with 0 before anything of the window shell starts (Linux: without a display,
where a start would fail; Windows under Wine: no window of its own). Where the starter gave
no output, the Windows program shows the text in a message box. A --help that is the value
of --adresse is the address, and the program starts."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from faelle import ende, pruefen  # noqa: E402

PROGRAMM = os.environ["PROGRAMM"]
VERSION = os.environ["VERSION"]
VERSIONSTEXT = f"feldmark-studio-app-huelle {VERSION}\n"
WINDOWS = PROGRAMM.endswith(".exe")


def hilfe_pruefen(name, text):
    zeilen = text.splitlines()
    pruefen(f"{name}: Hilfe beginnt mit dem Aufruf", zeilen[0] if zeilen else None,
            "Aufruf: feldmark-studio-app-huelle [--adresse WERT]")
    pruefen(f"{name}: Hilfe nennt --help und --version",
            ("-h, --help" in text, "-V, --version" in text), (True, True))


def linux():
    # No display: a start of the window shell would fail with 101.
    umgebung = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def lauf(*argumente):
        return subprocess.run([PROGRAMM, *argumente], env=umgebung, capture_output=True,
                              timeout=30)

    for argumente in (["--version"], ["-V"], ["--adresse", "test", "-V", "--help"]):
        e = lauf(*argumente)
        pruefen(f"{argumente}: Version auf stdout, Status 0, nichts auf stderr",
                (e.stdout.decode(), e.returncode, e.stderr), (VERSIONSTEXT, 0, b""))
    for argumente in (["--help"], ["-h"], ["unbekannt", "--help", "-V"]):
        e = lauf(*argumente)
        hilfe_pruefen(str(argumente), e.stdout.decode())
        pruefen(f"{argumente}: Status 0, nichts auf stderr", (e.returncode, e.stderr), (0, b""))
    # The option's value, not a request: the program tries to start, and without a display
    # it cannot.
    e = lauf("--adresse", "--help")
    pruefen("--adresse --help: ein Start (ohne Anzeige: 101), keine Hilfe",
            (e.returncode, e.stdout), (101, b""))


def windows():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win32"))
    from umgebung_win32 import WINE, Programm

    programm = Programm("kommandozeile")
    ausgabe = os.path.join(programm.wurzel, "stdout.txt")
    for argumente, soll in ((["--version"], VERSIONSTEXT), (["-V"], VERSIONSTEXT),
                            (["--help"], None)):
        with open(ausgabe, "wb") as aus:
            status = subprocess.run([WINE, programm.exe, *argumente], env=programm.umgebung(),
                                    stdout=aus, stderr=subprocess.DEVNULL,
                                    timeout=60).returncode
        text = open(ausgabe, "rb").read().decode()
        if soll is None:
            hilfe_pruefen(f"Windows {argumente}", text)
        else:
            pruefen(f"Windows {argumente}: auf die Ausgabe des Starters", text, soll)
        pruefen(f"Windows {argumente}: Status 0", status, 0)
        pruefen(f"Windows {argumente}: keine Navigation", programm.ereignisse("navigation"), [])

    # No output of the starter's: the message box, which waits for the user.
    prozess = subprocess.Popen([WINE, programm.exe, "--version"], env=programm.umgebung(),
                               stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=lambda: os.close(1))
    try:
        meldung = programm.fenster("Orvane \\(Beta\\)", 40)
        time.sleep(0.5)
        pruefen("Windows ohne Ausgabe: Meldung wartet", (len(meldung), prozess.poll()), (1, None))
        programm.tasten(meldung[0], "Return")
        pruefen("Windows ohne Ausgabe: Status 0 nach der Meldung", prozess.wait(timeout=30), 0)
    finally:
        if prozess.poll() is None:
            prozess.kill()
            prozess.wait()


def main():
    windows() if WINDOWS else linux()
    ende()


if __name__ == "__main__":
    main()
