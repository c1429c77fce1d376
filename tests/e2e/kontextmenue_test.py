"""The context menu's entry that opens a link in a new window, in the real engine: the
shell never opens a window, so the entry hands the link to the default application as a
middle click does, once per choice; the page stays where it is."""

from umgebung import ende, pruefen, testlauf, warten

SEITE = ("<!doctype html><meta charset=utf-8><title>Seite</title>"
         "<body style='margin:0'><a href='https://beispiel.test/neu' "
         "style='position:absolute;left:20px;top:80px;font-size:40px'>Link</a>")


def main():
    with testlauf({"/seite": SEITE}, "kontextmenue") as (server, programm):
        programm.starten(["--adresse", "http://127.0.0.1:8100/seite"])
        programm.warten_auf_seite("/seite")
        for mal in (1, 2):
            programm.klicken(40, 100, 3)
            eintraege = warten(lambda: programm.befehl("kontextmenue") or None, 10,
                               "Kontextmenü")
            # The labels carry their mnemonic marks ("Open Link in New _Window").
            eintrag = next((e for e in eintraege
                            if "New Window" in e.replace("_", "") or "neuem" in e), None)
            pruefen(f"{mal}. Mal: Eintrag im Kontextmenü", eintrag is not None, True)
            programm.befehl("kontextmenue", eintrag)
            warten(lambda: len(programm.geoeffnet()) >= mal, 10, "Öffner")
        pruefen("je Wahl einmal an die Standardanwendung", programm.geoeffnet(),
                ["https://beispiel.test/neu"] * 2)
        pruefen("die Seite bleibt", programm.js("return location.pathname"), "/seite")
        pruefen("kein zweites Fenster", len(programm.befehl("fenster")), 1)
        programm.befehl("schliessen")
        pruefen("Ende", programm.ende()[0], 0)
    ende()


if __name__ == "__main__":
    main()
