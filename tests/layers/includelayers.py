#!/usr/bin/env python3
"""Refuses includes that go round the layers: a quoted include that climbs out of its
folder ("../") or names a folder that is not the including file's own.

Each folder is one library that sees its own folder and the libraries below it through
their include folders, so a bare file name (#include "lead.h") is as far as an include
needs to go; the compiler refuses one in the wrong direction. A path in the include gets
round that: "../leads/lead.h" is found beside the including file, "mail/pop3session.h"
below an include folder of a layer beneath. Both are refused here, with the file and line.

Usage: includelayers.py SOURCE_ROOT [FILE...]  (no files: every source below the root)
"""
import os
import re
import sys

# Where the program's, the engine's and the tests' sources live.
SOURCE_FOLDERS = ("app", "common", "engine", "tests", "bench")
SUFFIXES = (".h", ".hpp", ".cpp", ".cxx", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources(root):
    for top in SOURCE_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in files:
                if name.endswith(SUFFIXES):
                    yield os.path.join(folder, name)


def findings(root, path):
    rel = os.path.relpath(path, root)
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            if name.startswith("../") or "/../" in name or name.startswith("./"):
                yield f'{rel}:{number}: #include "{name}" climbs out of its folder; name the bare file ' \
                      f'and let the library\'s include folders find it'
            elif "/" in name:
                yield f'{rel}:{number}: #include "{name}" names a folder; a layer sees another only ' \
                      f'through the include folders of the libraries it links, by the bare file name'


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    files = [os.path.abspath(p) for p in argv[2:]] or sorted(sources(root))
    found = [text for path in files for text in findings(root, path)]
    for text in found:
        print(text)
    print(f"{len(files)} files read, {len(found)} includes refused")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
