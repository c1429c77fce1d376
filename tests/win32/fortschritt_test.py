"""The downloads' indicator on the taskbar button, as the program asks the taskbar's list
object for it (the stand-in registers a recording one as the process's class object, which
comes before Wine's): progress while every size is known, indeterminate while one is not,
the error state for a while after one fails, nothing once none runs; the engine's byte
counts come through BytesReceivedChanged, whose handler goes with the download's end."""

import os
import time

from umgebung_win32 import Programm, aufraeumen, ende, pruefen, warten

ZUSTAND, WERT = "SetProgressState", "SetProgressValue"
KEINER, UNBESTIMMT, NORMAL, FEHLER = 0, 1, 2, 4


def main():
    programm = Programm("fortschritt")
    export = os.path.join(programm.wurzel, "export")
    os.makedirs(export)
    programm.ordner_merken(export)
    programm.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        gelesen = 0

        def neue_aufrufe(anzahl, was):
            """The next calls on the taskbar, as (method, state or value, of)."""
            nonlocal gelesen

            def suchen():
                aufrufe = programm.ereignisse("taskleiste")[gelesen:]
                return aufrufe if len(aufrufe) >= anzahl else None
            aufrufe = warten(suchen, 20, was)[:anzahl]
            gelesen += anzahl
            pruefen(f"{was}: am Hauptfenster", all(a.get("hauptfenster", True) for a in aufrufe),
                    True)
            return [(a["aufruf"], a.get("zustand", a.get("wert")), a.get("von")) for a in aufrufe]

        pruefen("Taskleisten-Objekt des Prozesses angemeldet",
                programm.ereignisse("taskleiste_angemeldet")[0]["ergebnis"], True)
        pruefen("vor dem ersten Download kein Aufruf", programm.ereignisse("taskleiste"), [])

        start = programm.abfrage("download", "download", nr=0, gesamt=1000,
                                 adresse="http://127.0.0.1:8100/gross.bin",
                                 pfad="C:\\gross.bin")
        pruefen("Bytes abonniert", start["abonniert"], 1)
        pruefen("bekannte Größe: normal, 0 %", neue_aufrufe(3, "erster Download"),
                [("HrInit", None, None), (ZUSTAND, NORMAL, None), (WERT, 0, 100)])
        programm.abfrage("download_bytes", "download_bytes", nr=0, empfangen=500)
        pruefen("die Hälfte", neue_aufrufe(2, "500 von 1000"),
                [(ZUSTAND, NORMAL, None), (WERT, 50, 100)])

        programm.abfrage("download", "download", nr=1, adresse="http://127.0.0.1:8100/offen.bin",
                         pfad="C:\\offen.bin")
        pruefen("eine Größe unbekannt: unbestimmt", neue_aufrufe(1, "zweiter Download"),
                [(ZUSTAND, UNBESTIMMT, None)])

        fehlschlag = time.monotonic()
        programm.abfrage("download_ende", "download_ende", nr=1, erfolg=False)
        pruefen("Fehlschlag: Fehlerzustand beim Stand des anderen",
                neue_aufrufe(2, "Fehlschlag"), [(ZUSTAND, FEHLER, None), (WERT, 50, 100)])
        pruefen("danach wieder der Fortschritt des anderen", neue_aufrufe(2, "nach dem Fehlschlag"),
                [(ZUSTAND, NORMAL, None), (WERT, 50, 100)])
        pruefen("der Fehler war eine Weile zu sehen", time.monotonic() - fehlschlag >= 2.5, True)

        programm.abfrage("download_bytes", "download_bytes", nr=0, empfangen=1000)
        ende_download = programm.abfrage("download_ende", "download_ende", nr=0, erfolg=True)
        pruefen("fertig, dann nichts mehr", neue_aufrufe(3, "Ende"),
                [(ZUSTAND, NORMAL, None), (WERT, 100, 100), (ZUSTAND, KEINER, None)])
        pruefen("Bytes-Handler mit dem Ende abgemeldet", ende_download["bytes_abonniert"], 0)

        programm.schliessen()
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
