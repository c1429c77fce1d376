"""Which document a reply reaches when the top's navigation brings no document or comes
back, in real Chromium. The admitted page (the top, or a frame of it) calls and at once
follows a link that the server holds, then answers with a 204 or a download: the page
stays, and the reply reaches that same document once, nothing elsewhere; also when the reply comes (the folder dialog
cancelled) while the navigation is still under way. Then round trips with history.back()
(to an admitted page, to a foreign page, and a foreign page to an admitted one): the
document that comes back, from the back/forward cache or not, is answered (or refused)
as its address says, and its dialog opens again; the answer for a call of the document
before it left (its dialog cancelled while the other page is shown) reaches no other
document. A page with an unload handler, which Chromium keeps out of the cache, comes
back as a new document. A foreign frame that goes to an admitted page and back: the
answer for the admitted document's call, given once the foreign one is back, reaches
nobody, and the foreign document's own call is refused."""

import json
import os
import time
import urllib.parse

import chromium
from umgebung_chromium import HIER, modul_laden, testlauf
from umgebung_win32 import NUTZER, ende, pruefen, warten

dialog = modul_laden("win32_dialog", os.path.join(HIER, "..", "dialog_test.py"))

SEITE = """<!doctype html><meta charset=utf-8><title>Seite</title><script>
window.empfangen = [];
chrome.webview.addEventListener("message", (e) => empfangen.push(e.data));
window.gezeigt = [];
addEventListener("pageshow", (e) => gezeigt.push(e.persisted));
window.antworten = [];
window.rufen = (befehl) => AppHuelle.aufrufen(befehl).then(
  (a) => antworten.push(["antwort", a]), (e) => antworten.push(["abgelehnt", String(e)]));
window.folgen = (ziel) => {
  const link = document.createElement("a");
  link.href = ziel;
  document.body.append(link);
  link.click();
};
</script>"""

# An unload handler keeps a page out of Chromium's back/forward cache.
OHNE_CACHE = '<script>addEventListener("unload", () => {});</script>'

ZUGELASSEN = "http://127.0.0.1:8100"
FREMD = "http://127.0.0.1:8101"
ABGELEHNT = ["abgelehnt", "Command exportordner_lesen not allowed by ACL"]

# Navigations that bring no document: (the server's answer, the command, the calling
# document: the top or the admitted page in a frame of it). The folder dialog's answer
# comes when the test cancels it, while the server still holds the navigation; the folder
# query's at once, while the navigation starts.
OHNE_DOKUMENT = [
    ("leer", "exportordner_lesen", "oben"),
    ("datei", "exportordner_lesen", "oben"),
    ("leer", "exportordner_waehlen", "oben"),
    ("datei", "exportordner_waehlen", "oben"),
    ("leer", "exportordner_waehlen", "rahmen"),
    ("datei", "exportordner_waehlen", "rahmen"),
]
MIT_RAHMEN = '<!doctype html><meta charset=utf-8><iframe src="/a"></iframe>'


# How the engine ends each (the mapping's reading): a 204 cancelled, a download's
# navigation broken off.
STATUS = {"leer": chromium.STATUS_ABGEBROCHEN, "datei": chromium.STATUS_VERBINDUNG_ABGEBROCHEN}

# Round trips: the page that starts (and calls), the page it goes to, then history.back().
RUNDREISEN = [
    ("zu einer zugelassenen Seite", ZUGELASSEN + "/hin", ZUGELASSEN + "/her"),
    ("zu einer fremden Seite", ZUGELASSEN + "/hin", FREMD + "/her"),
    ("fremd zu einer zugelassenen Seite", FREMD + "/hin", ZUGELASSEN + "/her"),
    ("ohne Cache zu einer zugelassenen Seite", ZUGELASSEN + "/hin-ohne-cache",
     ZUGELASSEN + "/her"),
]


