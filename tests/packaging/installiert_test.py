"""The unpacked Debian package, started where it was installed: the program finds its
bridge extension from there, shows the preview web app, answers exportordner_lesen, and
its window carries the class and the icon that its menu entry names. The preview page
reports what exportordner_waehlen answered, also after a cancelled dialog. Any wrong install
path fails here: a missing extension is a failed start, a missing icon an icon-less window."""

import configparser
import os
import subprocess
import sys
import urllib.request

WURZEL = os.environ["PAKET_WURZEL"]
PROGRAMM_NAME = "feldmark-studio-app-huelle"
os.environ["E2E_PROGRAMM"] = os.path.join(WURZEL, "usr/bin", PROGRAMM_NAME)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from umgebung import (KENNUNG, Programm, anzeige_sichern, aufraeumen, ende,  # noqa: E402
                      pruefen, warten)

VORSCHAU = "http://127.0.0.1:8100/"


def eintrag_lesen():
    datei = os.path.join(WURZEL, "usr/share/applications", f"{KENNUNG}.desktop")
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(datei, encoding="utf-8")
    return parser["Desktop Entry"]


def fenster_eigenschaft(name):
    kennung = subprocess.run(["xdotool", "search", "--name", "^Orvane$"], check=True,
                             capture_output=True, text=True).stdout.split()[0]
    return subprocess.run(["xprop", "-id", kennung, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def vorschau_bereit():
    try:
        with urllib.request.urlopen(VORSCHAU, timeout=1) as antwort:
            return antwort.status == 200
    except OSError:
        return False


def main():
    anzeige_sichern()
    eintrag = eintrag_lesen()
    pruefen("Exec nennt das installierte Programm",
            os.path.isfile(os.path.join(WURZEL, "usr/bin", eintrag["Exec"])), True)
    symbole = os.path.join(WURZEL, "usr/share/icons/hicolor")
    pruefen("Icon ist in jeder Größe installiert",
            sorted(g for g in os.listdir(symbole)
                   if os.path.isfile(os.path.join(symbole, g, "apps", eintrag["Icon"] + ".png"))),
            sorted(os.listdir(symbole)))

    server = subprocess.Popen([os.environ["VORSCHAU_SERVER"]], stdout=subprocess.DEVNULL)
    programm = Programm("paket")
    try:
        warten(vorschau_bereit, 120, "Vorschau-Server")
        # The desktop finds the installed icons through XDG_DATA_DIRS, as it would in /usr.
        programm.starten(["--adresse", "lokal"], zusatz={
            "XDG_DATA_DIRS": os.path.join(WURZEL, "usr/share") + ":/usr/share"})
        programm.warten_auf_seite("/?vorschau=1")
        pruefen("Vorschau-Seite", programm.js("return document.title;"), "Orvane – Vorschau")
        pruefen("exportordner_lesen",
                programm.aufruf('AppHuelle.aufrufen("exportordner_lesen")'),
                {"antwort": '{"name":"Downloads","pfad":"%s"}' % programm.downloads})
        # The preview says what the command answered: after a cancelled dialog the folder
        # still in force, not that one was chosen.
        def vorschau_waehlen(antwort):
            programm.js('document.getElementById("waehlen").click();')
            warten(lambda: [d for d in programm.befehl("dialoge") if d["ordner"]], 20, "Dialog")
            if antwort is None:
                programm.befehl("abbrechen")
            else:
                programm.befehl("waehlen", antwort)
            return warten(lambda: (lambda t: t if not t.endswith("…") else None)(
                programm.js('return document.getElementById("status").textContent;')), 20,
                "Antwort der Seite")

        pruefen("Vorschau: abgebrochen", vorschau_waehlen(None),
                "Export-Ordner unverändert: " + programm.downloads)
        anderer = os.path.join(programm.home, "Export")
        os.makedirs(anderer)
        pruefen("Vorschau: gewählt", vorschau_waehlen(anderer), "Export-Ordner gewählt: " + anderer)
        klasse = eintrag["StartupWMClass"]
        pruefen("Fensterklasse wie StartupWMClass", fenster_eigenschaft("WM_CLASS"),
                f'WM_CLASS(STRING) = "{klasse}", "{klasse}"')
        pruefen("Fenster hat das installierte Symbol",
                fenster_eigenschaft("_NET_WM_ICON").startswith("_NET_WM_ICON(CARDINAL) = "), True)
        programm.befehl("schliessen")
        status, fehlerausgabe = programm.ende()
        pruefen("Ende mit Status 0", (status, fehlerausgabe), (0, ""))
    finally:
        server.terminate()
        server.wait()
        aufraeumen(programm)
    ende()


if __name__ == "__main__":
    main()
