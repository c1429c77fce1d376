"""--help, -h, --version and -V of the program itself: the text goes to the starter and the
program ends with 0 before anything of the window shell starts (Linux: without a display,
where a start would fail; Windows under Wine: no window of its own). Where the starter gave
no output, the Windows program shows the text in a message box. An output that takes
nothing (/dev/full, a pipe without a reader, on Linux a closed descriptor) gives one line on
standard error and status 1. A --help that is the value of --adresse is the address, and the
program starts."""

import contextlib
import errno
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


@contextlib.contextmanager
def voll():
    with open("/dev/full", "wb") as ausgabe:
        yield ausgabe, None


@contextlib.contextmanager
def pipe_ohne_leser():
    lesen, schreiben = os.pipe()
    os.close(lesen)
    try:
        yield schreiben, None
    finally:
        os.close(schreiben)


@contextlib.contextmanager
def geschlossen():
    yield None, lambda: os.close(1)


def ausgaben_ohne_leser():
    """Each with how to make it and the error a write meets there."""
    return (("/dev/full", voll, errno.ENOSPC), ("eine Pipe ohne Leser", pipe_ohne_leser, errno.EPIPE),
            ("eine geschlossene Ausgabe", geschlossen, errno.EBADF))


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
    # An output that takes nothing: the write error is said and the status is 1, as GNU
    # programs end; a closed pipe raises no SIGPIPE.
    for name, aufbau, fehler in ausgaben_ohne_leser():
        for argument in ("--version", "--help"):
            with aufbau() as (ausgabe, vorher):
                e = subprocess.run([PROGRAMM, argument], env=umgebung, stdout=ausgabe,
                                   stderr=subprocess.PIPE, preexec_fn=vorher, timeout=30)
            pruefen(f"{argument} auf {name}: Status 1 und die Zeile",
                    (e.returncode, e.stderr.decode()),
                    (1, f"App-H\u00fclle: Ausgabe nicht geschrieben ({os.strerror(fehler)} "
                        f"(os error {fehler}))\n"))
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

    # An output the starter gave that takes nothing: said on standard error, status 1.
    for name, aufbau, _ in ausgaben_ohne_leser()[:2]:
        with aufbau() as (ausgabe, _vorher):
            e = subprocess.run([WINE, programm.exe, "--version"], env=programm.umgebung(),
                               stdout=ausgabe, stderr=subprocess.PIPE, timeout=60)
        # Wine may add lines of its own.
        zeilen = [z for z in e.stderr.decode(errors="replace").splitlines()
                  if z.startswith("App-H\u00fclle: ")]
        pruefen(f"Windows --version auf {name}: Status 1 und die Zeile",
                (e.returncode, len(zeilen), all(z.startswith("App-H\u00fclle: Ausgabe nicht "
                                                             "geschrieben (") and z.endswith("))")
                                                for z in zeilen)), (1, 1, True))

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
