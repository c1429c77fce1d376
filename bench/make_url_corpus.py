#!/usr/bin/env python3
"""Writes a URL corpus for url_bench, one URL per line.

  make_url_corpus.py typical OUT   generated typical web addresses of about 60 bytes
  make_url_corpus.py mixed OUT     the hrefs of urltestdata.json plus the typical ones
                                   ($SHARED_DIR/wpt, default ../shared beside the checkout)
  make_url_corpus.py hard OUT      the hard mix: KIND<TAB>INPUT[<TAB>BASE] per line, in
                                   shuffled order, an equal share of each kind in KINDS

The generators are seeded, so a corpus is the same on every run.
"""
import json
import os
import random
import sys

HOSTS = ["www.example.com", "beta.orvane.app", "cdn.shop-beispiel.de", "api.github.com",
         "news.ycombinator.com", "en.wikipedia.org", "static.cloud-host.net", "127.0.0.1",
         "mail.google.com", "docs.python.org"]
WORDS = ["index", "products", "search", "user", "assets", "img", "v2", "articles", "2024",
         "de", "kategorie", "details", "api", "files", "report", "export", "login"]
EXT = ["", ".html", ".png", ".js", ".css", ".json", "/"]
KEYS = ["q", "id", "page", "ref", "lang", "sort", "utm_source", "session"]


def query(rng):
    return "&".join(f"{rng.choice(KEYS)}={rng.randint(1, 99999)}"
                    for _ in range(rng.randint(1, 3)))


def path(rng, lo=1, hi=4):
    return "/".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi))) + rng.choice(EXT)


def tail(rng):
    """An optional query and fragment as typical addresses carry them."""
    out = ""
    if rng.random() < 0.5:
        out += "?" + query(rng)
    if rng.random() < 0.1:
        out += "#" + rng.choice(WORDS)
    return out


def typical(rng):
    scheme = rng.choice(["https", "https", "https", "http"])
    host = rng.choice(HOSTS)
    port = rng.choice(["", "", "", "", ":8080", ":443"])
    url = f"{scheme}://{host}{port}/{path(rng)}"
    if rng.random() < 0.6:
        url += "?" + query(rng)
    if rng.random() < 0.15:
        url += "#" + rng.choice(WORDS)
    return url


def ipv6(rng):
    """Literals as written in the wild: compressed, full, upper-case and zero-padded hex,
    embedded IPv4; the parser always serializes them anew."""
    pieces = [rng.choice([0, 0, 0, 1, rng.randint(0, 0xFFFF), rng.randint(0, 0xFF)])
              for _ in range(8)]
    form = rng.randrange(6)
    if form == 0:
        literal = "::1"
    elif form == 1:
        literal = ":".join(f"{p:x}" for p in pieces)
    elif form == 2:
        literal = ":".join(f"{p:04X}" for p in pieces)
    elif form == 3:
        # A run of zeros written compressed.
        start = rng.randrange(1, 6)
        length = rng.randrange(1, 8 - start)
        head = ":".join(f"{p:x}" for p in pieces[:start])
        rest = ":".join(f"{p:x}" for p in pieces[start + length:])
        literal = f"{head}::{rest}"
    elif form == 4:
        literal = (f"::ffff:{rng.randint(1, 223)}.{rng.randint(0, 255)}."
                   f"{rng.randint(0, 255)}.{rng.randint(1, 254)}")
    else:
        literal = f"2001:db8:{rng.randint(0, 0xFFFF):x}::{rng.randint(1, 0xFFFF):x}"
    scheme = rng.choice(["http", "https", "https", "ws"])
    port = rng.choice(["", "", ":8080", ":443", ":9000"])
    return f"{scheme}://[{literal}]{port}/{path(rng, 0, 3)}{tail(rng)}"


def ipv4(rng):
    """Dotted decimal, mostly where the parser must look at it (trailing dot, leading
    zeros, a user, a default port), and the other number forms."""
    a, b, c, d = rng.randint(1, 223), rng.randint(0, 255), rng.randint(0, 255), rng.randint(1, 254)
    form = rng.randrange(8)
    if form <= 1:
        host = f"{a}.{b}.{c}.{d}"
    elif form == 2:
        host = f"{a}.{b}.{c}.{d}."
    elif form == 3:
        host = f"{a:03d}.{b}.{c:03d}.{d}"
    elif form == 4:
        host = f"0x{a:x}.0x{b:02X}.{c}.{d}"
    elif form == 5:
        host = f"0{a:o}.{b}.0{c:o}.{d}"
    elif form == 6:
        host = f"{a}.{(b << 16) | (c << 8) | d}"
    else:
        host = str((a << 24) | (b << 16) | (c << 8) | d)
    scheme = rng.choice(["http", "https", "http"])
    userinfo = rng.choice(["", "", "", "admin@", "user:pw@"])
    port = rng.choice(["", "", ":8080", ":80", ":3000"])
    return f"{scheme}://{userinfo}{host}{port}/{path(rng, 0, 3)}{tail(rng)}"


def dot_segments(rng):
    segments = []
    for _ in range(rng.randint(3, 8)):
        r = rng.random()
        if r < 0.25:
            segments.append("..")
        elif r < 0.4:
            segments.append(".")
        elif r < 0.45:
            segments.append(rng.choice(["%2e", "%2E", ".%2e", "%2e.", "%2E%2e"]))
        else:
            segments.append(rng.choice(WORDS))
    if rng.random() < 0.3:
        segments.append(rng.choice([".", "..", ""]))
    else:
        segments[-1] += rng.choice(EXT)
    scheme = rng.choice(["https", "http", "https"])
    return f"{scheme}://{rng.choice(HOSTS[:7])}/{'/'.join(segments)}{tail(rng)}"


