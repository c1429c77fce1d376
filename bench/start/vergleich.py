#!/usr/bin/env python3
"""Start-up and bridge figures of the shell beside the bare engine, measured in one run.

For each of N interleaved starts of both programs: the time from exec to the page's load
event and the RSS of the UI process at that moment. Then the round trip of
exportordner_lesen through the shell's bridge against a bare script-message echo in the
same engine, and the stripped executable's size. Prints medians, spreads and ratios.
"""
import argparse
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SEITE_START = b"""<!doctype html><meta charset="utf-8"><title>Start</title>
<body onload="fetch('/geladen')">Start</body>"""

# Batches of calls, each batch timed as a whole: the engine coarsens performance.now().
SEITE_RUNDLAUF = """<!doctype html><meta charset="utf-8"><title>Rundlauf</title><script>
const art = "%s";
function aufruf() {
  if (art === "echo") return window.webkit.messageHandlers.echo.postMessage("x");
  if (art === "schema")
    return fetch("nacktecho://aufruf/exportordner_lesen", {method: "POST", body: "{}",
                 cache: "no-store"}).then((r) => r.json());
  return window.AppHuelle.aufrufen("exportordner_lesen");
}
window.onload = async () => {
  await fetch("/bereit");
  for (let i = 0; i < 50; i++) await aufruf();
  const mittel = [];
  for (let b = 0; b < 10; b++) {
    const t = performance.now();
    for (let i = 0; i < 100; i++) await aufruf();
    mittel.push((performance.now() - t) * 10);
  }
  fetch("/ergebnis?us=" + mittel.join(","));
};
</script><body>Rundlauf</body>"""


class Zustand:
    def __init__(self):
        self.lock = threading.Lock()
        self.pid = None
        self.geladen = threading.Event()
        self.zeit = None
        self.rss_kib = None
        self.ergebnis = None
        self.cpu_ms = None  # the UI process's CPU time at the load event
        self.cpu_bereit = None
        self.cpu_pro_aufruf_us = None
        self.fertig = threading.Event()


ZUSTAND = Zustand()


