"""The script bridge in the real engine: user agent, admitted and refused calls across
origins, iframes and command names, the engine's own alert/confirm, new-window requests
per scheme, and the exit through closing the window and through the quit entry."""

import json
import os
import subprocess

from umgebung import UA, eigene_anzeige, ende, pruefen, testlauf, warten

ABGELEHNT = "Command {} not allowed by ACL"

RAHMEN = """<!doctype html><meta charset=utf-8><script>
AppHuelle.aufrufen("exportordner_lesen").then(
  (a) => "antwort " + JSON.stringify(a), (e) => "abgelehnt " + e)
  .then((t) => fetch("/bericht/" + location.host, {method: "POST", body: t}));
</script>"""

HAUPT = """<!doctype html><meta charset=utf-8><title>Haupt</title>
<style>body{margin:0} a{display:block;height:200px}</style>
<a id=blank target=_blank href="https://beispiel.test/link">Link</a>
<a id=mitte href="https://beispiel.test/mitte">Mitte</a>
<button style="display:block;width:300px;height:200px"
  onclick="window.ergebnis = window.open(window.naechste) === null">Öffnen</button>
<iframe src="http://localhost:8101/rahmen"></iframe>
<iframe src="http://localhost:8100/rahmen"></iframe>
<iframe src="/rahmen"></iframe>
<iframe sandbox="allow-scripts" src="/sandbox-rahmen?opak"></iframe>
<iframe sandbox="allow-scripts allow-same-origin" src="/sandbox-rahmen?gleich"></iframe>
<iframe sandbox="allow-scripts" srcdoc='<script>
AppHuelle.aufrufen("exportordner_lesen").then(a => parent.postMessage("antwort", "*"),
  e => parent.postMessage("abgelehnt " + e, "*"));</script>'></iframe>
<script>
window.sandboxErgebnis = new Promise((r) => addEventListener("message", (e) => r(e.data)));
</script>"""

# What the window-opening steps on HAUPT hand to the default application: window.open per
# scheme (tel: and about:blank not), the target=_blank link, the middle click; one each.
GEOEFFNET = ["https://beispiel.test/a", "mailto:post@beispiel.test",
             "http://beispiel.test/Gross", "https://beispiel.test/link",
             "https://beispiel.test/mitte"]

FREMD = """<!doctype html><meta charset=utf-8><title>Fremd</title>"""

# A frame at the page's own address, sandboxed by its parent: it reports under its query.
SANDBOX_RAHMEN = """<!doctype html><meta charset=utf-8><script>
AppHuelle.aufrufen("exportordner_lesen").then(
  (a) => "antwort " + JSON.stringify(a), (e) => "abgelehnt " + e)
  .then((t) => fetch("/bericht/sandbox-" + location.search.slice(1), {method: "POST", body: t}));
</script>"""

# A page of the admitted site sandboxed by its answer, as sites serve files users uploaded.
def sandboxiert(regel):
    return (FREMD, [("Content-Security-Policy", regel)])


# A frame of a foreign origin keeps the transport of its sibling of the same origin, sends
# that sibling to the top document's origin and then calls through the kept function.
FALLE = """<!doctype html><meta charset=utf-8><title>Falle</title>
<iframe name=opfer src="http://localhost:8101/fremd"></iframe>
<iframe src="http://localhost:8101/spion"></iframe>"""

SPION = """<!doctype html><meta charset=utf-8><script>
const opfer = parent.frames.opfer;
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const gleich = () => { try { return opfer.document.readyState == "complete" &&
  opfer.location.host == "localhost:8101"; } catch (e) { return false; } };
const fremd = () => { try { opfer.document; return false; } catch (e) { return true; } };
(async () => {
  while (!gleich()) await pause(20);
  const senden = opfer.__appHuelleSenden;
  opfer.location = "http://127.0.0.1:8100/fremd";
  while (!fremd()) await pause(20);
  await pause(300);
  senden("exportordner_lesen").then((a) => "antwort " + JSON.stringify(a),
    (e) => "abgelehnt " + e).then((t) => fetch("/bericht/falle", {method: "POST", body: t}));
})();
</script>"""


