#!/usr/bin/env python3
"""Writes a URL corpus for url_bench, one URL per line.

  make_url_corpus.py typical OUT   generated typical web addresses of about 60 bytes
  make_url_corpus.py mixed OUT     the hrefs of urltestdata.json plus the typical ones
                                   ($SHARED_DIR/wpt, default ../shared beside the checkout)

The generator is seeded, so the corpus is the same on every run.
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


def typical(rng):
    scheme = rng.choice(["https", "https", "https", "http"])
    host = rng.choice(HOSTS)
    port = rng.choice(["", "", "", "", ":8080", ":443"])
    path = "/".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))) + rng.choice(EXT)
    url = f"{scheme}://{host}{port}/{path}"
    if rng.random() < 0.6:
        url += "?" + "&".join(f"{rng.choice(KEYS)}={rng.randint(1, 99999)}"
                              for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.15:
        url += "#" + rng.choice(WORDS)
    return url


def wpt_hrefs():
    here = os.path.dirname(os.path.abspath(__file__))
    shared = os.environ.get("SHARED_DIR", os.path.join(here, "..", "..", "shared"))
    path = os.path.join(shared, "wpt", "urltestdata.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return [c["href"] for c in data if isinstance(c, dict) and "href" in c
            and "\n" not in c["href"] and "\r" not in c["href"]]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("typical", "mixed"):
        sys.exit(__doc__)
    rng = random.Random(20261231)
    urls = [typical(rng) for _ in range(20000)]
    if sys.argv[1] == "mixed":
        urls = wpt_hrefs() + urls[:5000]
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        for u in urls:
            f.write(u + "\n")


if __name__ == "__main__":
    main()
