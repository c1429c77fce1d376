"""A page whose process ends comes back, in the real engine: the web process killed while
the page is idle, while a folder dialog of the page is open (and the new process is slower
to start than the pause) and during a download shows
the shell's page and loads the page again by itself after a short pause, but only once a
minute; the network process killed during a download ends the download as failed, with
nothing left behind."""

import contextlib
import os
import signal
import time

from umgebung import ende, prozesse_unter, pruefen, testlauf, warten

APP = ("<!doctype html><meta charset=utf-8><title>App</title><body>die App"
       "<a id=link href='/app?weiter'>weiter</a>")
BEENDET = "Orvane wurde unerwartet beendet"
ABGESTUERZT = "Der Prozess, der die Seite anzeigt, ist abgestürzt."


def prozesse(programm, name):
    return {pid for pid, n, _ in prozesse_unter(programm.prozess.pid) if n.startswith(name)}


def toeten(programm, name, halten=0.0):
    """Kills every such process of the program: the engine may keep a spare one ready.
    With `halten`, each one the engine starts after it is stopped for that long, as a
    process that is slow to start on a busy machine."""
    pids = prozesse(programm, name)
    pruefen(f"Prozess {name} da", bool(pids), True)
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    frist = time.monotonic() + halten
    gestoppt = set()
    while time.monotonic() < frist:
        for pid in prozesse(programm, name) - pids - gestoppt:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGSTOP)
                gestoppt.add(pid)
        time.sleep(0.005)
    for pid in gestoppt:
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGCONT)


def seite(programm):
    try:
        return programm.js("return {titel: document.title, text: document.body.innerText,"
                           " grund: (document.getElementById('grund') || {}).textContent};")
    except RuntimeError:
        return None


def warten_auf_titel(programm, titel, sekunden=30):
    return warten(lambda: (lambda s: s if s and s["titel"] == titel else None)(seite(programm)),
                  sekunden, titel)


def dateien(ordner):
    return sorted(os.listdir(ordner))


def laden(programm, pfad, ordner):
    """Starts a download of the server's slow kind and waits until the engine has written
    the part the server sent: its files are set up by then (the engine's network process
    replaces the shell's temporary file through a file of GLib's beside it, which a kill in
    those few milliseconds leaves behind)."""
    programm.js("const a = document.createElement('a'); a.href = '" + pfad + "';"
                " a.download = ''; document.body.append(a); a.click();")

    def geschrieben():
        for name in dateien(ordner):
            if name.endswith(".laeuft.wkdownload"):
                with contextlib.suppress(FileNotFoundError):
                    if os.path.getsize(os.path.join(ordner, name)) >= 100000:
                        return True
        return False
    warten(geschrieben, 20, "Download läuft")


def main():
    with testlauf({"/app": APP}, "absturz") as (server, programm):
        export = os.path.join(programm.home, "Export")
        os.makedirs(export)
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        programm.warten_auf_seite("/app")

        # The page's folder dialog is open when its process goes: the shell's page, then
        # the app again by itself; the dialog stays and its choice still counts. Mended
        # fault: the new process, slower to start than the pause, left the shell's page
        # standing for good, as the pause was counted from asking for the page.
        programm.js('window.wahl = AppHuelle.aufrufen("exportordner_waehlen");')
        warten(lambda: programm.befehl("dialoge"), 20, "Dialog")
        toeten(programm, "WebKitWebProces", halten=3)
        s = warten_auf_titel(programm, BEENDET)
        pruefen("Dialog offen: die Seite der Shell mit dem Grund",
                (s["grund"], "in 2 Sekunden von selbst neu" in s["text"]), (ABGESTUERZT, True))
        programm.warten_auf_seite("/app")
        pruefen("Dialog offen: die App von selbst wieder da",
                programm.js("return document.title"), "App")
        programm.befehl("waehlen", export)
        warten(lambda: "File/Export-Ordner: Export …" in programm.befehl("menue"), 20,
               "Beschriftung")

        # Again within a minute: the shell's page waits for the user.
        toeten(programm, "WebKitWebProces")
        s = warten_auf_titel(programm, BEENDET)
        pruefen("zweites Mal binnen einer Minute: kein Laden von selbst",
                ("zum zweiten Mal beendet" in s["text"], "von selbst neu" in s["text"]),
                (True, False))
        time.sleep(4)
        pruefen("zweites Mal: die Seite der Shell bleibt", seite(programm)["titel"], BEENDET)
        programm.js("document.getElementById('erneut').click();")
        programm.warten_auf_seite("/app")

        # During a download: the download is the engine's, not the page's process's; it
        # runs on into the export folder.
        laden(programm, "/langsam/gross.bin", export)
        toeten(programm, "WebKitWebProces")
        warten_auf_titel(programm, BEENDET)
        server.freigeben("gross.bin")
        warten(lambda: "gross.bin" in dateien(export), 20, "gross.bin")
        pruefen("Download während des Absturzes: fertig, nichts Temporäres",
                dateien(export), ["gross.bin"])
        programm.js("document.getElementById('erneut').click();")
        programm.warten_auf_seite("/app")

        # The network process goes during a download: the download has failed, and its
        # temporary files go with it.
        laden(programm, "/langsam/netz.bin", export)
        toeten(programm, "WebKitNetworkP")
        warten(lambda: dateien(export) == ["gross.bin"], 20, "nichts Temporäres")
        server.freigeben("netz.bin")
        pruefen("Netzprozess weg: Download gescheitert, nichts bleibt", dateien(export),
                ["gross.bin"])
        pruefen("Netzprozess weg: die Seite ist noch da", programm.js("return document.title"),
                "App")

        programm.befehl("schliessen")
        status, _ = programm.ende()
        pruefen("Ende", status, 0)
    ende()


if __name__ == "__main__":
    main()
