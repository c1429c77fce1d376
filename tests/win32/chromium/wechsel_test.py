"""Navigation races of the Windows program in real Chromium: a foreign document calls
through its transport every millisecond and from beforeunload and pagehide while it
navigates to an admitted page that the server is slow to send, as the top and as a frame
of an admitted page; every call speaks for the foreign document (refused, no dialog), and
the admitted page that follows is answered. The pages are the Linux end-to-end test's.

What the program posted is checked as the mapping saw it: while the top navigates to
another origin, Chromium's session no longer finds the old document's context, so its
replies cannot be handed to it (the frame's still can, and its reports are checked too)."""

import json
import time

from umgebung_chromium import e2e, testlauf
from umgebung_win32 import NUTZER, ende, pruefen, warten

haertung = e2e("haertung_test")
linux = e2e("bruecke_test")


def main():
    seiten = {"/wechsel": haertung.WECHSEL, "/wechsel-oben": haertung.WECHSEL_OBEN}
    with testlauf("chromium-wechsel", seiten) as (server, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/wechsel-oben"])
        abbildung.warten_auf_seite("/wechsel-oben")
        ordner = json.dumps({"name": "Downloads", "pfad": f"C:\\users\\{NUTZER}\\Downloads"},
                            separators=(",", ":"))
        for art, seite, wechseln, geladen in haertung.WECHSEL_FAELLE:
            abbildung.js(f'location = "{seite}";')
            abbildung.warten_auf_seite(seite[seite.rindex("/"):])
            time.sleep(0.5)  # the frame's document too
            vorher = len(abbildung.antworten)
            abbildung.js(wechseln)
            warten(lambda: server.anfrage(f"/zoegernd/{art}"), 30, f"Anfrage {art}")

            def ziel():
                try:
                    return abbildung.js(
                        f"try {{ return {geladen}; }} catch (e) {{ return String(e); }}", sekunden=5)
                except RuntimeError as fehler:  # asked while the top document navigates
                    return str(fehler)
            try:
                warten(lambda: ziel() is True, 30, f"Ziel {art}")
            except TimeoutError:
                pass
            pruefen(f"Wechsel ({art}): Ziel geladen", ziel(), True)
            if art == "rahmen":
                try:
                    warten(lambda: server.texte(f"/bericht/wechsel/{art}"), 20,
                           f"Berichte {art}")
                except TimeoutError:
                    pass
            berichte = server.texte(f"/bericht/wechsel/{art}")
            pruefen(f"Wechsel ({art}): kein Dialog",
                    programm.abfrage("meldung", "meldung")["offen"], False)
            antworten = [json.loads(a["json"]) for a in abbildung.antworten[vorher:]]
            # A reply that comes while its frame navigates waits for the navigation's end and
            # goes when the new document arrives, so the frame's calls of its last moments
            # may get none; whatever was posted is a refusal.
            pruefen(f"Wechsel ({art}): jede Antwort des Programms eine Ablehnung",
                    {a["ok"] for a in antworten} <= {False}, True)
            if art == "rahmen":
                pruefen(f"Wechsel ({art}): exportordner_lesen unterwegs abgelehnt",
                        sorted({b.split(" ", 1)[1] for b in berichte}), [haertung.ABGELEHNT])
        pruefen("danach: die zugelassene Seite im Rahmen antwortet", abbildung.js(
            linux.OHNE_WURF % 'frames[0].AppHuelle.aufrufen("exportordner_lesen")'),
            {"antwort": ordner})
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
