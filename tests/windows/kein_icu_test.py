"""The program loads no icu.dll: IDNA and the Unicode tables are compiled in, so that every
Windows gives the same hosts. Neither its import table nor a name it could hand to
LoadLibrary (ASCII or UTF-16) names ICU.

  kein_icu_test.py PROGRAM.exe"""
import re
import sys

daten = open(sys.argv[1], "rb").read()
muster = [re.compile(rb"icu[a-z0-9]*\.dll", re.I),
          re.compile("icu".encode("utf-16-le") + rb"(?:[a-zA-Z0-9]\x00)*" + ".dll".encode("utf-16-le"), re.I)]
funde = [m.group(0) for p in muster for m in p.finditer(daten)]
if funde:
    print(f"{sys.argv[1]} names ICU: {funde[:5]}")
    sys.exit(1)
print("1 passed, 0 failed")
