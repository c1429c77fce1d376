"""The folder dialog for real (Wine's IFileOpenDialog): opened from the menu by keyboard
and chosen by typing a path, after which the menu label and the remembered folder follow;
opened by the page's exportordner_waehlen and cancelled, after which the page gets the
folder in force; and the answer kept from a document that the top or a frame has left
while the dialog was open (it holds the folder's path), but given to one whose navigation
was cancelled."""

import json
import os
import time

from umgebung_win32 import (Programm, aufraeumen, bruecken_aufruf, ende, fenster_suchen, herkunft,
                            pruefen, warten, windows_pfad)

TITEL = "Export-Ordner wählen"


def dialog_zu(programm):
    """Waits until no folder dialog is shown any more."""
    warten(lambda: fenster_suchen(programm.umgebung(), f"^{TITEL}$") == [], 20, "Dialog zu")


def waehlen_und_abbrechen(programm, kennung, quelle, rahmen=None, dazwischen=None, danach=None):
    """exportordner_waehlen from a document; while its dialog is open the engine starts
    the navigation `dazwischen` (top or frame; or does what its "art" says); then the
    dialog is cancelled, and then the engine does what `danach` says. Gives the replies the
    engine was asked to deliver for the call, where and what."""
    programm.befehl("nachricht", quelle=quelle, rahmen=rahmen,
                    json=bruecken_aufruf(kennung, "exportordner_waehlen", herkunft(quelle)))
    dialog = programm.fenster(TITEL)[0]
    if dazwischen:
        art = dazwischen.pop("art", "navigation_beginnt")
        programm.abfrage(art, art, **dazwischen)
    programm.tasten(dialog, "Escape")
    dialog_zu(programm)
    time.sleep(1.5)  # an answer would have been posted by now
    if danach:
        art = danach.pop("art")
        programm.abfrage(art, art, **danach)
        time.sleep(0.5)
    return [(e["rahmen"], e["json"]["ok"], e["json"]["value"]) for e in programm.ereignisse("antwort")
            if e["json"]["call"] == kennung]


