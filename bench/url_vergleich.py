#!/usr/bin/env python3
"""The URL parser of this checkout beside the parser of an older commit, on one corpus.

Both url_bench programs come from this checkout's bench/url_bench.cpp; only the URL
library differs. --build-old builds the older one: the library of commit --old-commit
(default 5049bc1) from `git archive` in --old-dir, with this bench source copied in and
the same preset.

First both must agree on every href. Then, pinned to one core, the two programs run in
turns (which one goes first alternates), each doing ROUNDS rounds over every kind; a
kind's figure is the median over the runs of each run's median, and the ratio new/old is
given with the spread of the ratios of single runs. With --callgrind, instructions per
URL as well, counted by callgrind in the measured pass only: steadier than time on a
shared machine.

  url_vergleich.py [--build-old] [--corpus FILE]... [--runs N] [--rounds N] [--cpu N]
                   [--callgrind] [--new BIN] [--old BIN]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def build_old(commit, old_dir, preset):
    if not os.path.isdir(old_dir):
        os.makedirs(old_dir)
        archive = subprocess.run(["git", "-C", ROOT, "archive", commit], check=True,
                                 stdout=subprocess.PIPE).stdout
        subprocess.run(["tar", "-x", "-C", old_dir], input=archive, check=True)
    shutil.copy(os.path.join(HERE, "url_bench.cpp"), os.path.join(old_dir, "bench"))
    # Older commits reach the URL header by its bare name; the bench names it "url/url.h".
    # A header beside the bench source, found first, leads there.
    shim = os.path.join(old_dir, "bench", "url", "url.h")
    os.makedirs(os.path.dirname(shim), exist_ok=True)
    with open(shim, "w", encoding="utf-8") as f:
        f.write('#pragma once\n#include "../../src/url/url.h"\n')
    build = os.path.join(old_dir, "build", preset)
    if not os.path.isdir(build):
        subprocess.run(["cmake", "--preset", preset], cwd=old_dir, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j8", "--target", "url_bench"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "bench", "url_bench")


def hard_corpus(tmp):
    path = os.path.join(tmp, "hard.txt")
    subprocess.run([sys.executable, os.path.join(HERE, "make_url_corpus.py"), "hard", path],
                   check=True)
    return path


def hrefs(binary, corpus):
    return subprocess.run([binary, "--hrefs", corpus], check=True, stdout=subprocess.PIPE,
                          text=True, errors="replace").stdout.splitlines()


def timed_run(binary, corpus, rounds, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu), binary, "--tsv", corpus, str(rounds)],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    figures = {}
    for line in out.splitlines():
        kind, urls, median, _fastest, _failures = line.split("\t")
        figures[kind] = (int(urls), float(median))
    return figures


def instructions(binary, corpus, kind):
    with tempfile.NamedTemporaryFile() as out:
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}",
                              "--toggle-collect=*bench_measured_pass*", binary, "--measure",
                              kind, corpus], check=True, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    collected = re.search(r"Collected\s*:\s*(\d+)", run.stderr)
    urls = re.search(r"(\d+) URLs", run.stdout)
    return int(collected.group(1)) / int(urls.group(1))


def compare(corpus, new, old, args):
    a, b = hrefs(new, corpus), hrefs(old, corpus)
    differ = sum(1 for x, y in zip(a, b) if x != y) + abs(len(a) - len(b))
    print(f"\n{os.path.basename(corpus)}: {len(a)} URLs, "
          f"{'every href the same' if not differ else f'{differ} hrefs DIFFER'}")

    samples = {}  # kind -> {"new": [...], "old": [...], "ratio": [...]}
    for run in range(args.runs):
        order = [("new", new), ("old", old)]
        if run % 2:
            order.reverse()
        this_run = {name: timed_run(binary, corpus, args.rounds, args.cpu)
                    for name, binary in order}
        for kind, (urls, median) in this_run["new"].items():
            s = samples.setdefault(kind, {"urls": urls, "new": [], "old": [], "ratio": []})
            s["new"].append(median)
            s["old"].append(this_run["old"][kind][1])
            s["ratio"].append(median / this_run["old"][kind][1])

    print(f"time: {args.runs} runs in turns x {args.rounds} rounds, pinned to CPU {args.cpu}")
    header = f"{'kind':<18}{'URLs':>7}{'old ns':>10}{'new ns':>10}{'new/old':>9}  {'runs':<13}"
    if args.callgrind:
        header += f"{'old Ir':>9}{'new Ir':>9}{'new/old':>9}"
    print(header)
    for kind, s in samples.items():
        old_ns, new_ns = statistics.median(s["old"]), statistics.median(s["new"])
        line = (f"{kind:<18}{s['urls']:>7}{old_ns:>10.1f}{new_ns:>10.1f}"
                f"{new_ns / old_ns:>9.3f}  {min(s['ratio']):.2f}-{max(s['ratio']):.2f}    ")
        if args.callgrind:
            old_ir, new_ir = instructions(old, corpus, kind), instructions(new, corpus, kind)
            line += f"{old_ir:>9.0f}{new_ir:>9.0f}{new_ir / old_ir:>9.3f}"
        print(line, flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--new", default=os.path.join(ROOT, "build", "default", "bench", "url_bench"))
    p.add_argument("--old", help="url_bench of the older parser (default: --build-old's)")
    p.add_argument("--build-old", action="store_true")
    p.add_argument("--old-commit", default="5049bc1")
    p.add_argument("--old-dir", default=os.path.join(tempfile.gettempdir(), "url-heute"))
    p.add_argument("--preset", default="default")
    p.add_argument("--corpus", action="append", help="default: the hard mix, generated")
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--rounds", type=int, default=7)
    p.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    p.add_argument("--callgrind", action="store_true")
    args = p.parse_args()

    old = args.old
    if args.build_old or not old:
        old = (build_old(args.old_commit, args.old_dir, args.preset) if args.build_old
               else os.path.join(args.old_dir, "build", args.preset, "bench", "url_bench"))
    for binary in (args.new, old):
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary}: not built (--build-old builds the older one)")
    with tempfile.TemporaryDirectory() as tmp:
        for corpus in args.corpus or [hard_corpus(tmp)]:
            compare(corpus, args.new, old, args)


if __name__ == "__main__":
    main()
