"""The mapping against the protocol of the very Chromium it runs: every command it sends
and every event it takes exists in the description that browser serves (/json/protocol),
so a renamed or dropped method shows here instead of as an event that never comes."""

import json
import os
import re
import urllib.request

import chromium
from umgebung_chromium import eigener_namensraum
from umgebung_win32 import ende, pruefen, warten


def benutzt():
    """The commands in the mapping's source ("Domain.command") and the events it handles
    (methods named _Domain_event)."""
    with open(chromium.__file__) as f:
        text = f.read()
    befehle = set(re.findall(r'"([A-Z][A-Za-z]+\.[a-z][A-Za-z]+)"', text))
    ereignisse = {f"{d}.{e}" for d, e in re.findall(r"def _([A-Z][A-Za-z]+)_([a-z][A-Za-z]+)\(",
                                                    text)}
    eigene = {"Standin.browserWeg"}  # the mapping's own: the pipe has closed
    return befehle - eigene, ereignisse - eigene


def main():
    eigener_namensraum()
    browser = chromium.Browser(lambda n: None, ["--remote-debugging-port=0"])
    try:
        datei = os.path.join(browser.profil, "DevToolsActivePort")
        port = warten(lambda: os.path.exists(datei) and open(datei).readline().strip(), 30,
                      "DevToolsActivePort")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/protocol", timeout=30) as a:
            beschreibung = json.load(a)
    finally:
        browser.beenden()
    bekannt = {"befehle": set(), "ereignisse": set()}
    for domain in beschreibung["domains"]:
        for befehl in domain.get("commands", []):
            bekannt["befehle"].add(f"{domain['domain']}.{befehl['name']}")
        for ereignis in domain.get("events", []):
            bekannt["ereignisse"].add(f"{domain['domain']}.{ereignis['name']}")
    befehle, ereignisse = benutzt()
    pruefen("die Abbildung nennt Befehle und Ereignisse", (len(befehle) > 10, len(ereignisse) > 10),
            (True, True))
    # A quoted name that is an event (the Linux side names none) counts as known as well.
    pruefen("jeder Befehl der Abbildung im Protokoll",
            sorted(befehle - bekannt["befehle"] - bekannt["ereignisse"]), [])
    pruefen("jedes Ereignis der Abbildung im Protokoll",
            sorted(ereignisse - bekannt["ereignisse"]), [])
    ende()


if __name__ == "__main__":
    main()
