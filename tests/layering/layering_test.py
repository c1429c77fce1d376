"""Which folder of src/ may include which: the layers of the tree, checked on every
#include, so that a wrong one fails the build's tests instead of growing into a cycle.

    layering_test.py [ROOT]                  ROOT holds src/ (default: the checkout)
    layering_test.py --expect FILE ROOT      the findings must be FILE's lines: the
                                             checker's own test, on a small tree

A folder's own headers are always allowed; a folder's intern.h only to the folder itself
(and to the tests, which this does not check). A quoted include must be spelled from src/ and
name a file there (a header generated into the build tree keeps a bare name ending in
"_embedded.h"). The operating system's and the toolkits' headers belong to the files that
serve one platform. A folder that does not exist (yet) is simply not checked.
"""

import pathlib
import re
import sys

# Each folder of src/ and the folders it may include from, bottom up. A file belongs to
# the longest folder that holds it ("shell/gtk" before "shell").
EBENEN = {
    # The ground: UTF-8 and other Unicode text helpers.
    "unicode": [],
    # The URL library and the platform layer, independent of each other.
    "url": ["unicode"],
    "url/pattern": ["url", "unicode"],
    "platform": ["unicode"],
    # The window shell: neutral code, then one folder per backend. Backends never include
    # each other, and nothing below the product includes the product.
    "shell": ["url", "platform", "unicode"],
    "shell/gtk": ["shell", "url", "platform", "unicode"],
    "shell/win32": ["shell", "url", "platform", "unicode"],
    # Generic layers on the shell.
    "policy": ["shell", "url", "url/pattern", "unicode"],
    # The product's modules: its page interface (window.AppHuelle) over the shell's
    # transport, then the configuration, the lower of the others.
    "seitenskripte": ["shell", "url", "unicode"],
    "config": ["seitenskripte", "policy", "shell", "url", "url/pattern", "platform", "unicode"],
    "exportordner": ["config", "shell", "url", "platform", "unicode"],
    # Start-up: the top.
    "main": ["exportordner", "config", "seitenskripte", "policy", "shell", "url", "url/pattern", "platform",
             "unicode"],
}

# Includes that break the layers for now, each with the reason and what ends it. A line
# that no longer occurs is reported, so that it can be deleted.
AUSNAHMEN = {}

# Headers of a platform (not of the C or C++ library), and where they may appear.
WINDOWS = re.compile(r"^(windows|winnt|shlobj|shellapi|shlwapi|knownfolders|objbase|"
                     r"combaseapi|commctrl|io|wrl/.*)\.h$|^wrl/", re.IGNORECASE)
GTK = re.compile(r"^(gtk|gdk|webkit2|webkit|libsoup|jsc)/")
GLIB = re.compile(r"^(glib\.h|glib/|gio/|gobject/)")


def windows_file(rel):
    return rel.startswith("src/shell/win32/") or rel.endswith("_win32.cpp")


def gtk_file(rel):
    return rel.startswith("src/shell/gtk/")


def posix_file(rel):
    return rel.endswith("_posix.cpp")


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    """The longest folder of EBENEN that holds `path` (relative to src/), or None."""
    best = None
    for folder in EBENEN:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root):
    src = root / "src"
    findings = []
    seen_exceptions = set()
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp", ".c") or not file.is_file():
            continue
        rel = file.relative_to(root).as_posix()
        own = folder_of(file.relative_to(src).as_posix())
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{rel}:{number}: "
            if kind == "<":
                if WINDOWS.search(name) and not windows_file(rel):
                    findings.append(where + f"<{name}> outside the Windows files")
                elif GTK.search(name) and not gtk_file(rel):
                    findings.append(where + f"<{name}> outside the GTK backend")
                elif GLIB.search(name) and not (gtk_file(rel) or posix_file(rel)):
                    findings.append(where + f"<{name}> outside the GTK backend and *_posix.cpp")
                continue
            if "/" not in name:
                if not name.endswith("_embedded.h"):
                    findings.append(where + f'"{name}" is not spelled from src/')
                continue
            if not (src / name).is_file():
                findings.append(where + f'"{name}" is not a file under src/')
                continue
            theirs = folder_of(name)
            if theirs is None or own is None:
                findings.append(where + f'"{name}": a folder without a layer (add it to EBENEN)')
                continue
            if theirs == own:
                continue
            if pathlib.PurePosixPath(name).name == "intern.h":
                findings.append(where + f'"{name}" is internal to {theirs}/')
                continue
            if theirs in EBENEN[own]:
                continue
            if (rel, name) in AUSNAHMEN:
                seen_exceptions.add((rel, name))
                continue
            findings.append(where + f'{own}/ may not include "{name}" ({theirs}/)')
    stale = [k for k in AUSNAHMEN if k not in seen_exceptions and (root / k[0]).is_file()]
    stale += [k for k in AUSNAHMEN if not (root / k[0]).is_file()]
    return findings, stale


def main():
    args = sys.argv[1:]
    expect = None
    if args[:1] == ["--expect"]:
        expect, args = pathlib.Path(args[1]), args[2:]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parents[2])
    findings, stale = check(root)
    if expect is not None:
        want = [line for line in expect.read_text(encoding="utf-8").splitlines() if line]
        got = findings + [f"stale: {file} {name}" for file, name in stale]
        for line in sorted(set(want) - set(got)):
            print(f"missed:     {line}")
        for line in sorted(set(got) - set(want)):
            print(f"unexpected: {line}")
        return 0 if sorted(want) == sorted(got) else 1
    for file, name in stale:
        print(f"note: the exception for {file} including \"{name}\" is no longer needed; "
              "delete it from AUSNAHMEN")
    for f in findings:
        print(f)
    if findings:
        print(f"layering: {len(findings)} include(s) against the layers (EBENEN in {__file__})")
        return 1
    print("layering: every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
