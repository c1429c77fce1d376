"""The script bridge over the engine's web messages: what the web view is given before its
first navigation, and the answers for admitted and refused callers, from the top document
and from frames, where only the engine's Source counts. And the navigations of the top
document that the shell cancels: to a file: address, as the engine starts one for a file
dropped onto the page."""

import json

from umgebung_win32 import (NUTZER, UA, Programm, aufraeumen, bruecken_aufruf, ende, herkunft,
                            pruefen)

ABGELEHNT = "Command {} not allowed by ACL"


def main():
    programm = Programm("bruecke").starten(["--adresse", "http://127.0.0.1:8100/?vorschau=1"])
    try:
        navigation = programm.navigation()
        pruefen("erste Navigation: Adresse", navigation["adresse"], "http://127.0.0.1:8100/?vorschau=1")
        pruefen("erste Navigation: User-Agent schon gesetzt", navigation["user_agent"], UA)
        skripte = navigation["skripte"]
        pruefen("Skripte vor der ersten Navigation", len(skripte), 5)
        pruefen("zuerst die Härtung", "document.domain" in skripte[0], True)
        pruefen("dann der Transport über chrome.webview, mit dem Ablehnungstext",
                all(t in skripte[1] for t in ("chrome.webview", "__appHuelleSenden",
                                              '["Command "," not allowed by ACL"]')), True)
        pruefen("dann die Brücke", "AppHuelle" in skripte[2], True)
        pruefen("Ereignisse vor der ersten Navigation abonniert",
                [navigation[k] for k in ("nachrichten_an", "fenster_an", "rahmen_an", "downloads_an")],
                [1, 1, 1, 1])
        umgebung = programm.ereignisse("umgebung")[0]
        pruefen("Nutzerdaten im lokalen Anwendungsordner", umgebung["nutzerdaten"],
                f"C:\\users\\{NUTZER}\\AppData\\Local\\studio.feldmark.orvane\\EBWebView")

        ordner = {"name": "Downloads", "pfad": f"C:\\users\\{NUTZER}\\Downloads"}
        programm.befehl("rahmen", name="fremd", quelle="https://example.org/")
        for name in ("eigen", "srcdoc", "anderer-port"):
            programm.befehl("rahmen", name=name)
        programm.warten_auf("rahmen", lambda e: e["name"] == "anderer-port")
        fremd_behauptet = json.dumps({"quelle": "http://127.0.0.1:8100/"})
        faelle = [
            # (case, command, engine's Source, frame, expected reply target, expected answer
            # [, the document's origin when it is not its address's])
            ("oben, Vorschau-Adresse", "exportordner_lesen", "http://127.0.0.1:8100/?vorschau=1",
             None, None, {"antwort": ordner}),
            ("oben, localhost mit Pfad", "exportordner_lesen", "http://localhost:8100/a/b#c",
             None, None, {"antwort": ordner}),
            ("oben, anderer Port", "exportordner_lesen", "http://127.0.0.1:8101/", None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_lesen")}),
            ("oben, fremde Quelle", "exportordner_waehlen", "https://example.org/", None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_waehlen")}),
            ("oben, unbekannter Befehl", "gibt_es_nicht", "http://127.0.0.1:8100/", None, None,
             {"ablehnung": ABGELEHNT.format("gibt_es_nicht")}),
            ("oben, NUL im Namen bleibt", "exportordner_lesen\u0000xyz", "http://127.0.0.1:8100/",
             None, None, {"ablehnung": ABGELEHNT.format("exportordner_lesen\u0000xyz")}),
            ("oben, einzelnes Surrogat wird U+FFFD", "exportordner_lesen\ud800",
             "http://127.0.0.1:8100/", None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_lesen\ufffd")}),
            ("Rahmen gleicher Herkunft, zugelassene Adresse", "exportordner_lesen",
             "http://127.0.0.1:8100/innen", "eigen", "eigen", {"antwort": ordner}),
            ("Rahmen gleicher Herkunft, about:srcdoc", "exportordner_lesen", "about:srcdoc",
             "srcdoc", "srcdoc", {"ablehnung": ABGELEHNT.format("exportordner_lesen")}),
            ("Rahmen anderer Port, zugelassene Adresse", "exportordner_lesen",
             "http://127.0.0.1:8101/", "anderer-port", "anderer-port",
             {"ablehnung": ABGELEHNT.format("exportordner_lesen")}),
            ("Rahmen fremder Herkunft", "exportordner_lesen", "https://example.org/", "fremd",
             "fremd", {"ablehnung": ABGELEHNT.format("exportordner_lesen")}),
            ("fremde Quelle, die eigene Adresse nur im Text", "exportordner_lesen",
             "https://example.org/#" + fremd_behauptet, None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_lesen")}),
            # A sandboxed document (CSP sandbox, a sandboxed frame) has an opaque origin at
            # the admitted address; with allow-same-origin it keeps the address's origin.
            ("oben, opaker Ursprung an zugelassener Adresse", "exportordner_waehlen",
             "http://127.0.0.1:8100/hochgeladen", None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_waehlen")}, "null"),
            ("Rahmen mit opakem Ursprung an zugelassener Adresse", "exportordner_lesen",
             "http://127.0.0.1:8100/innen", "eigen", "eigen",
             {"ablehnung": ABGELEHNT.format("exportordner_lesen")}, "null"),
            ("ohne Ursprung (am Transport vorbei)", "exportordner_lesen",
             "http://127.0.0.1:8100/", None, None,
             {"ablehnung": ABGELEHNT.format("exportordner_lesen")}, ""),
        ]
        for name, befehl, quelle, rahmen, ziel, soll, *ursprung in faelle:
            origin = ursprung[0] if ursprung else None
            pruefen(name, programm.aufruf(befehl, quelle, rahmen, origin=origin), (ziel, soll))

        # A message the old document sent before a document of another origin arrived,
        # raised after ContentLoading with the old Source, gets no answer: it would reach
        # the foreign document. The next call of the frame's own document is answered.
        eigen = "http://127.0.0.1:8100/"
        for name, rahmen in [("oben", None), ("im Rahmen", "eigen")]:
            wo = {"rahmen": rahmen} if rahmen else {}
            programm.abfrage("navigation_beginnt", "navigation_beginnt",
                             adresse="https://example.org/", **wo)
            kennung = f"spaet:{rahmen}"
            programm.befehl("nachricht", quelle=eigen + ("innen" if rahmen else ""), rahmen=rahmen,
                            json=bruecken_aufruf(kennung, "exportordner_lesen", herkunft(eigen)))
            pruefen(f"späte Nachricht des alten Dokuments {name}: danach geht es weiter",
                    programm.aufruf("exportordner_lesen", "https://example.org/", rahmen),
                    (rahmen, {"ablehnung": ABGELEHNT.format("exportordner_lesen")}))
            pruefen(f"späte Nachricht des alten Dokuments {name}: keine Antwort",
                    [e for e in programm.ereignisse("antwort") if e["json"].get("call") == kennung],
                    [])
        programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=eigen)

        # A frame that has gone: nothing for the stand-in to deliver, the program goes on.
        programm.befehl("rahmen_weg", name="fremd")
        weg = programm.warten_auf("rahmen_weg")
        pruefen("ein verschwundener Rahmen ist abgemeldet", weg["abonniert"], 0)
        pruefen("danach antwortet oben weiter",
                programm.aufruf("exportordner_lesen", "http://127.0.0.1:8100/"),
                (None, {"antwort": ordner}))
        erste = programm.warten_auf("navigation_beginnt")
        pruefen("die eigene erste Navigation geht", (erste["adresse"], erste["abgebrochen"]),
                ("http://127.0.0.1:8100/?vorschau=1", False))
        navigationen = [
            ("eine Datei, wie sie ein Abwurf öffnet", "file:///C:/Users/nutzer/bericht.pdf", True),
            ("eine Datei auf einer Freigabe", "file://rechner/freigabe/bericht.pdf", True),
            ("FILE in Großbuchstaben", "FILE:///C:/x.html", True),
            ("eine Seite im Netz", "https://example.org/", False),
            ("zurück zur Vorschau", "http://127.0.0.1:8100/", False),
        ]
        for name, adresse, abgebrochen in navigationen:
            antwort = programm.abfrage("navigation_beginnt", "navigation_beginnt", adresse=adresse)
            pruefen(f"Navigation oben: {name}", (antwort["abonniert"], antwort["abgebrochen"]),
                    (1, abgebrochen))

        programm.schliessen()
    finally:
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