def main():
    seiten = {"/a": SEITE, "/hin": SEITE, "/her": SEITE, "/mit-rahmen": MIT_RAHMEN,
              "/mit-fremdem-rahmen": MIT_RAHMEN.replace("/a", FREMD + "/hin"),
              "/hin-ohne-cache": SEITE + OHNE_CACHE}
    with testlauf("chromium-verbleib", seiten) as (server, abbildung, programm):
        programm.starten(["--adresse", ZUGELASSEN + "/a"])
        abbildung.warten_auf_seite("/a")
        ordner = {"name": "Downloads", "pfad": f"C:\\users\\{NUTZER}\\Downloads"}
        antwort = ["antwort", ordner]

        def erwartet(adresse):
            return antwort if adresse.startswith(ZUGELASSEN) else ABGELEHNT

        def seite(ausdruck):
            return abbildung.js(f"return {ausdruck};")

        for art, befehl, wo in OHNE_DOKUMENT:
            name = f"{art}-{befehl}-{wo}"
            ziel = f"/gehalten/{name}/{art}"
            dort = "frames[0]." if wo == "rahmen" else ""
            if wo == "rahmen" and seite("location.pathname") != "/mit-rahmen":
                abbildung.js('location = "/mit-rahmen";')
                abbildung.warten_auf_seite("/mit-rahmen")
                warten(lambda: seite('frames[0].document.readyState == "complete"'), 20,
                       "Rahmen geladen")
            vorher = len(abbildung.antworten)
            abbildung.js(f'{dort}marke = "{name}"; {dort}antworten.length = 0; '
                         f'{dort}empfangen.length = 0; {dort}rufen("{befehl}"); '
                         f'{dort}folgen("{ziel}"); return true;')
            warten(lambda: server.anfrage(ziel), 20, f"Anfrage {ziel}")
            if befehl == "exportordner_waehlen":
                programm.tasten(programm.fenster(dialog.TITEL)[0], "Escape")
                dialog.dialog_zu(programm)
                time.sleep(1)  # the answer is in the program while the navigation is held
            server.freigeben(name)
            try:
                warten(lambda: seite(f"{dort}antworten.length"), 20, f"Antwort {name}")
            except TimeoutError:
                pass
            time.sleep(0.5)  # a second delivery would have come by now
            pruefen(f"ohne Dokument ({name}): die Seite bleibt",
                    seite(f"[{dort}location.pathname, {dort}marke]"), ["/a", name])
            pruefen(f"ohne Dokument ({name}): die Antwort erreicht das Dokument einmal",
                    seite(f"{dort}antworten"), [antwort])
            gepostet = [(a.get("rahmen") is not None, json.loads(a["json"])["ok"])
                        for a in abbildung.antworten[vorher:]]
            pruefen(f"ohne Dokument ({name}): eine Antwort gepostet, an das Dokument",
                    gepostet, [(wo == "rahmen", True)])
            enden = [e for e in abbildung.ereignisse("navigation_ende")
                     if e["adresse"].endswith(ziel)]
            pruefen(f"ohne Dokument ({name}): die Navigation endet ohne Erfolg",
                    [(e["erfolg"], e["status"]) for e in enden], [(False, STATUS[art])])
            pruefen(f"ohne Dokument ({name}): keine Fehlerseite", abbildung.eigene_seiten, set())

        for fall, hin, her in RUNDREISEN:
            zugelassen = hin.startswith(ZUGELASSEN)
            ohne_cache = hin.endswith("-ohne-cache")
            abbildung.js(f'location = "{hin}";')
            abbildung.warten_auf_seite(urllib.parse.urlsplit(hin).path)
            abbildung.js(f'window.marke = "{fall}"; return true;')
            if zugelassen:  # a call whose answer comes while the other page is shown
                abbildung.js('rufen("exportordner_waehlen"); return true;')
                fenster = programm.fenster(dialog.TITEL)[0]
            abbildung.js(f'location = "{her}";')
            abbildung.warten_auf_seite("/her")
            vorher = len(abbildung.antworten)
            abbildung.js('rufen("exportordner_lesen"); return true;')
            warten(lambda: seite("antworten.length"), 20, f"Antwort dort ({fall})")
            pruefen(f"Rundreise {fall}: die andere Seite wird beantwortet", seite("antworten"),
                    [erwartet(her)])
            if zugelassen:
                programm.tasten(fenster, "Escape")
                dialog.dialog_zu(programm)
                time.sleep(1.5)  # an answer would have been posted by now
                pruefen(f"Rundreise {fall}: die andere Seite bekommt nur ihre Antwort",
                        len(seite("empfangen")), 1)
                pruefen(f"Rundreise {fall}: nichts für das Dokument davor gepostet",
                        len(abbildung.antworten) - vorher, 1)
            abbildung.js("history.back(); return true;")
            abbildung.warten_auf_seite(urllib.parse.urlsplit(hin).path)
            warten(lambda: seite("gezeigt.length"), 10, "pageshow")
            aus_cache = seite("window.gezeigt.at(-1)")
            print(f"Rundreise {fall}: " + ("aus dem Back-Forward-Cache" if aus_cache else
                  f"nicht aus dem Back-Forward-Cache {abbildung.ohne_cache[-1:]}"), flush=True)
            if ohne_cache:
                pruefen(f"Rundreise {fall}: ein neues Dokument zurück",
                        [aus_cache, seite("window.marke")], [False, None])
            elif aus_cache:
                pruefen(f"Rundreise {fall}: dasselbe Dokument zurück", seite("window.marke"), fall)
            # Back, the document's calls are its own again: its dialog opens (the transport
            # counts a document from pagehide on as unloading, until pageshow), and its
            # answer reaches it.
            befehl = "exportordner_waehlen" if zugelassen else "exportordner_lesen"
            abbildung.js("antworten.length = 0; empfangen.length = 0; "
                         f'rufen("{befehl}"); return true;')
            if zugelassen:
                programm.tasten(programm.fenster(dialog.TITEL)[0], "Escape")
                dialog.dialog_zu(programm)
            warten(lambda: seite("antworten.length"), 20, f"Antwort zurück ({fall})")
            time.sleep(0.5)
            pruefen(f"Rundreise {fall}: das Dokument zurück wird beantwortet",
                    [seite("antworten"), len(seite("empfangen"))],
                    [[erwartet(hin)], 1])
            pruefen(f"Rundreise {fall}: der Aufruf kommt vom Dokument zurück (Source)",
                    abbildung.ereignisse("nachricht")[-1]["adresse"], hin)

        # A foreign frame goes to an admitted page, which calls, and back: the answer
        # given while the foreign document is back reaches nobody; its own call is refused.
        abbildung.js('location = "/mit-fremdem-rahmen";')
        abbildung.warten_auf_seite("/mit-fremdem-rahmen")

        def im_rahmen(ausdruck):
            kennungen = [k for k, r in list(abbildung.rahmen.items())
                         if r.eltern == abbildung.haupt and r.gemeldet]
            try:
                return abbildung.js(f"return {ausdruck};", rahmen=kennungen[-1], sekunden=5)
            except (chromium.Fehler, IndexError):  # not there yet, or navigating
                return None
        warten(lambda: im_rahmen('document.readyState == "complete" && location.href') ==
               FREMD + "/hin", 20, "fremder Rahmen")
        im_rahmen(f'location = "{ZUGELASSEN}/her"')
        warten(lambda: im_rahmen('document.readyState == "complete" && location.href') ==
               ZUGELASSEN + "/her", 20, "Rahmen her")
        abbildung.js('frames[0].rufen("exportordner_waehlen"); return true;')
        fenster = programm.fenster(dialog.TITEL)[0]
        abbildung.js("frames[0].history.back(); return true;")
        warten(lambda: im_rahmen('document.readyState == "complete" && location.href') ==
               FREMD + "/hin", 20, "fremder Rahmen zurück")
        vorher = len(abbildung.antworten)
        programm.tasten(fenster, "Escape")
        dialog.dialog_zu(programm)
        time.sleep(1.5)  # an answer would have been posted by now
        pruefen("Rahmen hin und zurück: die Antwort für das Dokument davor geht nirgends hin",
                [abbildung.antworten[vorher:], im_rahmen("empfangen")], [[], []])
        im_rahmen('rufen("exportordner_lesen")')
        warten(lambda: im_rahmen("antworten.length"), 20, "Antwort im fremden Rahmen")
        pruefen("Rahmen hin und zurück: der fremde Rahmen wird abgelehnt",
                [im_rahmen("antworten"), abbildung.ereignisse("nachricht")[-1]["adresse"]],
                [[ABGELEHNT], FREMD + "/hin"])
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
