"""The downloads' indicator on Linux, as a dock sees it: a session bus of the test's own,
on which the program sends the launcher entry's "Update" signals while real downloads run
in the real engine: progress and count while the size is known, the count alone while it
is not, "urgent" for a while when one fails, and everything hidden once none runs. Without
a session bus the program shows nothing and runs on."""

import os
import re
import subprocess
import threading
import time

from umgebung import (KENNUNG, Programm, Server, Sitzungsbus, anzeige_sichern, aufraeumen, ende,
                      pruefen, warten)

SEITE = "<!doctype html><meta charset=utf-8><title>Fortschritt</title><body>"
SCHNITTSTELLE = "com.canonical.Unity.LauncherEntry"


class Signale(Sitzungsbus):
    """A session bus of this test's own and a dbus-monitor on it that collects every
    Update of the launcher-entry interface as (path, app URI, properties)."""

    def __init__(self):
        super().__init__()
        self.signale = []
        self.lock = threading.Lock()
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--address", self.adresse,
             f"type='signal',interface='{SCHNITTSTELLE}'"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._lesen, daemon=True).start()

    def _lesen(self):
        aktuell, schluessel = None, None
        for zeile in self.monitor.stdout:
            zeile = zeile.strip()
            if zeile.startswith("signal "):
                pfad = re.search(r"path=([^;]+);", zeile)
                glied = re.search(r"member=(\w+)", zeile)
                aktuell = None
                if glied and glied.group(1) == "Update":
                    aktuell = {"pfad": pfad.group(1), "uri": None, "werte": {}}
                    with self.lock:
                        self.signale.append(aktuell)
                continue
            if aktuell is None:
                continue
            text = re.fullmatch(r'string "(.*)"', zeile)
            if text and aktuell["uri"] is None:
                aktuell["uri"] = text.group(1)
            elif text:
                schluessel = text.group(1)
            wert = re.fullmatch(r"variant\s+(\w+) (\S+)", zeile)
            if wert and schluessel:
                art, roh = wert.groups()
                with self.lock:
                    aktuell["werte"][schluessel] = (
                        float(roh) if art == "double" else int(roh) if art.startswith("int")
                        else roh == "true" if art == "boolean" else roh)
                schluessel = None

    def alle(self):
        with self.lock:
            return [dict(s, werte=dict(s["werte"])) for s in self.signale]

    def warten_auf(self, was, bedingung, ab=0, sekunden=20):
        """The first complete Update from index `ab` on that meets the condition."""
        def suchen():
            for i, s in enumerate(self.alle()[ab:], ab):
                if len(s["werte"]) >= 5 and bedingung(s["werte"]):
                    return (i, s)
            return None
        return warten(suchen, sekunden, was)

    def stoppen(self):
        self.monitor.kill()
        self.monitor.wait()
        super().stoppen()


def laden(programm, pfad):
    programm.js("const a = document.createElement('a'); a.href = '" + pfad + "';"
                " a.download = ''; document.body.append(a); a.click();")


def zu_sehen(werte):
    """What a dock shows of one Update."""
    return (werte["progress-visible"], werte["count-visible"], werte["count"], werte["urgent"])


