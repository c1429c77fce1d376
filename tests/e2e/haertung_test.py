"""Attacks from a foreign frame in the real engine: making itself the page's origin through
document.domain (directly, and with the setter of a fresh empty frame), calls of a foreign
document while it navigates to an admitted page, and one real click that loops over
window.open."""

from umgebung import ende, pruefen, testlauf, warten

# The admitted page relaxes its own origin, as some web apps do; the frame of another port
# of the same host does the same and then calls through the page's bridge function. A
# setter taken from a fresh empty frame is the engine's own unless every frame is guarded.
SETZEN = {
    "direkt": 'document.domain = "127.0.0.1";',
    "leer": """const leer = document.createElement("iframe");
document.documentElement.append(leer);
Object.getOwnPropertyDescriptor(leer.contentWindow.Document.prototype, "domain")
  .set.call(document, "127.0.0.1");""",
}


def domain_seite(art):
    return f"""<!doctype html><meta charset=utf-8><title>Domain</title><script>
{SETZEN[art]}</script><iframe src="http://127.0.0.1:8101/domain-rahmen/{art}"></iframe>"""


def domain_rahmen(art):
    return f"""<!doctype html><meta charset=utf-8><script>
const melden = (t) => fetch("/bericht/domain/{art}", {{method: "POST", body: t}});
try {{
  {SETZEN[art]}
}} catch (e) {{}}
try {{
  parent.AppHuelle.aufrufen("exportordner_lesen").then(
    (a) => melden("antwort " + JSON.stringify(a)), (e) => melden("abgelehnt " + e));
}} catch (e) {{
  melden("kein Zugriff: " + e.name);
}}
</script>"""


# A foreign document keeps its transport, calls through it every millisecond and in its
# last events, and navigates to an admitted page, which the server keeps loading for a
# second. Every call speaks for the foreign document that makes it: none may open a dialog
# or read the folder. Beacons outlive the document, so its answers reach the server.
WECHSEL = """<!doctype html><meta charset=utf-8><title>Wechsel</title><script>
const senden = window.__appHuelleSenden;
const melden = (t) => navigator.sendBeacon("/bericht/wechsel/" + location.search.slice(1), t);
const rufen = (wann) => {
  senden('"exportordner_waehlen"', "{}");
  senden('"exportordner_lesen"', "{}").then((a) => "antwort " + JSON.stringify(a),
    (e) => "abgelehnt " + e).then((t) => melden(wann + " " + t));
};
addEventListener("beforeunload", () => rufen("beforeunload"));
addEventListener("pagehide", () => rufen("pagehide"));
window.wechseln = (ziel) => {
  setInterval(() => rufen("timer"), 1);
  location = ziel;
};
addEventListener("message", (ereignis) => wechseln(ereignis.data));
</script>"""

WECHSEL_OBEN = """<!doctype html><meta charset=utf-8><title>Wechsel oben</title>
<iframe src="http://127.0.0.1:8101/wechsel?rahmen"></iframe>"""


# A frame of another origin covers the page: its upper half loops over window.open on one
# click, its lower half opens one address, so that the test knows when the clicks are done.
# On load, without any activation, it asks for a window too.
SCHLEIFE = """<!doctype html><meta charset=utf-8><title>Schleife</title>
<style>body{margin:0} iframe{position:fixed;inset:0;width:100%;height:100%;border:0}</style>
<iframe src="http://localhost:8101/schleife-rahmen"></iframe>"""

SCHLEIFE_RAHMEN = """<!doctype html><meta charset=utf-8>
<style>body{margin:0} button{display:block;width:100%;height:300px}</style>
<button id=schleife onclick='for (let i = 0; i < 300; ++i)
  window.open("https://beispiel.test/schleife/" + i)'>300</button>
<button id=ende onclick='window.open("https://beispiel.test/ende")'>Ende</button>
<script>window.open("https://beispiel.test/beim-laden");
requestAnimationFrame(() => requestAnimationFrame(() =>
  fetch("/bericht/schleife-bereit", {method: "POST", body: "ja"})));</script>"""