def cpu_ms(pid):
    """User and system CPU time of the process so far."""
    with open(f"/proc/{pid}/stat") as f:
        felder = f.read().rsplit(")", 1)[1].split()
    return (int(felder[11]) + int(felder[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for zeile in f:
            if zeile.startswith("VmRSS:"):
                return int(zeile.split()[1])
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def antwort(self, body, typ="text/html; charset=utf-8"):
        self.send_response(200)
        self.send_header("Content-Type", typ)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        teile = urllib.parse.urlsplit(self.path)
        if teile.path == "/start":
            self.antwort(SEITE_START)
        elif teile.path == "/geladen":
            jetzt = time.monotonic()
            with ZUSTAND.lock:
                ZUSTAND.zeit = jetzt
                ZUSTAND.rss_kib = rss_kib(ZUSTAND.pid)
                ZUSTAND.cpu_ms = cpu_ms(ZUSTAND.pid)
            ZUSTAND.geladen.set()
            self.antwort(b"")
        elif teile.path == "/rundlauf":
            art = urllib.parse.parse_qs(teile.query).get("art", ["shell"])[0]
            self.antwort((SEITE_RUNDLAUF % art).encode())
        elif teile.path == "/bereit":
            ZUSTAND.cpu_bereit = cpu_ms(ZUSTAND.pid)
            self.antwort(b"")
        elif teile.path == "/ergebnis":
            # 50 warm-up calls and 10 batches of 100 since /bereit.
            ZUSTAND.cpu_pro_aufruf_us = (cpu_ms(ZUSTAND.pid) - ZUSTAND.cpu_bereit) * 1000 / 1050
            werte = urllib.parse.parse_qs(teile.query)["us"][0].split(",")
            ZUSTAND.ergebnis = [float(w) for w in werte]
            ZUSTAND.fertig.set()
            self.antwort(b"")
        else:
            self.send_error(404)


def umgebung(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"))
    return env


def programm_befehl(art, programm, nackt, adresse):
    if art == "shell":
        return [programm, "--adresse", adresse]
    return [nackt, adresse]


def laufen_bis(befehl, env, ereignis, frist, was):
    """Starts the program, waits until the page reports through `ereignis`, then ends it.
    Returns the monotonic time just before the exec."""
    ereignis.clear()
    t0 = time.monotonic()
    proc = subprocess.Popen(befehl, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with ZUSTAND.lock:
        ZUSTAND.pid = proc.pid
    ok = ereignis.wait(frist)
    proc.kill()
    proc.wait()
    if not ok:
        raise RuntimeError(f"kein {was}: {befehl}")
    return t0


def ein_start(befehl, env):
    t0 = laufen_bis(befehl, env, ZUSTAND.geladen, 60, "load-Ereignis")
    return (ZUSTAND.zeit - t0) * 1000.0, ZUSTAND.rss_kib / 1024.0, ZUSTAND.cpu_ms


def rundlauf(befehl, env):
    laufen_bis(befehl, env, ZUSTAND.fertig, 120, "Rundlauf-Ergebnis")
    return statistics.median(ZUSTAND.ergebnis), ZUSTAND.cpu_pro_aufruf_us


def streuung(werte):
    return f"median {statistics.median(werte):8.2f}  min {min(werte):8.2f}  max {max(werte):8.2f}"


def main():
    wurzel = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    p = argparse.ArgumentParser()
    p.add_argument("--starts", type=int, default=10)
    p.add_argument("--rundlaeufe", type=int, default=3)
    p.add_argument("--programm", default=os.path.join(
        wurzel, "build/default/src/main/feldmark-studio-app-huelle"))
    p.add_argument("--nackt", default=os.path.join(wurzel, "build/default/bench/start/nackte_webview"))
    a = p.parse_args()

    xvfb = None
    if not os.environ.get("DISPLAY"):
        os.environ["DISPLAY"] = ":93"
        xvfb = subprocess.Popen(["Xvfb", ":93", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
    # The shell admits its commands only from the preview origin, so the page is served there.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 8100), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    home = tempfile.mkdtemp(prefix="apphuelle-bench-")
    env = umgebung(home)
    try:
        zeiten = {"shell": [], "nackt": []}
        speicher = {"shell": [], "nackt": []}
        cpu = {"shell": [], "nackt": []}
        for art in ("shell", "nackt"):  # one warm-up start each, not counted
            ein_start(programm_befehl(art, a.programm, a.nackt, "http://127.0.0.1:8100/start"), env)
        for _ in range(a.starts):
            for art in ("shell", "nackt"):
                ms, mib, cpu_start = ein_start(programm_befehl(art, a.programm, a.nackt,
                                                    "http://127.0.0.1:8100/start"), env)
                zeiten[art].append(ms)
                speicher[art].append(mib)
                cpu[art].append(cpu_start)
        print(f"start to load event, {a.starts} starts each, interleaved")
        for art in ("shell", "nackt"):
            print(f"  {art:6} time ms  {streuung(zeiten[art])}")
            print(f"  {art:6} RSS MiB  {streuung(speicher[art])}")
            print(f"  {art:6} UI CPU ms {streuung(cpu[art])}")
        verh = statistics.median(zeiten["shell"]) / statistics.median(zeiten["nackt"])
        diff = statistics.median(speicher["shell"]) - statistics.median(speicher["nackt"])
        print(f"  time ratio shell/bare: {verh:.3f} (goal <= 1.05)")
        print(f"  RSS difference shell-bare: {diff:+.2f} MiB (goal <= 3)")

        # Each kind several times, interleaved; the median of their medians.
        rund = {"shell": [], "echo": [], "schema": []}
        rund_cpu = {"shell": [], "echo": [], "schema": []}
        for _ in range(a.rundlaeufe):
            for art in rund:
                befehl = programm_befehl("shell" if art == "shell" else "nackt", a.programm,
                                         a.nackt, f"http://127.0.0.1:8100/rundlauf?art={art}")
                us, cpu_us = rundlauf(befehl, env)
                rund[art].append(us)
                rund_cpu[art].append(cpu_us)
        us_shell, us_echo, us_schema = (statistics.median(rund[k]) for k in rund)
        print(f"round trip, {a.rundlaeufe} runs each of 10 batches of 100 calls, interleaved")
        for art, name in (("shell", "exportordner_lesen"), ("echo", "bare echo"),
                          ("schema", "bare custom-scheme fetch")):
            print(f"  {name:26} us  {streuung(rund[art])}")
            print(f"  {'  UI process CPU per call':26} us  {streuung(rund_cpu[art])}")
        print(f"  ratio exportordner_lesen/bare echo: {us_shell / us_echo:.3f} (goal <= 1.2)")
        # A fetch to a custom scheme would also tell the caller's origin; kept as the yardstick
        # of what the bridge's user-message transport saves.
        print(f"  custom-scheme fetch/bare echo, for comparison: {us_schema / us_echo:.3f}")

        kopie = os.path.join(home, "gestrippt")
        shutil.copy(a.programm, kopie)
        subprocess.run(["strip", kopie], check=True)
        groesse = os.path.getsize(kopie)
        print(f"stripped executable: {groesse} bytes = {groesse / 1048576:.3f} MiB (goal <= 1.5)")
    finally:
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)
        if xvfb:
            xvfb.terminate()


if __name__ == "__main__":
    sys.exit(main())
