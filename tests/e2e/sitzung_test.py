"""Signed in after a restart: a cookie with an expiry that one run of the program was given
is sent by the next run, from the engine's store in the program's data folder; a cookie
without one (a session's) ends with the run, as in a browser."""

import os

from umgebung import ende, pruefen, testlauf, warten

APP = "<!doctype html><meta charset=utf-8><title>App</title><body>die App"
ANMELDEN = (APP, [("Set-Cookie", "dauer=ja; Max-Age=86400; Path=/; HttpOnly"),
                  ("Set-Cookie", "sitzung=ja; Path=/; HttpOnly")])


def kekse(server, pfad):
    """The cookies of the last request for the page, as the server received them."""
    anfragen = server.anfrage(pfad)
    return sorted((anfragen[-1][3] or "").replace(" ", "").split(";")) if anfragen else None


def main():
    with testlauf({"/anmelden": ANMELDEN, "/app": APP}, "sitzung") as (server, erster):
        erster.starten(["--adresse", "http://127.0.0.1:8100/anmelden"])
        erster.warten_auf_seite("/anmelden")
        erster.js("setTimeout(() => { location.href = '/app'; }, 0); return true;")
        erster.warten_auf_seite("/app")
        pruefen("im selben Lauf: beide gesendet", kekse(server, "/app"), ["dauer=ja", "sitzung=ja"])
        erster.befehl("schliessen")
        status, _ = erster.ende()
        pruefen("erster Lauf: Ende", status, 0)

        # The same user, the next start.
        zweiter = type(erster)("sitzung", home=erster.home)
        vorher = len(server.anfrage("/app"))
        zweiter.starten(["--adresse", "http://127.0.0.1:8100/app"])
        zweiter.warten_auf_seite("/app")
        warten(lambda: len(server.anfrage("/app")) > vorher, 20, "Anfrage des zweiten Laufs")
        pruefen("nächster Lauf: nur der Keks mit Ablauf", kekse(server, "/app"), ["dauer=ja"])
        daten = os.path.join(erster.home, ".local", "share")
        speicher = [os.path.relpath(os.path.join(ort, name), daten)
                    for ort, _, namen in os.walk(daten) for name in namen
                    if name == "cookies.sqlite"]
        print(f"      Keksspeicher: {speicher}")
        pruefen("im Datenordner des Programms", len(speicher), 1)
        zweiter.befehl("schliessen")
        status, _ = zweiter.ende()
        pruefen("zweiter Lauf: Ende", status, 0)
    ende()


if __name__ == "__main__":
    main()
