"""The program's own error page in real Chromium: the net error of a refused connection,
an unresolvable name, a port Chromium refuses to use and a certificate nobody vouches
for, mapped to the WebErrorStatus the
program words; the page tried again by itself once the server is back; a navigation that a
download takes over shows no error page. The texts are the Linux end-to-end test's."""

import http.server
import os
import ssl
import subprocess
import threading

from umgebung_chromium import Server, e2e, testlauf
from umgebung_win32 import ende, pruefen, warten

ZERTIFIKAT = "Die Verbindung ist nicht sicher: Das Zertifikat des Servers ist ungültig."


def tls_server(ordner):
    """An HTTPS server on 127.0.0.1:8443 with a certificate nobody vouches for."""
    schluessel, zertifikat = (os.path.join(ordner, n) for n in ("schluessel.pem", "zert.pem"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-keyout", schluessel, "-out", zertifikat],
                   check=True, capture_output=True)
    server = http.server.HTTPServer(("127.0.0.1", 8443), http.server.BaseHTTPRequestHandler)
    kontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    kontext.load_cert_chain(zertifikat, schluessel)
    server.socket = kontext.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

linux = e2e("fehlerseite_test")


def main():
    with testlauf("chromium-fehlerseite", None) as (_, abbildung, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/app"])
        s = linux.warten_auf_fehlerseite(abbildung)
        # The program's document as the engine reports it (NavigateToString: about:blank).
        pruefen("kein Server: eigene Seite mit dem Grund",
                (abbildung.ereignisse("inhalt_laedt")[-1]["adresse"], s["grund"]),
                ("about:blank", linux.ABGELEHNT))
        pruefen("kein Server: Knopf", (s["knopf"], s["ziel"]),
                ("Erneut versuchen", "http://127.0.0.1:8100/app"))
        pruefen("kein Server: Netzfehler", [e["netzfehler"] for e in
                                            abbildung.ereignisse("navigation_ende")][:1],
                ["net::ERR_CONNECTION_REFUSED"])
        antwort = abbildung.js("try { await AppHuelle.aufrufen('exportordner_lesen'); "
                               "return 'antwort'; } catch (e) { return String(e); }")
        pruefen("Fehlerseite: die Brücke lässt sie nicht zu", antwort != "antwort", True)

        server = Server({"/app": linux.APP}, einzeln=True)
        tls = tls_server(programm.wurzel)
        try:
            abbildung.warten_auf_seite("/app")
            pruefen("nach der Pause von selbst wieder die App",
                    abbildung.js("return document.title"), "App")

            abbildung.js("location.assign('/benannt/liste.csv');")
            warten(lambda: server.anfrage("/benannt/liste.csv"), 20, "Download")
            warten(lambda: abbildung.ereignisse("download_ende"), 20, "Download fertig")
            pruefen("Download: keine Fehlerseite",
                    (abbildung.js("return document.title"),
                     abbildung.js("return location.pathname")), ("App", "/app"))

            for name, adresse, titel, gruende in [
                ("Name nicht gefunden", "http://orvane-fehlt.invalid/", linux.FREMD,
                 (linux.NAME, linux.OFFLINE)),
                ("gesperrter Port", "http://127.0.0.1:9/", linux.FREMD, (linux.ALLGEMEIN,)),
                ("Zertifikatsfehler", "https://127.0.0.1:8443/", linux.FREMD, (ZERTIFIKAT,)),
            ]:
                abbildung.js(f"location.assign('{adresse}');")
                s = linux.warten_auf_fehlerseite(abbildung, titel=titel)
                pruefen(f"{name}: Grund", s["grund"] in gruende, True)
                fehler = [e["netzfehler"] for e in abbildung.ereignisse("navigation_ende")
                          if e.get("netzfehler")]
                print(f"      {name}: {fehler[-1]}, Verlauf {abbildung.js('return history.length;')}")
                abbildung.js("location.assign('http://127.0.0.1:8100/app');")
                abbildung.warten_auf_seite("/app")
        finally:
            server.stoppen()
            tls.shutdown()
        programm.schliessen()
    ende()


if __name__ == "__main__":
    main()
