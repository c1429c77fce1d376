#!/usr/bin/env python3
"""International domain names: our URL parser (its own UTS #46) beside Node's URL parser,
on the same URLs. Figures, not a test.

NOTE: Node's parser cannot be linked into our process here, so it runs in a process of its
own: `new URL()` of Node (its WHATWG URL parser and its own IDNA tables, called through
Node's JavaScript binding, which adds the cost of a call from JavaScript and of a URL
object per parse). Both sides time whole URL parses, the median of ROUNDS rounds.

Because the binding costs Node a fixed amount per URL, each corpus is also timed with every
host replaced by "example.com" (its ASCII twin), and the IDNA share of each side is given
as the difference: the time a URL costs beyond its ASCII twin.

Corpora: the "idna" kind of the hard mix (bench/make_url_corpus.py) and a list of
international domains in the forms real sites use (bench/idna_domains.txt).

  idna_vergleich.py [--bench build/default/bench/url_bench] [--rounds 9] [--cpu N]
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

NODE_HREFS = r"""
const urls = require('fs').readFileSync(process.argv[1], 'utf8').split('\n').filter(Boolean);
for (const u of urls) { try { console.log(new URL(u).href); } catch { console.log('failure'); } }
"""

NODE_TIMER = r"""
const fs = require('fs');
const [file, rounds] = [process.argv[1], Number(process.argv[2])];
const urls = fs.readFileSync(file, 'utf8').split('\n').filter(Boolean);
let failures = 0, sink = 0;
for (const u of urls) { try { sink += new URL(u).href.length; } catch { ++failures; } }
const times = [];
for (let r = 0; r < rounds; ++r) {
  const t = process.hrtime.bigint();
  for (const u of urls) { try { sink += new URL(u).href.length; } catch {} }
  times.push(Number(process.hrtime.bigint() - t) / urls.length);
}
times.sort((a, b) => a - b);
console.log(`${urls.length}\t${times[times.length >> 1].toFixed(1)}\t${failures}\t${sink}`);
"""


def corpora(work):
    hard = os.path.join(work, "hard.txt")
    subprocess.run([sys.executable, os.path.join(HERE, "make_url_corpus.py"), "hard", hard], check=True)
    idna = os.path.join(work, "idna.txt")
    with open(hard, encoding="utf-8") as f, open(idna, "w", encoding="utf-8") as out:
        for line in f:
            kind, url = line.rstrip("\n").split("\t")[:2]
            if kind == "idna":
                out.write(url + "\n")
    real = os.path.join(work, "real.txt")
    with open(os.path.join(HERE, "idna_domains.txt"), encoding="utf-8") as f, \
            open(real, "w", encoding="utf-8") as out:
        domains = [d.strip() for d in f if d.strip() and not d.startswith("#")]
        for i in range(2000):
            out.write(f"https://{domains[i % len(domains)]}/\n")
    return {"idna (hard mix)": idna, "real domains": real}


def ascii_twin(path):
    twin = path + ".ascii"
    with open(path, encoding="utf-8") as f, open(twin, "w", encoding="utf-8") as out:
        for url in f:
            scheme, rest = url.rstrip("\n").split("://", 1)
            tail = rest[len(rest.split("/", 1)[0]):]
            out.write(f"{scheme}://example.com{tail}\n")
    return twin


def time_both(a, pin, path):
    ours = subprocess.run(pin + [a.bench, "--tsv", path, str(a.rounds)], check=True,
                          capture_output=True, text=True).stdout.splitlines()
    row = [line.split("\t") for line in ours if line.startswith("all\t")][0]
    node = subprocess.run(pin + ["node", "-e", NODE_TIMER, path, str(a.rounds)], check=True,
                          capture_output=True, text=True).stdout.split("\t")
    return row[1], float(row[2]), row[4], float(node[1]), node[2]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench", default=os.path.join(ROOT, "build", "default", "bench", "url_bench"))
    p.add_argument("--rounds", type=int, default=9)
    p.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    a = p.parse_args()
    pin = ["taskset", "-c", str(a.cpu)]
    with tempfile.TemporaryDirectory() as work:
        print(f"{'corpus':18} {'URLs':>6} {'ours ns':>9} {'Node ns':>9} {'ours/Node':>9}  failures ours/Node")
        for name, path in corpora(work).items():
            ours_hrefs = subprocess.run([a.bench, "--hrefs", path], check=True, capture_output=True,
                                        text=True).stdout.splitlines()
            node_hrefs = subprocess.run(["node", "-e", NODE_HREFS, path], check=True,
                                        capture_output=True, text=True).stdout.splitlines()
            differ = sum(o != n for o, n in zip(ours_hrefs, node_hrefs))
            if differ or len(ours_hrefs) != len(node_hrefs):
                print(f"{name}: {differ} hrefs differ from Node's")
            urls, ours_ns, ours_fail, node_ns, node_fail = time_both(a, pin, path)
            _, ours_twin, _, node_twin, _ = time_both(a, pin, ascii_twin(path))
            print(f"{name:18} {urls:>6} {ours_ns:9.1f} {node_ns:9.1f} {ours_ns / node_ns:9.2f}  "
                  f"{ours_fail}/{node_fail}")
            ours_idna, node_idna = ours_ns - ours_twin, node_ns - node_twin
            print(f"{'  beyond ASCII twin':18} {urls:>6} {ours_idna:9.1f} {node_idna:9.1f} "
                  f"{ours_idna / node_idna:9.2f}")


if __name__ == "__main__":
    main()
