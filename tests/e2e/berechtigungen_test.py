"""What pages may ask of the engine, in the real engine: one real click in a probe page asks
for each kind at once, from the admitted top, from frames and from a foreign top, and the
page reports what the engine answered. A granted notification reaches a notification
service of the test's own on a session bus of its own, and its click reaches the page."""

import json
import os
import subprocess
import threading

from umgebung import KENNUNG, Sitzungsbus, ende, pruefen, testlauf, warten

DIENST = os.environ["E2E_BENACHRICHTIGUNGEN"]

# Each real click asks for the next kinds, in the click's own task: full screen, then
# notifications and the location, then the pointer, since each of the three takes the
# click's activation. What has not settled after three seconds is "offen". The camera and
# the microphone are not asked: without a device WebKit refuses before it asks anyone.
PROBE = """<!doctype html><meta charset=utf-8><title>Probe</title>
<body style="margin:0;height:100vh;background:#eee"><script>
const melden = (was, text) => fetch("/bericht/" + was + "/NAME", {method: "POST", body: text});
const frist = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r("offen"), 3000))]);
const ergebnis = {};
const klicks = [
  () => ({vollbild: document.documentElement.requestFullscreen().then(
      () => document.exitFullscreen().then(() => "im Fenster"), () => "nicht")}),
  () => ({
    benachrichtigung: Notification.requestPermission().then((p) => {
      if (p !== "granted") return "verweigert";
      const n = new Notification("Bericht fertig", {body: location.origin});
      n.onclick = () => melden("klick", "ja");
      return "erlaubt";
    }),
    ort: new Promise((r) => navigator.geolocation.getCurrentPosition(
        () => r("erlaubt"), (e) => r(e.code == 1 ? "verweigert" : "fehler " + e.code))),
  }),
  () => ({zeiger: new Promise((r) => {
    document.onpointerlockchange = () => r(document.pointerLockElement ? "erlaubt" : "frei");
    document.onpointerlockerror = () => r("verweigert");
    document.body.requestPointerLock();
  })}),
];
let klick = 0;
addEventListener("click", () => {
  const proben = klicks[klick++]();
  Promise.all(Object.entries(proben).map(([k, p]) => frist(p).then((v) => [k, v])))
    .then((paare) => melden("probe", klick + " " + JSON.stringify(Object.fromEntries(paare))));
});
</script>"""

# A frame over the whole view, allowed by its page everything the engine lets a page pass
# on: what the shell denies, the engine's own frame rules do not decide.
RAHMEN = """<!doctype html><meta charset=utf-8><title>Rahmen</title>
<body style="margin:0"><iframe src="SRC" allow="fullscreen; geolocation; camera; microphone"
allowfullscreen style="position:fixed;inset:0;width:100%;height:100%;border:0"></iframe>"""

ZUGELASSEN = "http://127.0.0.1:8100"
FREMD = "http://127.0.0.1:8101"
ALLES_VERWEIGERT = {"benachrichtigung": "verweigert", "ort": "verweigert",
                    "zeiger": "verweigert", "vollbild": "verweigert"}

# (name, start address, where the probe runs, what it gets). Only notifications and full
# screen are the product's among these kinds, and only for the admitted top.
FAELLE = [
    ("zugelassen-oben", ZUGELASSEN + "/probe/zugelassen-oben",
     {**ALLES_VERWEIGERT, "benachrichtigung": "erlaubt", "vollbild": "erlaubt"}),
    # A frame of the top's origin is the top's page, as for the commands.
    ("zugelassen-rahmen", ZUGELASSEN + "/rahmen/zugelassen-rahmen?" + ZUGELASSEN,
     {**ALLES_VERWEIGERT, "benachrichtigung": "erlaubt", "vollbild": "erlaubt"}),
    # An admitted address of another origin than the top's, and a foreign one.
    ("anderer-ursprung-rahmen", ZUGELASSEN + "/rahmen/anderer-ursprung-rahmen?"
     "http://localhost:8100", ALLES_VERWEIGERT),
    ("fremd-rahmen", ZUGELASSEN + "/rahmen/fremd-rahmen?" + FREMD, ALLES_VERWEIGERT),
    ("fremd-oben", FREMD + "/probe/fremd-oben", ALLES_VERWEIGERT),
    ("zugelassen-unter-fremd", FREMD + "/rahmen/zugelassen-unter-fremd?" + ZUGELASSEN,
     ALLES_VERWEIGERT),
]

# Known failures, with their reasons: WebKit names no frame for a request to go full screen,
# and lets a frame of another origin ask only where its top allows it (allowfullscreen),
# so there the top's grant holds for the frame.
BEKANNT = {
    ("anderer-ursprung-rahmen", "vollbild"): "erlaubt",
    ("fremd-rahmen", "vollbild"): "erlaubt",
}


