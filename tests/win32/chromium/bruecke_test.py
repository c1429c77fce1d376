"""The script bridge of the Windows program in real Chromium: the scripts in every frame
before the page's, chrome.webview and its messages with the sending document's Source,
calls from the admitted top and from frames of every kind (same origin, another port,
another host, srcdoc, about:blank, blob:, sandboxed), document.domain, a page served with
Content-Security-Policy: sandbox, and very long command names, each refusal text exact.
The pages are the Linux end-to-end tests' own where the scenario is the same."""

import json

from umgebung_chromium import e2e, testlauf
from umgebung_win32 import NUTZER, UA, ende, pruefen

ABGELEHNT = "Command {} not allowed by ACL"
linux = e2e("bruecke_test")
haertung = e2e("haertung_test")

# Sandboxed without allow-same-origin, at an admitted address: the document's origin is
# opaque whatever its address says.
SANDBOX_RAHMEN = """<!doctype html><meta charset=utf-8><title>Sandbox</title>
<iframe sandbox="allow-scripts" src="/rahmen-sandbox"></iframe>"""

SANDBOX = linux.RAHMEN.replace('"/bericht/" + location.host', '"/bericht/sandbox"')

VORHER = """<!doctype html><meta charset=utf-8><title>Vorher</title>
<script>window.vorSeite = typeof window.__appHuelleSenden;</script>"""


def aufruf(abbildung, ausdruck):
    return abbildung.js(linux.OHNE_WURF % ausdruck)


def main():
    seiten = {"/haupt": linux.HAUPT, "/rahmen": linux.RAHMEN, "/fremd": linux.FREMD,
              "/vorher": VORHER, "/rahmen-sandbox": SANDBOX,
              "/sandbox-rahmen": SANDBOX_RAHMEN,
              "/csp": (VORHER, [("Content-Security-Policy", "sandbox allow-scripts")])}
    for art in haertung.SETZEN:
        seiten[f"/domain/{art}"] = haertung.domain_seite(art)
        seiten[f"/domain-rahmen/{art}"] = haertung.domain_rahmen(art)
    with testlauf("chromium-bruecke", seiten) as (server, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/haupt"])
        abbildung.warten_auf_seite("/haupt")
        pruefen("User-Agent-Kopfzeile", {a[2] for a in server.anfrage("/haupt")}, {UA})
        pruefen("navigator.userAgent", abbildung.js("return navigator.userAgent;"), UA)

        ordner = json.dumps({"name": "Downloads", "pfad": f"C:\\users\\{NUTZER}\\Downloads"},
                            separators=(",", ":"))
        pruefen("oben zugelassen", aufruf(abbildung, 'AppHuelle.aufrufen("exportordner_lesen")'),
                {"antwort": ordner})
        for name, ausdruck, gesendet in [
            ("unbekannt", '"gibt_es_nicht"', "gibt_es_nicht"),
            ("Facility", '"dialog:oeffnen"', "dialog:oeffnen"),
            ("mit NUL", '"exportordner_lesen\\0xyz"', "exportordner_lesen\0xyz"),
            ("mit einzelnem Surrogat", '"exportordner_lesen\\uD800"', "exportordner_lesen\ufffd"),
        ]:
            pruefen(f"oben abgelehnt: {name}", aufruf(abbildung, f"AppHuelle.aufrufen({ausdruck})"),
                    {"abgelehnt": ABGELEHNT.format(gesendet)})
        # Long names from page script: cut in the page's process, the refusal names the cut.
        vorne, hinten = (json.dumps(teil) for teil in ABGELEHNT.split("{}"))
        pruefen("Befehlsname 10 MiB: Ablehnung nennt den gekürzten Namen", abbildung.js(
            'try { await AppHuelle.aufrufen("x".repeat(10 << 20)); return "angenommen"; } '
            f'catch (e) {{ return String(e) === {vorne} + "x".repeat(1 << 20) + {hinten}; }}'),
            True)
        pruefen("Argumente 2 MiB", aufruf(
            abbildung, 'AppHuelle.aufrufen("exportordner_lesen", "x".repeat(2 << 20))'),
            {"antwort": ordner})

        abgelehnt = "abgelehnt " + ABGELEHNT.format("exportordner_lesen")
        pruefen("Rahmen gleichen Ursprungs zugelassen",
                server.bericht("/bericht/127.0.0.1:8100")[1], "antwort " + ordner)
        pruefen("Rahmen anderer Port abgelehnt", server.bericht("/bericht/localhost:8101")[1],
                abgelehnt)
        pruefen("Rahmen anderer Host abgelehnt", server.bericht("/bericht/localhost:8100")[1],
                abgelehnt)
        pruefen("Rahmen srcdoc mit Sandbox abgelehnt",
                abbildung.js("return await sandboxErgebnis;"), abgelehnt)
        for name, setzen, zugelassen in linux.EIGENE_RAHMEN:
            pruefen(f"eigener Rahmen {name} {'zugelassen' if zugelassen else 'abgelehnt'}",
                    abbildung.js(linux.SELBST_GEMACHT % setzen),
                    {"antwort": ordner} if zugelassen else
                    {"abgelehnt": ABGELEHNT.format("exportordner_lesen")})

        for art in haertung.SETZEN:
            abbildung.js(f'location = "/domain/{art}"; return true;')
            abbildung.warten_auf_seite(f"/domain/{art}")
            pruefen(f"document.domain ({art}): Rahmen von Port 8101 erreicht die Brücke nicht",
                    server.bericht(f"/bericht/domain/{art}")[1], "kein Zugriff: SecurityError")

        abbildung.js('location = "/sandbox-rahmen"; return true;')
        abbildung.warten_auf_seite("/sandbox-rahmen")
        pruefen("Rahmen mit Sandbox an zugelassener Adresse abgelehnt",
                server.bericht("/bericht/sandbox")[1], abgelehnt)

        abbildung.js('location = "/csp"; return true;')
        abbildung.warten_auf_seite("/csp")
        pruefen("CSP sandbox: Transport vor dem Skript der Seite",
                abbildung.js("return [window.origin, window.vorSeite];"), ["null", "function"])
        pruefen("CSP sandbox: oben abgelehnt",
                aufruf(abbildung, 'AppHuelle.aufrufen("exportordner_lesen")'),
                {"abgelehnt": ABGELEHNT.format("exportordner_lesen")})
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