TEXT = ["über uns", "grüße", "café", "日本語", "привет", "a b", "\"quoted\"", "<tag>",
        "{x}", "a^b", "a|b", "100%25", "%20", "naïve", "€", "☃", "`tick`", "ß"]


def percent_encoding(rng):
    """Spaces, quotes, brackets and non-ASCII text in path, query and fragment, some
    already encoded."""
    segs = [rng.choice(TEXT) if rng.random() < 0.5 else rng.choice(WORDS)
            for _ in range(rng.randint(1, 4))]
    url = f"https://{rng.choice(HOSTS[:7])}/{'/'.join(segs)}"
    if rng.random() < 0.7:
        url += "?" + "&".join(f"{rng.choice(KEYS)}={rng.choice(TEXT)}"
                              for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.3:
        url += "#" + rng.choice(TEXT)
    if rng.random() < 0.1:
        url = url.replace("https://", f"https://{rng.choice(['jürgen', 'a b', 'x@y'])}:{rng.choice(['pä ss', 'p:w'])}@", 1)
    return url


LABELS = ["münchen", "bücher", "köln", "zürich", "straße", "日本語", "例え", "пример", "испытание",
          "ελλάδα", "faß", "ÄRZTE", "Ünïcödé", "ｅｘａｍｐｌｅ", "xn--mnchen-3ya", "xn--bcher-kva",
          "café", "españa"]
TLDS = ["de", "com", "jp", "рф", "org", "ch", "xn--p1ai", "net"]


def idna(rng):
    """Hosts with non-ASCII labels, full-width and upper-case letters, Punycode labels and
    percent-encoded UTF-8."""
    labels = [rng.choice(LABELS) for _ in range(rng.randint(1, 2))]
    if rng.random() < 0.4:
        labels.insert(0, rng.choice(["www", "shop", "api", "Mail"]))
    host = ".".join(labels + [rng.choice(TLDS)])
    if rng.random() < 0.1:
        host = "".join(f"%{b:02X}" if b >= 0x80 else chr(b) for b in host.encode("utf-8"))
    scheme = rng.choice(["https", "http", "https"])
    return f"{scheme}://{host}/{path(rng, 0, 3)}{tail(rng)}"


def upper_case(rng):
    scheme = rng.choice(["HTTPS", "Https", "HTTP", "hTTp", "https", "WSS"])
    host = rng.choice(HOSTS[:7])
    host = rng.choice([host.upper(), host.title(), host.capitalize(), host])
    p = "/".join(rng.choice([w, w.upper(), w.title()]) for w in
                 (rng.choice(WORDS) for _ in range(rng.randint(1, 4))))
    port = rng.choice(["", "", ":443", ":8080"])
    if scheme.lower() == "https" and host.islower():
        scheme = "HTTPS"
    return f"{scheme}://{host}{port}/{p}{tail(rng)}"


BASES = ["https://www.example.com/a/b/c/index.html?x=1#top",
         "http://beta.orvane.app/app/v2/dashboard",
         "https://cdn.shop-beispiel.de/kategorie/details/",
         "https://en.wikipedia.org/wiki/Uniform_Resource_Locator"]


def relative(rng):
    form = rng.randrange(9)
    if form == 0:
        ref = f"../{path(rng, 1, 2)}"
    elif form == 1:
        ref = f"../../{path(rng, 1, 3)}"
    elif form == 2:
        ref = f"{rng.choice(WORDS)}{rng.choice(EXT)}"
    elif form == 3:
        ref = f"./{path(rng, 1, 2)}"
    elif form == 4:
        ref = f"/{path(rng, 1, 3)}"
    elif form == 5:
        ref = f"?{query(rng)}"
    elif form == 6:
        ref = f"#{rng.choice(WORDS)}"
    elif form == 7:
        ref = f"//{rng.choice(HOSTS[:7])}/{path(rng, 1, 2)}"
    else:
        ref = f"{path(rng, 1, 2)}{tail(rng)}"
    return ref, rng.choice(BASES)


KINDS = {"typical": typical, "ipv6": ipv6, "ipv4": ipv4, "dot-segments": dot_segments,
         "percent-encoding": percent_encoding, "idna": idna, "upper-case": upper_case,
         "relative": relative}


def hard(rng, per_kind=2000):
    lines = []
    for kind, make in KINDS.items():
        for _ in range(per_kind):
            made = make(rng)
            url, base = made if isinstance(made, tuple) else (made, None)
            assert "\t" not in url and "\n" not in url
            lines.append(f"{kind}\t{url}" + (f"\t{base}" if base else ""))
    rng.shuffle(lines)
    return lines


def wpt_hrefs():
    here = os.path.dirname(os.path.abspath(__file__))
    shared = os.environ.get("SHARED_DIR", os.path.join(here, "..", "..", "shared"))
    path = os.path.join(shared, "wpt", "urltestdata.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return [c["href"] for c in data if isinstance(c, dict) and "href" in c
            and "\n" not in c["href"] and "\r" not in c["href"]]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("typical", "mixed", "hard"):
        sys.exit(__doc__)
    rng = random.Random(20261231)
    if sys.argv[1] == "hard":
        urls = hard(rng)
    else:
        urls = [typical(rng) for _ in range(20000)]
    if sys.argv[1] == "mixed":
        urls = wpt_hrefs() + urls[:5000]
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        for u in urls:
            f.write(u + "\n")


if __name__ == "__main__":
    main()