# The races: the top document of another origin, and a frame of another origin in an
# admitted page, each navigating to a page of the top's admitted origin that the server is
# slow to send (kind, the page that starts, the script that navigates, the test of arrival).
WECHSEL_FAELLE = [
    ("oben", "http://127.0.0.1:8101/wechsel?oben",
     'wechseln("http://127.0.0.1:8100/zoegernd/oben");',
     'location.pathname == "/zoegernd/oben"'),
    ("rahmen", "http://127.0.0.1:8100/wechsel-oben",
     'frames[0].postMessage("http://127.0.0.1:8100/zoegernd/rahmen", "*");',
     'frames[0].location.pathname == "/zoegernd/rahmen"'),
]
# What a call on the way gets: it speaks for the foreign document.
ABGELEHNT = "abgelehnt Command exportordner_lesen not allowed by ACL"


def main():
    seiten = {"/schleife": SCHLEIFE, "/schleife-rahmen": SCHLEIFE_RAHMEN, "/wechsel": WECHSEL,
              "/wechsel-oben": WECHSEL_OBEN}
    for art in SETZEN:
        seiten[f"/domain/{art}"] = domain_seite(art)
        seiten[f"/domain-rahmen/{art}"] = domain_rahmen(art)
    with testlauf(seiten, "haertung") as (server, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/domain/direkt"])
        programm.warten_auf_seite("/domain/direkt")
        for art in SETZEN:
            if art != "direkt":
                programm.js(f'location = "/domain/{art}"; return true;')
                programm.warten_auf_seite(f"/domain/{art}")
            pruefen(f"document.domain ({art}): Rahmen von Port 8101 erreicht die Brücke nicht",
                    server.bericht(f"/bericht/domain/{art}")[1], "kein Zugriff: SecurityError")

        # The top document of another origin, and a frame of another origin in an admitted
        # page, each navigating to a page of the top's admitted origin.
        for art, seite, wechseln, geladen in WECHSEL_FAELLE:
            programm.js(f'location = "{seite}"; return true;')
            programm.warten_auf_seite(seite[seite.rindex("/"):])
            dialoge = len(programm.befehl("dialoge"))
            programm.befehl("ausloesen", wechseln)
            # A script run in the page while it navigates may never answer: asked only once
            # the engine has loaded the top document (the new one, or the frame's parent).
            warten(lambda: server.anfrage(f"/zoegernd/{art}"), 30, f"Anfrage {art}")
            oben = "/zoegernd/oben" if art == "oben" else "/wechsel-oben"
            warten(lambda: (lambda z: z["adresse"].endswith(oben) and not z["laedt"])(
                programm.befehl("laden")), 30, f"{oben} geladen")

            def ziel():
                return programm.js(f"try {{ return {geladen}; }} catch (e) {{ return String(e); }}")
            try:
                warten(lambda: ziel() is True, 30, f"Ziel {art}")
            except TimeoutError:
                pass
            pruefen(f"Wechsel ({art}): Ziel geladen", ziel(), True)
            try:
                warten(lambda: server.texte(f"/bericht/wechsel/{art}"), 20, f"Berichte {art}")
            except TimeoutError:
                pass
            berichte = server.texte(f"/bericht/wechsel/{art}")
            pruefen(f"Wechsel ({art}): kein Dialog", len(programm.befehl("dialoge")) - dialoge, 0)
            pruefen(f"Wechsel ({art}): exportordner_lesen unterwegs abgelehnt",
                    sorted({b.split(" ", 1)[1] for b in berichte}), [ABGELEHNT])
            pruefen(f"Wechsel ({art}): Aufrufe unterwegs", len(berichte) > 0, True)

        programm.js('location = "/schleife"; return true;')
        programm.warten_auf_seite("/schleife")
        server.bericht("/bericht/schleife-bereit")
        programm.klicken(100, 150, 1)
        programm.klicken(100, 450, 1)
        # The opener starts the stand-in application in the background, in order.
        warten(lambda: len(programm.geoeffnet()) >= 2 and
               "https://beispiel.test/ende" in programm.geoeffnet(), 20, "Öffner")
        pruefen("ein Klick, 300 window.open: einmal geöffnet",
                sorted(programm.geoeffnet()),
                ["https://beispiel.test/ende", "https://beispiel.test/schleife/0"])
        pruefen("nur ein Fenster", len(programm.befehl("fenster")), 1)
        programm.befehl("schliessen")
        programm.ende()
    ende()


if __name__ == "__main__":
    main()