def main():
    programm = Programm("dialog")
    kunden = os.path.join(programm.wurzel, "Export", "Kunden")
    os.makedirs(kunden)
    programm.starten(["--adresse", "http://127.0.0.1:8100/"])
    try:
        programm.navigation()
        pruefen("Beschriftung beim ersten Start", programm.menue()[1],
                "File/Export-Ordner: Downloads …")

        # The menu by keyboard: F10 to the menu bar, Down opens "File" on its first entry.
        hauptfenster = programm.fenster("Orvane")[0]
        programm.tasten(hauptfenster, "F10", "Down", "Return")
        dialog = programm.fenster(TITEL)[0]
        programm.tippen(dialog, windows_pfad(kunden))
        programm.tasten(dialog, "Return")
        warten(lambda: programm.menue()[1] == "File/Export-Ordner: Kunden …", 20, "Beschriftung")
        pruefen("Beschriftung nach der Wahl", programm.menue()[1], "File/Export-Ordner: Kunden …")
        with open(programm.ordnerdatei()) as f:
            pruefen("export-ordner.txt nach der Wahl", f.read().strip(), windows_pfad(kunden))

        # The page's call waits for its dialog; a cancel answers with the folder in force.
        programm.befehl("nachricht", quelle="http://127.0.0.1:8100/",
                        json=bruecken_aufruf("w:1", "exportordner_waehlen",
                                             "http://127.0.0.1:8100"))
        dialog = programm.fenster(TITEL)[0]
        # Mended fault: owned by the main window (above it, with it), yet not modal.
        besitzer = programm.abfrage("dialog_besitzer", "dialog_besitzer", titel=TITEL)
        pruefen("Dialog gehört zum Hauptfenster, das bedienbar bleibt",
                (besitzer["offen"], besitzer["vom_fenster"], besitzer["fenster_bedienbar"]),
                (True, True, True))
        pruefen("noch keine Antwort, solange der Dialog offen ist",
                [e for e in programm.ereignisse("antwort") if e["json"]["call"] == "w:1"], [])
        programm.tasten(dialog, "Escape")
        antwort = programm.warten_auf("antwort", lambda e: e["json"]["call"] == "w:1")
        pruefen("Antwort nach dem Abbrechen", (antwort["json"]["ok"], antwort["json"]["value"]),
                (True, {"name": "Kunden", "pfad": windows_pfad(kunden)}))

        # A reply goes to the document that asked, and to no other that took its place.
        eigen = "http://127.0.0.1:8100/"
        fremd = "https://example.org/"
        kunden_wert = {"name": "Kunden", "pfad": windows_pfad(kunden)}
        pruefen("oben weiternavigiert: keine Antwort an das fremde Dokument",
                waehlen_und_abbrechen(programm, "w:oben", eigen,
                                      dazwischen={"adresse": fremd, "nutzer": True}), [])
        pruefen("oben zurück auf die eigene Seite",
                programm.abfrage("navigation_beginnt", "navigation_beginnt",
                                 adresse=eigen)["abgebrochen"], False)
        programm.befehl("rahmen", name="innen")
        programm.warten_auf("rahmen", lambda e: e["name"] == "innen")
        pruefen("Rahmen weiternavigiert: keine Antwort an sein fremdes Dokument",
                waehlen_und_abbrechen(programm, "w:rahmen", eigen + "innen", rahmen="innen",
                                      dazwischen={"adresse": fremd, "rahmen": "innen"}), [])
        pruefen("das neue Dokument des Rahmens bekommt die Antworten seiner eigenen Aufrufe",
                programm.aufruf("exportordner_lesen", fremd, "innen"),
                ("innen", {"ablehnung": "Command exportordner_lesen not allowed by ACL"}))
        pruefen("eine abgebrochene Navigation lässt das Dokument: es bekommt die Antwort",
                waehlen_und_abbrechen(programm, "w:datei", eigen,
                                      dazwischen={"adresse": "file:///C:/bericht.pdf"}),
                [(None, True, kunden_wert)])
        # A call the old document makes after its navigation has started (a timer, an
        # unload handler): its answer waits for the dialog, and by then a new document
        # may be there.
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=fremd,
                         festschreiben=False)
        pruefen("Aufruf während der Navigation, dann kommt das neue Dokument: keine Antwort",
                waehlen_und_abbrechen(programm, "w:unterwegs", eigen,
                                      dazwischen={"art": "inhalt_laedt", "adresse": fremd}), [])
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=eigen)
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=eigen + "innen",
                         rahmen="innen")
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=fremd,
                         rahmen="innen", festschreiben=False)
        pruefen("im Rahmen ebenso",
                waehlen_und_abbrechen(programm, "w:rahmen-unterwegs", eigen + "innen",
                                      rahmen="innen",
                                      dazwischen={"art": "inhalt_laedt", "rahmen": "innen"}), [])
        # The engine ends a navigation that brings no document (here a download) at once.
        download_ende = {"art": "navigation_ende", "erfolg": False, "status": 9}
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=eigen + "bericht.pdf",
                         festschreiben=False)
        programm.abfrage("navigation_ende", "navigation_ende", erfolg=False, status=9)
        pruefen("Aufruf während einer Navigation, die kein Dokument bringt: Antwort",
                waehlen_und_abbrechen(programm, "w:download", eigen), [(None, True, kunden_wert)])

        # Mended fault: a reply that arrives while a navigation of its frame is under way
        # waits. The navigation ends without a document (a download, a 204, mailto:): the
        # page, still there, gets it; a new document arrives: nobody gets it.
        for name, rahmen, quelle in [("oben", None, eigen), ("im Rahmen", "innen", eigen + "innen")]:
            wo = {"rahmen": rahmen} if rahmen else {}
            if rahmen:
                programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=quelle, **wo)
            unterwegs = dict(adresse=eigen + "bericht.pdf", festschreiben=False, **wo)
            pruefen(f"Antwort während der Navigation {name}, die kein Dokument bringt",
                    waehlen_und_abbrechen(programm, f"w:halten:{name}", quelle, rahmen,
                                          dazwischen=dict(unterwegs),
                                          danach=dict(download_ende, **wo)),
                    [(rahmen, True, kunden_wert)])
            pruefen(f"Antwort während der Navigation {name}, dann kommt ein Dokument: keine",
                    waehlen_und_abbrechen(programm, f"w:verwerfen:{name}", quelle, rahmen,
                                          dazwischen=dict(unterwegs),
                                          danach=dict(art="inhalt_laedt", **wo)), [])
            if not rahmen:
                programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=eigen)

        # Mended fault: a thousand calls at once give four dialogs; every further call is
        # refused at once with a text that says why. A call from a document that is being
        # unloaded opens none and is answered as after a cancel.
        for n in range(1000):
            programm.befehl("nachricht", quelle=eigen,
                            json=bruecken_aufruf(f"t:{n}", "exportordner_waehlen", herkunft(eigen)))
        programm.warten_auf("antwort", lambda e: e["json"]["call"].startswith("t:"), sekunden=60,
                            anzahl=996)
        antworten = [e for e in programm.ereignisse("antwort")
                     if e["json"]["call"].startswith("t:")]
        pruefen("tausend Aufrufe: 996 sofort abgelehnt, mit Grund",
                (len(antworten), {(e["json"]["ok"], e["json"]["value"]) for e in antworten}),
                (996, {(False, "Es sind schon zu viele Ordner-Dialoge offen; bitte zuerst "
                               "einen schließen.")}))
        pruefen("tausend Aufrufe: vier Dialoge", len(programm.fenster(TITEL)), 4)
        pruefen("vier Dialoge geschlossen",
                programm.abfrage("dialoge_schliessen", "dialoge_schliessen", titel=TITEL)["anzahl"],
                4)
        dialog_zu(programm)
        programm.warten_auf("antwort", lambda e: e["json"]["call"].startswith("t:"), sekunden=60,
                            anzahl=1000)
        entladen = json.loads(bruecken_aufruf("w:entladen", "exportordner_waehlen",
                                              herkunft(eigen)))
        entladen["unloading"] = True
        programm.befehl("nachricht", quelle=eigen, json=json.dumps(entladen))
        antwort = programm.warten_auf("antwort", lambda e: e["json"]["call"] == "w:entladen")
        time.sleep(1.0)  # a dialog would be shown by now
        pruefen("beim Entladen kein Dialog, die Antwort wie nach dem Abbrechen",
                (antwort["json"]["ok"], antwort["json"]["value"],
                 programm.abfrage("dialog_besitzer", "dialog_besitzer", titel=TITEL)["offen"]),
                (True, kunden_wert, False))

        programm.tasten(hauptfenster, "ctrl+q")
        programm.beendet("Ende nach Strg+Q im Fenster")
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
