"""The engine's web process runs under bubblewrap: in a PID namespace of its own, its parent
bwrap, and the bridge still answers (the extension's folder is there inside). Where this
user may make no user namespace (started unmapped in one of its own: `unshare -U`), the
program says so in one line and shows the page without the sandbox rather than not at
all."""

import os

from umgebung import ende, prozesse_unter, pruefen, testlauf, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"


def webprozess(programm):
    return warten(lambda: [k for k in prozesse_unter(programm.prozess.pid)
                           if k[1] == "WebKitWebProces"], 20, "Web-Prozess")[0]


def eigener_pid_raum(pid):
    with open(f"/proc/{pid}/status") as f:
        zeile = next(z for z in f if z.startswith("NSpid:"))
    return len(zeile.split()) > 2


def main():
    with testlauf({"/app": APP}, "sandkasten", "ohne-namensraum") as (server, programm,
                                                                       ohne):
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        programm.warten_auf_seite("/app")
        pid, _, eltern = webprozess(programm)
        pruefen("Web-Prozess unter bwrap", eltern, "bwrap")
        pruefen("Web-Prozess im eigenen PID-Namensraum", eigener_pid_raum(pid), True)
        pruefen("Brücke antwortet im Sandkasten",
                "pfad" in programm.aufruf('AppHuelle.aufrufen("exportordner_lesen")').get("antwort", ""),
                True)
        programm.befehl("schliessen")
        status, meldungen = programm.ende()
        pruefen("Ende ohne Meldung", (status, meldungen), (0, ""))

        # No user namespace for this user: one line, the page all the same.
        ohne.starten(["--adresse", "http://127.0.0.1:8100/app"], vorne=["unshare", "-U"])
        ohne.warten_auf_seite("/app")
        pid, _, eltern = webprozess(ohne)
        pruefen("ohne Namensraum: Web-Prozess ohne bwrap",
                (eltern != "bwrap", eigener_pid_raum(pid)), (True, False))
        pruefen("ohne Namensraum: Brücke antwortet",
                "pfad" in ohne.aufruf('AppHuelle.aufrufen("exportordner_lesen")').get("antwort", ""),
                True)
        ohne.befehl("schliessen")
        status, meldungen = ohne.ende()
        pruefen("ohne Namensraum: eine Zeile", (status, meldungen.splitlines()), (0, [
            "App-Hülle: die Sandbox der Web-Engine (bubblewrap) kann hier nicht starten; "
            "die Seiten laufen ohne sie"]))
    ende()


if __name__ == "__main__":
    main()