# A frame made by the page itself, of the page's origin, calls through its own bridge: an
# empty frame has no page scripts, so it uses the transport beneath them.
SELBST_GEMACHT = """const f = document.createElement("iframe");
const geladen = new Promise((r) => { f.onload = r; });
(%s)(f);
document.body.append(f);
await geladen;
const w = f.contentWindow;
const p = w.AppHuelle ? w.AppHuelle.aufrufen("exportordner_lesen")
                      : w.__appHuelleSenden('"exportordner_lesen"', "{}");
try { return {antwort: JSON.stringify(await p)}; } catch (e) { return {abgelehnt: String(e)}; }"""

# A frame of the page's origin is removed; its kept transport is called in the same task.
ENTFERNT = """const f = document.createElement("iframe");
f.src = "/fremd";
const geladen = new Promise((r) => { f.onload = r; });
document.body.append(f);
await geladen;
const senden = f.contentWindow.__appHuelleSenden;
f.remove();
const p = senden('"exportordner_lesen"', "{}");
try { return {antwort: JSON.stringify(await p)}; } catch (e) { return {abgelehnt: String(e)}; }"""

# A call that must be answered, never thrown at the caller.
OHNE_WURF = """let p;
try { p = %s; } catch (e) { return {synchron: String(e)}; }
try { return {antwort: JSON.stringify(await p)}; } catch (e) { return {abgelehnt: String(e)}; }"""


# Frames that a page of an admitted origin makes itself (the address, how the frame gets its
# document, whether it is admitted): only a listed address speaks for the page's origin, not
# about:blank, about:srcdoc or blob:.
EIGENE_RAHMEN = [
    ("/fremd", '(f) => { f.src = "/fremd"; }', True),
    ("about:blank", "(f) => {}", False),
    ("about:srcdoc", '(f) => { f.srcdoc = "<p>Rahmen"; }', False),
    ("blob:", '(f) => { f.src = URL.createObjectURL(new Blob(["<p>Rahmen"], '
              '{type: "text/html"})); }', False),
]