def main():
    anzeige_sichern()
    server = Server({"/seite": SEITE})
    bus = Signale()
    programm = Programm("fortschritt")
    ohne_bus = Programm("fortschritt-ohne-bus")
    erster, zweiter = Programm("fortschritt-erster"), Programm("fortschritt-zweiter")
    try:
        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"],
                         zusatz={"DBUS_SESSION_BUS_ADDRESS": bus.adresse})
        programm.warten_auf_seite("/seite")
        pruefen("vor dem ersten Download nichts gesendet", bus.alle(), [])

        # Known size: half of 200000 bytes arrives, then the server waits.
        laden(programm, "/langsam/halb.bin")
        i, halb = bus.warten_auf("halbe Fortschrittsanzeige", lambda w: w["progress"] == 0.5)
        pruefen("Anwendung und Objektpfad aus der Desktop-Kennung",
                (halb["uri"], halb["pfad"]),
                (f"application://{KENNUNG}.desktop", "/" + KENNUNG.replace(".", "/")))
        pruefen("bekannte Größe: Fortschritt und Anzahl", zu_sehen(halb["werte"]),
                (True, True, 1, False))
        pruefen("nie mehr als ganz",
                all(0 <= s["werte"].get("progress", 0) <= 1 for s in bus.alle()), True)

        # A second one without a length makes the whole indeterminate: the count alone.
        laden(programm, "/ohne-laenge/offen.bin")
        i, zwei = bus.warten_auf("zwei Downloads", lambda w: w["count"] == 2, ab=i)
        pruefen("unbekannte Größe: nur die Anzahl", zu_sehen(zwei["werte"]),
                (False, True, 2, False))

        # The length-less one ends: back to the known one's progress.
        server.freigeben("offen.bin")
        i, eins = bus.warten_auf("wieder einer", lambda w: w["count"] == 1, ab=i)
        pruefen("nach dem Ende des einen: Fortschritt des anderen",
                (zu_sehen(eins["werte"]), eins["werte"]["progress"]), ((True, True, 1, False), 0.5))

        # The last one ends: everything hidden.
        server.freigeben("halb.bin")
        i, leer = bus.warten_auf("nichts läuft", lambda w: w["count"] == 0, ab=i)
        pruefen("keiner läuft: nichts zu sehen", zu_sehen(leer["werte"]), (False, False, 0, False))
        pruefen("vollständig", os.path.getsize(os.path.join(programm.downloads, "halb.bin")),
                200000)

        # A download that breaks off: "urgent" for a while, then nothing.
        laden(programm, "/abbruch/weg.bin")
        i, _ = bus.warten_auf("weg.bin läuft", lambda w: w["count"] == 1, ab=i)
        server.freigeben("weg.bin")
        i, fehlgeschlagen = bus.warten_auf("Fehlschlag", lambda w: w["urgent"], ab=i)
        pruefen("Fehlschlag: dringlich, keine Anzahl", zu_sehen(fehlgeschlagen["werte"]),
                (False, False, 0, True))
        i, vorbei = bus.warten_auf("Fehlschlag vorbei", lambda w: not w["urgent"], ab=i,
                                   sekunden=10)
        pruefen("nach dem Fehlschlag: nichts zu sehen", zu_sehen(vorbei["werte"]),
                (False, False, 0, False))

        programm.befehl("aktivieren", "File/Fenster schließen")
        status, _ = programm.ende()
        pruefen("Exit 0", status, 0)

        # Two instances share the launcher: the last Update of either shows the downloads of
        # both, and a killed one's leave the sum.
        for p in (erster, zweiter):
            p.starten(["--adresse", "http://127.0.0.1:8100/seite"],
                      zusatz={"DBUS_SESSION_BUS_ADDRESS": bus.adresse})
            p.warten_auf_seite("/seite")
        # Counted before the download starts: its first Update may come before the call returns.
        i = len(bus.alle())
        laden(erster, "/langsam/erster.bin")
        i, _ = bus.warten_auf("erster zur Hälfte", lambda w: w["progress"] == 0.5, ab=i)
        laden(zweiter, "/langsam/zweiter.bin")
        i, beide = bus.warten_auf("beide", lambda w: w["count"] == 2 and w["progress"] == 0.5, ab=i)
        pruefen("zwei Instanzen: eine Anzeige für beide", zu_sehen(beide["werte"]),
                (True, True, 2, False))
        server.freigeben("zweiter.bin")
        i, _ = bus.warten_auf("zweiter fertig", lambda w: w["count"] == 1, ab=i)
        time.sleep(1)
        pruefen("der fertige zweite lässt den Balken des ersten stehen",
                (zu_sehen(bus.alle()[-1]["werte"]), bus.alle()[-1]["werte"]["progress"]),
                ((True, True, 1, False), 0.5))
        erster.prozess.kill()
        erster.prozess.wait()
        i, leer = bus.warten_auf("der beendete erste fällt heraus", lambda w: w["count"] == 0,
                                 ab=i)
        pruefen("nach dem Ende des ersten: nichts zu sehen", zu_sehen(leer["werte"]),
                (False, False, 0, False))
        server.freigeben("erster.bin")
        zweiter.befehl("aktivieren", "File/Fenster schließen")
        status, _ = zweiter.ende()
        pruefen("zweite Instanz: Exit 0", status, 0)

        # Without a session bus (none in the environment, none in XDG_RUNTIME_DIR) the
        # download runs as before and no bus is started.
        gesendet = len(bus.alle())
        ohne_bus.starten(["--adresse", "http://127.0.0.1:8100/seite"],
                         zusatz={"DBUS_SESSION_BUS_ADDRESS": ""})
        ohne_bus.warten_auf_seite("/seite")
        laden(ohne_bus, "/datei/ohne-bus.txt")
        warten(lambda: "ohne-bus.txt" in os.listdir(ohne_bus.downloads), 20, "ohne-bus.txt")
        # A bus started for the display ("autolaunch") would leave its address there.
        wurzel = subprocess.run(["xprop", "-root", "_DBUS_SESSION_BUS_ADDRESS"],
                                capture_output=True, text=True).stdout
        pruefen("ohne Sitzungsbus: Download wie sonst, kein Bus gestartet",
                ("=" not in wurzel, os.path.exists(os.path.join(ohne_bus.home, "bus")),
                 len(bus.alle()) == gesendet),
                (True, False, True))
        ohne_bus.befehl("aktivieren", "File/Fenster schließen")
        status, _ = ohne_bus.ende()
        pruefen("ohne Sitzungsbus: Exit 0", status, 0)
    finally:
        aufraeumen(programm, ohne_bus, erster, zweiter)
        server.stoppen()
        bus.stoppen()
    ende()


if __name__ == "__main__":
    main()