def seiten():
    def probe(name):
        return lambda host: PROBE.replace("NAME", name)

    def rahmen(name, quelle):
        return lambda host: RAHMEN.replace("SRC", quelle + "/probe/" + name)

    s = {}
    for name, adresse, _ in FAELLE:
        s["/probe/" + name] = probe(name)
        if "/rahmen/" in adresse:
            s["/rahmen/" + name] = rahmen(name, adresse.split("?", 1)[1])
    return s


class Benachrichtigungen(Sitzungsbus):
    """A session bus of the test's own with the test's notification service on it."""

    def __init__(self):
        super().__init__()
        self.dienst = subprocess.Popen(
            [DIENST], env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": self.adresse},
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        pruefen("Dienst bereit", json.loads(self.dienst.stdout.readline()), {"bereit": True})
        self.zeilen = []
        self.lock = threading.Lock()
        threading.Thread(target=self._lesen, daemon=True).start()

    def _lesen(self):
        for zeile in self.dienst.stdout:
            with self.lock:
                self.zeilen.append(json.loads(zeile))

    def gezeigt(self):
        with self.lock:
            return [z for z in self.zeilen if "titel" in z]

    def klicken(self, nummer):
        self.dienst.stdin.write(f"klicken {nummer}\n")
        self.dienst.stdin.flush()

    def stoppen(self):
        self.dienst.terminate()
        self.dienst.wait()
        super().stoppen()


def fall(server, p, bus, name, adresse, erwartet):
    """One caller in a run of its own, with a session bus of its own: the engine's
    accessibility bus, started on it by one run, would be gone with that run's folders."""
    p.starten(["--adresse", adresse], zusatz={"DBUS_SESSION_BUS_ADDRESS": bus.adresse})
    p.warten_auf_seite(adresse.split("/", 3)[3])
    vorher = len(bus.gezeigt())
    p.befehl("vollbild")  # counts from now on
    bekommen = {}
    for klick in (1, 2, 3):
        # Into the middle of the view, where the probe page is, framed or not.
        fenster = p.befehl("fenster")[0]
        p.klicken(fenster["breite"] // 2, fenster["hoehe"] // 2, 1)
        warten(lambda: any(t.startswith(f"{klick} ")
                           for t in server.texte("/bericht/probe/" + name)), 10, f"Klick {klick}")
        for t in server.texte("/bericht/probe/" + name):
            if t.startswith(f"{klick} "):
                bekommen.update(json.loads(t.split(" ", 1)[1]))
    # The page's own full screen stays inside the window; the window is what must not
    # cover the screen.
    bekommen["vollbild"] = "erlaubt" if p.befehl("vollbild") else "verweigert"
    for art, wert in erwartet.items():
        pruefen(f"{name}: {art}", bekommen.get(art), BEKANNT.get((name, art), wert))
    if erwartet["benachrichtigung"] == "erlaubt":
        neu = warten(lambda: bus.gezeigt()[vorher:], 10, f"{name}: Benachrichtigung")
        n = neu[0]
        pruefen(f"{name}: Benachrichtigung", (n["titel"], n["text"]),
                ("Bericht fertig", ZUGELASSEN))
        pruefen(f"{name}: unter dem Namen des Produkts", n["app"], "Orvane (Beta)")
        pruefen(f"{name}: mit dem Desktop-Eintrag des Programms",
                n.get("desktop-entry"), KENNUNG)
        p.befehl("aktiv", "wegsehen")
        warten(lambda: not p.befehl("aktiv"), 5, f"{name}: ein anderes Fenster vorn")
        bus.klicken(n["id"])
        pruefen(f"{name}: der Klick erreicht die Seite",
                server.bericht("/bericht/klick/" + name)[1], "ja")
        try:
            warten(lambda: p.befehl("aktiv"), 5)
        except TimeoutError:
            pass
        pruefen(f"{name}: nach dem Klick das Fenster vorn", p.befehl("aktiv"), True)
    else:
        pruefen(f"{name}: keine Benachrichtigung", bus.gezeigt()[vorher:], [])
    p.befehl("schliessen")
    status, fehlerausgabe = p.ende()
    pruefen(f"{name}: Ende", (status, fehlerausgabe), (0, ""))


def main():
    with testlauf(seiten(), *[name for name, _, _ in FAELLE]) as (server, *programme):
        for (name, adresse, erwartet), p in zip(FAELLE, programme):
            bus = Benachrichtigungen()
            try:
                fall(server, p, bus, name, adresse, erwartet)
            finally:
                bus.stoppen()
    ende()


if __name__ == "__main__":
    main()