def main():
    seiten = {"/haupt": HAUPT, "/rahmen": RAHMEN, "/fremd": FREMD, "/falle": FALLE,
              "/spion": SPION, "/sandbox-rahmen": SANDBOX_RAHMEN,
              "/sandbox-oben": sandboxiert("sandbox allow-scripts"),
              "/sandbox-gleich-oben": sandboxiert("sandbox allow-scripts allow-same-origin")}
    with testlauf(seiten, "bruecke", "bruecke-fremd", "bruecke-skaliert") as (
            server, erster, zweiter, dritter):
        erster.starten(["--adresse", "http://127.0.0.1:8100/haupt"])
        erster.warten_auf_seite("/haupt")

        fenster = erster.befehl("fenster")
        pruefen("Titel und Innengröße", [(f["titel"], f["breite"], f["hoehe"]) for f in fenster],
                [("Orvane", 1440, 900)])
        # The minimum goes to the window manager as the window's minimum, menu bar included.
        kennung = subprocess.run(["xdotool", "search", "--name", "^Orvane$"], check=True,
                                 capture_output=True, text=True).stdout.split()[0]
        hinweise = subprocess.run(["xprop", "-id", kennung, "WM_NORMAL_HINTS"], check=True,
                                  capture_output=True, text=True).stdout
        pruefen("Mindestgröße 960 × 640 innen",
                f"minimum size: 960 by {640 + fenster[0]['rahmen_hoehe']}" in hinweise, True)

        # User agent: the header of the page request and the page's own view.
        pruefen("User-Agent-Kopfzeile", {a[2] for a in server.anfrage("/haupt")}, {UA})
        pruefen("navigator.userAgent", erster.js("return navigator.userAgent;"), UA)

        # Both commands' answer, with and without arguments.
        soll = json.dumps({"name": "Downloads", "pfad": erster.downloads},
                          separators=(",", ":"))
        pruefen("exportordner_lesen", erster.aufruf('AppHuelle.aufrufen("exportordner_lesen")'),
                {"antwort": soll})
        pruefen("exportordner_lesen mit Argumenten",
                erster.aufruf('AppHuelle.aufrufen("exportordner_lesen", {pfad: "/etc"})'),
                {"antwort": soll})

        # Arguments that cannot be written as JSON change nothing, and nothing is thrown.
        for name, argumente in [("BigInt", "{n: 1n}"),
                                ("Zyklus", "(() => { const a = {}; a.a = a; return a; })()"),
                                ("werfendes toJSON", '{toJSON() { throw new Error("nein"); }}')]:
            pruefen(f"exportordner_lesen mit Argument {name}",
                    erster.js(OHNE_WURF % f'AppHuelle.aufrufen("exportordner_lesen", {argumente})'),
                    {"antwort": soll})
        # Arguments over 1 MiB stay in the page's process, also past the page scripts.
        erster.befehl("aufrufe")
        pruefen("exportordner_lesen mit 2 MiB Argument",
                erster.aufruf('AppHuelle.aufrufen("exportordner_lesen", "x".repeat(2 << 20))'),
                {"antwort": soll})
        pruefen("3 MiB am Seitenskript vorbei",
                erster.aufruf('__appHuelleSenden(\'"exportordner_lesen"\', "x".repeat(3 << 20))'),
                {"antwort": soll})
        pruefen("Argumente über 1 MiB erreichen den UI-Prozess nicht",
                erster.befehl("aufrufe")[-2:], [0, 0])

        # Mended fault: a name over 1 MiB is cut in the page's process like the arguments,
        # at a character boundary, and the refusal names the cut name.
        erster.befehl("befehle")
        for name, senden, soll_name in [
            ("10 MiB", 'AppHuelle.aufrufen("x".repeat(10 << 20))', '"x".repeat(1 << 20)'),
            ("é, Grenze im Zeichen", 'AppHuelle.aufrufen("x" + "é".repeat(5 << 20))',
             '"x" + "é".repeat((1 << 19) - 1)'),
            ("€ am Seitenskript vorbei",
             '__appHuelleSenden(JSON.stringify("€".repeat(4 << 20)), "{}")',
             '"€".repeat(Math.floor((1 << 20) / 3))'),
        ]:
            vorne, hinten = (json.dumps(teil) for teil in ABGELEHNT.split("{}"))
            pruefen(f"Befehlsname {name}: Ablehnung nennt den gekürzten Namen", erster.js(
                f"try {{ await {senden}; return 'angenommen'; }} catch (e) {{ "
                f"const soll = {vorne} + {soll_name} + {hinten}; "
                "return [String(e).length - soll.length, String(e) === soll]; }"), [0, True])
        pruefen("Befehlsnamen über 1 MiB erreichen den UI-Prozess gekürzt",
                [laenge <= (1 << 20) + 2 for laenge in erster.befehl("befehle")[-3:]],
                [True, True, True])

        # A command name is taken whole, as a scalar value string.
        for name, ausdruck, gesendet in [
            ("mit NUL", '"exportordner_lesen\\0xyz"', "exportordner_lesen\0xyz"),
            ("mit einzelnem Surrogat", '"exportordner_lesen\\uD800"', "exportordner_lesen\ufffd"),
            ("dessen Umwandlung wirft", '{toString() { throw new Error("nein"); }}', ""),
        ]:
            pruefen(f"Befehlsname {name} abgelehnt",
                    erster.js(OHNE_WURF % f"AppHuelle.aufrufen({ausdruck})"),
                    {"abgelehnt": ABGELEHNT.format(gesendet)})

        # Command names that the policy does not grant, facility commands included.
        for name, ausdruck in [
            ("gibt_es_nicht", 'AppHuelle.aufrufen("gibt_es_nicht")'),
            ("Exportordner_lesen", 'AppHuelle.aufrufen("Exportordner_lesen")'),
            ("dialog:oeffnen", "AppHuelle.dialog.oeffnen({})"),
            ("dialog:nachricht", 'AppHuelle.dialog.nachricht("Hallo")'),
            ("oeffner:oeffnen", 'AppHuelle.oeffner.oeffnen("https://beispiel.test/")'),
            ("plugin:event|listen", 'AppHuelle.aufrufen("plugin:event|listen")'),
        ]:
            pruefen(f"abgelehnt: {name}", erster.aufruf(ausdruck),
                    {"abgelehnt": ABGELEHNT.format(name)})

        # Frames speak for themselves: the engine's Origin, not the top page's.
        # Only a frame of the top document's own origin is admitted, even where another
        # frame's origin is one the policy lists.
        abgelehnt = "abgelehnt " + ABGELEHNT.format("exportordner_lesen")
        pruefen("iframe gleichen Ursprungs zugelassen",
                server.bericht("/bericht/127.0.0.1:8100")[1], "antwort " + soll)
        pruefen("iframe localhost:8101 abgelehnt", server.bericht("/bericht/localhost:8101")[1],
                abgelehnt)
        pruefen("iframe localhost:8100 (fremder Ursprung) abgelehnt",
                server.bericht("/bericht/localhost:8100")[1], abgelehnt)
        pruefen("iframe mit opakem Ursprung abgelehnt", erster.js("return await sandboxErgebnis;"),
                "abgelehnt " + ABGELEHNT.format("exportordner_lesen"))
        # Mended fault: a sandboxed frame at the page's own address has an opaque origin and
        # is refused; with allow-same-origin it keeps the origin and is admitted.
        pruefen("iframe sandbox an eigener Adresse abgelehnt",
                server.bericht("/bericht/sandbox-opak")[1], abgelehnt)
        pruefen("iframe sandbox allow-same-origin zugelassen",
                server.bericht("/bericht/sandbox-gleich")[1], "antwort " + soll)
        for name, setzen, zugelassen in EIGENE_RAHMEN:
            pruefen(f"eigener Rahmen {name} {'zugelassen' if zugelassen else 'abgelehnt'}",
                    erster.js(SELBST_GEMACHT % setzen),
                    {"antwort": soll} if zugelassen else
                    {"abgelehnt": ABGELEHNT.format("exportordner_lesen")})

        # Mended fault: a kept transport of a frame removed from the page speaks for nobody,
        # even within the task that removed it.
        pruefen("behaltene Übertragung eines entfernten Rahmens abgelehnt", erster.js(ENTFERNT),
                {"abgelehnt": ABGELEHNT.format("exportordner_lesen")})

        # Mended fault: alert, confirm and prompt stay the engine's own.
        pruefen("alert/confirm/prompt unverändert",
                erster.js('return [alert, confirm, prompt].every('
                          '(f) => String(f).includes("[native code]"));'), True)

        # ... and confirm asks for real: the engine's dialog in the main window, answered
        # with the keyboard, and the page gets a boolean at once.
        erster.befehl("skriptdialoge", "beobachten")
        for taste, soll_antwort in [("Return", True), ("Escape", False)]:
            erster.befehl("ausloesen", 'window.antwort = confirm("Eintrag löschen?");')
            warten(lambda: len(erster.befehl("skriptdialoge")) == (1 if soll_antwort else 2),
                   10, "confirm-Dialog")
            subprocess.run(["xdotool", "search", "--name", "^Orvane$", "windowfocus", "--sync",
                            "key", taste], check=True)
            pruefen(f"confirm mit {taste}",
                    warten(lambda: erster.js("return window.antwort !== undefined && "
                                             "[window.antwort, delete window.antwort];"), 10,
                           "Antwort"), [soll_antwort, True])
        pruefen("confirm-Dialog mit dem Text der Seite",
                {d["text"] for d in erster.befehl("skriptdialoge")}, {"Eintrag löschen?"})

        # New-window requests: window.open per scheme, each on a click of its own.
        for adresse in ["https://beispiel.test/a", "mailto:post@beispiel.test", "tel:+4930123",
                        "about:blank", "HTTP://BEISPIEL.TEST/Gross"]:
            erster.js(f'window.naechste = "{adresse}"; window.ergebnis = undefined; return true;')
            erster.klicken(50, 500, 1)
            pruefen(f"window.open {adresse} ohne Fenster",
                    warten(lambda: erster.js("return window.ergebnis !== undefined && "
                                             "[window.ergebnis];"), 10, "window.open"), [True])
        # Mended fault: a real click on a target=_blank link and a middle click both reach
        # the new-window hook instead of being swallowed by a page script.
        erster.klicken(50, 100, 1)
        erster.klicken(50, 300, 2)
        # Without an activation of its own a request is refused.
        erster.js('window.open("https://beispiel.test/ohne-klick"); return true;')
        try:
            warten(lambda: len(erster.geoeffnet()) >= len(GEOEFFNET), 10, "Öffner")
        except TimeoutError:
            pass
        pruefen("Standardanwendung geöffnet für http, https, mailto",
                sorted(erster.geoeffnet()), sorted(GEOEFFNET))
        pruefen("Mittelklick navigiert nicht", erster.js("return location.pathname;"), "/haupt")
        pruefen("nur ein Fenster", len(erster.befehl("fenster")), 1)

        # Mended fault: a top document of the admitted site that its answer sandboxes has an
        # opaque origin (the export folder's path was its for the asking); with
        # allow-same-origin it keeps the site's origin.
        for pfad, zugelassen in [("/sandbox-oben", False), ("/sandbox-gleich-oben", True)]:
            erster.js(f'location = "{pfad}"; return true;')
            erster.warten_auf_seite(pfad)
            for befehl in ("exportordner_lesen", "exportordner_waehlen"):
                if zugelassen and befehl == "exportordner_waehlen":
                    continue  # a dialog would open
                pruefen(f"oben {pfad}: {befehl} {'zugelassen' if zugelassen else 'abgelehnt'}",
                        erster.aufruf(f'AppHuelle.aufrufen("{befehl}")'),
                        {"antwort": soll} if zugelassen else
                        {"abgelehnt": ABGELEHNT.format(befehl)})

        # A kept transport speaks for the document it was made for, not for the frame's next.
        erster.js('location = "/falle"; return true;')
        erster.warten_auf_seite("/falle")
        pruefen("behaltene Übertragung eines umgeleiteten Rahmens abgelehnt",
                server.bericht("/bericht/falle")[1], abgelehnt)

        erster.befehl("schliessen")
        status, _ = erster.ende()
        pruefen("Exit 0 nach Schließen des Fensters", status, 0)

        # A page outside the listed origins loads, and every call from it is refused.
        zweiter.starten(["--adresse=http://127.0.0.1:8101/fremd"])
        zweiter.warten_auf_seite("/fremd")
        pruefen("Seite auf Port 8101 abgelehnt",
                zweiter.aufruf('AppHuelle.aufrufen("exportordner_lesen")'),
                {"abgelehnt": ABGELEHNT.format("exportordner_lesen")})
        zweiter.befehl("aktivieren", "File/Beenden")
        status, _ = zweiter.ende()
        pruefen("Exit 0 über Beenden", status, 0)

        # Logical pixels: on a display scaled by 2 the content area has twice the pixels,
        # on a screen where that fits (on a smaller one the sizes are fitted to it).
        gross = eigene_anzeige("3840x2400")
        dritter.starten(["--adresse", "http://127.0.0.1:8100/fremd"], anzeige=gross,
                        zusatz={"GDK_SCALE": "2"})
        dritter.warten_auf_seite("/fremd")
        fenster = dritter.befehl("fenster")[0]
        kennung = subprocess.run(["xdotool", "search", "--name", "^Orvane$"], check=True,
                                 capture_output=True, text=True,
                                 env=dict(os.environ, DISPLAY=gross)).stdout.split()[0]
        geometrie = subprocess.run(["xdotool", "getwindowgeometry", kennung], check=True,
                                   capture_output=True, text=True,
                                   env=dict(os.environ, DISPLAY=gross)).stdout
        pruefen("Skalierung 2: physische Größe",
                f"Geometry: 2880x{2 * (900 + fenster['rahmen_hoehe'])}" in geometrie, True)
        dritter.befehl("schliessen")
        dritter.ende()
    ende()


if __name__ == "__main__":
    main()
