#!/usr/bin/env python3
"""Makes icons/icon.png, icon.ico and icon.icns from one drawing (ImageMagick draws it),
and the Windows installer's two pictures from icon.png.

The .ico holds seven 32-bit images in PNG form (16 to 256 pixels); the .icns the sizes
macOS packaging reads. Run again only when the drawing changes; the results are committed.
ImageMagick stamps a PNG with the time it made it, so "scripts/icons.py installer" makes
only the installer's pictures, from the icon.png in the tree, leaving the icons as they are.
"""
import os
import struct
import subprocess
import sys
import tempfile

WURZEL = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICO_GROESSEN = [16, 24, 32, 48, 64, 128, 256]
# The installer's pictures (NSIS's Modern UI): the side of the welcome and finish pages,
# 164 x 314, and the corner of the other pages' white header, 150 x 57; 24-bit BMP without
# alpha, the only kind NSIS shows as it is.
HELL = "#f4efe3"
DUNKEL = "#1f6f5c"
# icns chunk types holding PNG data, by pixel size.
ICNS_TYPEN = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
              (b"ic09", 512)]


def zeichnen(pfad, groesse):
    r = groesse / 256.0
    subprocess.run([
        "convert", "-size", f"{groesse}x{groesse}", "xc:none",
        "-fill", "#1f6f5c", "-draw",
        f"roundrectangle {8*r},{8*r} {248*r},{248*r} {44*r},{44*r}",
        "-fill", "none", "-stroke", "#f4efe3", "-strokewidth", f"{max(1.0, 22*r)}",
        "-draw", f"circle {128*r},{128*r} {128*r},{62*r}",
        "-define", "png:color-type=6", f"PNG32:{pfad}"], check=True)
    with open(pfad, "rb") as f:
        return f.read()


def installer_bilder(ziel):
    icon = os.path.join(ziel, "icon.png")
    bmp = ["-type", "TrueColor", "-alpha", "off", "-compress", "none"]
    subprocess.run([
        "convert", "-size", "164x314", f"xc:{HELL}",
        "-fill", DUNKEL, "-draw", "rectangle 0,290 164,314",
        "(", icon, "-resize", "112x112", ")", "-geometry", "+26+74", "-composite",
        *bmp, "BMP3:" + os.path.join(ziel, "installer-seite.bmp")], check=True)
    subprocess.run([
        "convert", "-size", "150x57", "xc:white",
        "(", icon, "-resize", "44x44", ")", "-geometry", "+100+6", "-composite",
        *bmp, "BMP3:" + os.path.join(ziel, "installer-kopf.bmp")], check=True)


def main():
    ziel = os.path.join(WURZEL, "icons")
    if sys.argv[1:] == ["installer"]:
        installer_bilder(ziel)
        return
    with tempfile.TemporaryDirectory() as tmp:
        bilder = {g: zeichnen(os.path.join(tmp, f"{g}.png"), g)
                  for g in sorted(set(ICO_GROESSEN) | {g for _, g in ICNS_TYPEN})}
    with open(os.path.join(ziel, "icon.png"), "wb") as f:
        f.write(bilder[256])

    kopf = struct.pack("<HHH", 0, 1, len(ICO_GROESSEN))
    eintraege, daten = b"", b""
    versatz = 6 + 16 * len(ICO_GROESSEN)
    for g in ICO_GROESSEN:
        png = bilder[g]
        eintraege += struct.pack("<BBBBHHII", g % 256, g % 256, 0, 0, 1, 32, len(png),
                                 versatz + len(daten))
        daten += png
    with open(os.path.join(ziel, "icon.ico"), "wb") as f:
        f.write(kopf + eintraege + daten)

    stuecke = b"".join(t + struct.pack(">I", 8 + len(bilder[g])) + bilder[g] for t, g in ICNS_TYPEN)
    with open(os.path.join(ziel, "icon.icns"), "wb") as f:
        f.write(b"icns" + struct.pack(">I", 8 + len(stuecke)) + stuecke)
    installer_bilder(ziel)


if __name__ == "__main__":
    main()
