#!/usr/bin/env python3
"""Checks the shape of the source tree against its layers.

- Every #include "..." of our own files goes down the layers (or stays in
  its folder): the rules know nothing of the rest, the windows nothing of
  the program's start-up, and so on (LAYERS below).
- No two classes include each other, directly or round a longer loop. A
  class is a header with its source file; an include in either counts.
- No folder holds more than MAX_FILES source files.

Usage: check_layers.py <source tree>. Prints each fault and exits with 1 if
there is one.
"""

import re
import sys
from pathlib import Path

MAX_FILES = 30

# Each folder and the folders its files may include from, besides itself.
LAYERS = {
    "game/rules": [],
    "game/strategy": ["game/rules"],
    "game/history": ["game/rules", "game/strategy"],
    "store": ["game/rules", "game/strategy", "game/history"],
    "sound": ["store"],
    "assets": [],
    "assets/generator": ["assets"],
    "ui/look": ["game/rules", "assets"],
    "ui/widgets": ["ui/look", "game/rules", "sound"],
    "ui/windows": ["ui/widgets", "ui/look", "game/rules", "game/strategy", "game/history", "store", "sound",
                   "assets"],
    "app": ["ui/windows", "ui/widgets", "ui/look", "game/rules", "game/strategy", "game/history", "store",
            "sound", "assets"],
    "tools/strategy": ["game/rules", "game/strategy", "game/history"],
}
# Made at build time, not in the tree.
GENERATED = {"KwintopVersion.h"}
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main(root: Path) -> int:
    faults = []
    files = {}  # folder -> source files directly in it
    for folder in LAYERS:
        path = root / folder
        if not path.is_dir():
            faults.append(f"{folder}: no such folder")
            continue
        files[folder] = sorted(p for p in path.iterdir() if p.suffix in SOURCE_SUFFIXES)
        if len(files[folder]) > MAX_FILES:
            faults.append(f"{folder}: {len(files[folder])} source files, more than {MAX_FILES}")

    headers = {}  # header name -> folder
    for folder, paths in files.items():
        for p in paths:
            if p.suffix == ".h":
                if p.name in headers:
                    faults.append(f"{p.name}: in {headers[p.name]} and in {folder}")
                headers[p.name] = folder

    uses = {}  # class (folder/stem) -> classes it includes
    for folder, paths in files.items():
        for p in paths:
            node = f"{folder}/{p.stem}"
            uses.setdefault(node, set())
            for name in INCLUDE.findall(p.read_text(encoding="utf-8")):
                name = Path(name).name
                if name in GENERATED:
                    continue
                if name not in headers:
                    faults.append(f"{p.relative_to(root)}: includes {name}, which is none of ours")
                    continue
                target = headers[name]
                if target != folder and target not in LAYERS[folder]:
                    faults.append(f"{p.relative_to(root)}: includes {target}/{name}, against the layers")
                other = f"{target}/{Path(name).stem}"
                if other != node:
                    uses[node].add(other)

    for loop in loops(uses):
        faults.append("include loop among: " + ", ".join(loop))

    for fault in faults:
        print(fault)
    if not faults:
        count = sum(len(v) for v in files.values())
        print(f"{len(files)} folders, {count} source files: no include loop, every include down the layers")
    return 1 if faults else 0


def loops(graph):
    """The strongly connected parts of more than one class (Tarjan), each as
    a list of its classes."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(Path(sys.argv[1])))
