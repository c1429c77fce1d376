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


def fenster_symbole():
    """The window's _NET_WM_ICON as {size: ARGB pixels}."""
    kennung = subprocess.run(["xdotool", "search", "--name", "^Orvane$"], check=True,
                             capture_output=True, text=True).stdout.split()[0]
    ausgabe = subprocess.run(["xprop", "-id", kennung, "-f", "_NET_WM_ICON", "32c",
                              "_NET_WM_ICON"], check=True, capture_output=True, text=True).stdout
    zahlen = [int(z) for z in ausgabe.split("=", 1)[1].replace(",", " ").split()]
    symbole = {}
    while zahlen:
        breite, hoehe = zahlen[0], zahlen[1]
        symbole[breite] = (hoehe, zahlen[2:2 + breite * hoehe])
        zahlen = zahlen[2 + breite * hoehe:]
    return symbole


def png_argb(pfad):
    """The pixels of a PNG as the window property holds them: ARGB, one number each."""
    roh = subprocess.run(["convert", pfad, "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    return [roh[i + 3] << 24 | roh[i] << 16 | roh[i + 1] << 8 | roh[i + 2]
            for i in range(0, len(roh), 4)]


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
    symbole_ordner = os.path.join(WURZEL, "usr/share/icons/hicolor")
    pruefen("Icon ist in jeder Größe installiert",
            sorted(g for g in os.listdir(symbole_ordner)
                   if os.path.isfile(os.path.join(symbole_ordner, g, "apps",
                                                  eintrag["Icon"] + ".png"))),
            sorted(os.listdir(symbole_ordner)))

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
        # The window's icon is the launcher's: the installed theme images, pixel for pixel,
        # in the sizes a window shows (the largest ones a desktop takes from the theme).
        symbole = fenster_symbole()
        pruefen("Fenster hat das installierte Symbol in seinen Größen", sorted(symbole),
                [16, 24, 32, 48, 64, 128])
        for groesse, (hoehe, pixel) in sorted(symbole.items()):
            datei = os.path.join(symbole_ordner, f"{groesse}x{groesse}", "apps",
                                 eintrag["Icon"] + ".png")
            pruefen(f"Fenstersymbol {groesse}: das Bild des Themas",
                    (hoehe, pixel == png_argb(datei)), (groesse, True))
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
