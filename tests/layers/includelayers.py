#!/usr/bin/env python3
"""Refuses includes that go round the layers: a quoted include that climbs out of its
folder ("../") or names a folder that is not the including file's own.

Each folder is one library that sees its own folder and the libraries below it through
their include folders, so a bare file name (#include "lead.h") is as far as an include
needs to go; the compiler refuses one in the wrong direction. A path in the include gets
round that: "../leads/lead.h" is found beside the including file, "mail/pop3session.h"
below an include folder of a layer beneath. Both are refused here, with the file and line.

With --compile-commands, the include folders of every compile of the build are read too:
an include folder in the source tree that holds a folder of sources (another library's,
as common/ once held mail/) would let "mail/..." through the compiler, so it is refused.

Usage: includelayers.py SOURCE_ROOT [--compile-commands JSON] [FILE...]
       (no files: every source below the root)
"""
import json
import os
import re
import shlex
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


def include_folders(command, directory):
    args = command.get("arguments") or shlex.split(command["command"])
    for i, arg in enumerate(args):
        for flag in ("-I", "-isystem", "-iquote"):
            if arg == flag and i + 1 < len(args):
                yield os.path.normpath(os.path.join(directory, args[i + 1]))
            elif arg.startswith(flag) and len(arg) > len(flag) and flag == "-I":
                yield os.path.normpath(os.path.join(directory, arg[len(flag):]))


def holds_sources(folder):
    for _, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        if any(name.endswith(SUFFIXES) for name in files):
            return True
    return False


def root_findings(root, compile_commands):
    with open(compile_commands, encoding="utf-8") as f:
        commands = json.load(f)
    build = os.path.dirname(os.path.abspath(compile_commands))
    tops = tuple(os.path.join(root, top) for top in SOURCE_FOLDERS)
    folders = set()
    for command in commands:
        for folder in include_folders(command, command.get("directory", build)):
            # Generated folders of the build (moc, uic) are no library's root.
            if folder == build or folder.startswith(build + os.sep):
                continue
            if any(folder == top or folder.startswith(top + os.sep) for top in tops):
                folders.add(folder)
    for folder in sorted(folders):
        for sub in sorted(os.listdir(folder)):
            path = os.path.join(folder, sub)
            if not sub.startswith(".") and os.path.isdir(path) and holds_sources(path):
                yield f'include folder {os.path.relpath(folder, root)}/ holds the folder {sub}/ of sources; ' \
                      f'"{sub}/..." would reach it past the layers: give each library a root of its own'


def main(argv):
    args = argv[1:]
    compile_commands = None
    if "--compile-commands" in args:
        at = args.index("--compile-commands")
        if at + 1 >= len(args):
            print(__doc__)
            return 2
        compile_commands = args[at + 1]
        del args[at:at + 2]
    if not args:
        print(__doc__)
        return 2
    root = os.path.abspath(args[0])
    files = [os.path.abspath(p) for p in args[1:]] or sorted(sources(root))
    found = [text for path in files for text in findings(root, path)]
    roots = list(root_findings(root, compile_commands)) if compile_commands else []
    for text in found + roots:
        print(text)
    print(f"{len(files)} files read, {len(found)} includes refused"
          + (f", {len(roots)} include folders refused" if compile_commands else ""))
    return 1 if found or roots else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
