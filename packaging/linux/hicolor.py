#!/usr/bin/env python3
"""Writes the application icon for the hicolor theme: one PNG per size found in the
packaging icons (icon.ico and icon.icns hold their images as PNG), each under
<ziel>/<n>x<n>/apps/<name>.png. The size is read from the image itself, not from the
container's table, so that a file never lands in a folder of another size.

hicolor.py ZIEL NAME ICON...
"""
import os
import struct
import sys

PNG_SIGNATUR = b"\x89PNG\r\n\x1a\n"


def ico_bilder(daten):
    _, typ, anzahl = struct.unpack_from("<HHH", daten, 0)
    if typ != 1:
        raise ValueError("keine ICO-Datei")
    for i in range(anzahl):
        _, _, _, _, _, _, laenge, versatz = struct.unpack_from("<BBBBHHII", daten, 6 + 16 * i)
        yield daten[versatz:versatz + laenge]


def icns_bilder(daten):
    if daten[:4] != b"icns":
        raise ValueError("keine ICNS-Datei")
    pos = 8
    while pos + 8 <= len(daten):
        laenge = struct.unpack_from(">I", daten, pos + 4)[0]
        if laenge < 8:
            raise ValueError("kaputter ICNS-Block")
        yield daten[pos + 8:pos + laenge]
        pos += laenge


def png_groesse(bild):
    # The IHDR chunk comes first: width and height after its length and type.
    breite, hoehe = struct.unpack_from(">II", bild, 16)
    return breite, hoehe


def main():
    ziel, name, quellen = sys.argv[1], sys.argv[2], sys.argv[3:]
    bilder = {}
    for quelle in quellen:
        with open(quelle, "rb") as f:
            daten = f.read()
        lesen = icns_bilder if daten[:4] == b"icns" else ico_bilder
        for bild in lesen(daten):
            if not bild.startswith(PNG_SIGNATUR):
                continue  # not a PNG image (an icns mask, an old bitmap): no theme file
            breite, hoehe = png_groesse(bild)
            if breite != hoehe:
                raise ValueError(f"{quelle}: Bild {breite}x{hoehe} ist nicht quadratisch")
            bilder.setdefault(breite, bild)  # the first source wins for a size
    for groesse, bild in sorted(bilder.items()):
        ordner = os.path.join(ziel, f"{groesse}x{groesse}", "apps")
        os.makedirs(ordner, exist_ok=True)
        with open(os.path.join(ordner, f"{name}.png"), "wb") as f:
            f.write(bild)
    print(" ".join(str(g) for g in sorted(bilder)))


if __name__ == "__main__":
    main()
