#!/usr/bin/env python3
"""Checks the include graph of src/: no circle of headers and no include against the layer order.

The layers, bottom up:
  engine, platform                               the engine and the outside services
  game, world, audio_fx, core, ui, services      the game's folders (may use each other)
  app                                            main(), the wiring of the real services

A file may include files of its own layer and of the layers below it: engine and platform (the
one base layer, which use each other) never include the game's folders or the app, and the game's
folders never include the app.
Only `#include "..."` lines are read (system and library headers use <...>); a name is taken
relative to src/, then to the including file's folder.

Usage: tools/check_includes.py [SRC_DIR]     (default: the src/ beside this folder)
Prints every problem found and exits with 1 if there is any, else prints a summary and exits 0.
"""

import os
import re
import sys

# Folder under src/ -> rank. A file may include files of ranks at or below its own.
LAYERS = {
    "engine": 0,
    "platform": 0,
    "game": 1,
    "world": 1,
    "audio_fx": 1,
    "core": 1,
    "ui": 1,
    "services": 1,
    "app": 2,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel_path):
    top = rel_path.split("/", 1)[0]
    return top if top in LAYERS else None


def read_includes(src, rel_path):
    """The src/-relative files that `rel_path` includes (those that exist under src/)."""
    out = []
    here = os.path.dirname(rel_path)
    with open(os.path.join(src, rel_path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            for candidate in (name, os.path.normpath(os.path.join(here, name))):
                if os.path.isfile(os.path.join(src, candidate)):
                    out.append((number, candidate.replace(os.sep, "/")))
                    break
    return out


def find_cycles(graph):
    """Every elementary circle found by a depth-first walk, each reported once (by its node set)."""
    cycles = []
    seen_sets = set()
    state = {}  # node -> 1 on the stack, 2 done
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                key = frozenset(cycle)
                if key not in seen_sets:
                    seen_sets.add(key)
                    cycles.append(cycle)
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in state:
            visit(node)
    return cycles


def check(src):
    files = []
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".hpp", ".cpp", ".cc")) or "." not in name:
                rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
                files.append(rel)
    files.sort()

    problems = []
    graph = {}
    edges = 0
    for rel in files:
        includes = read_includes(src, rel)
        graph[rel] = {target for _, target in includes}
        edges += len(includes)
        src_layer = layer_of(rel)
        if src_layer is None:
            problems.append(f"{rel}: in no known layer (add its folder to LAYERS in this script)")
            continue
        for number, target in includes:
            dst_layer = layer_of(target)
            if dst_layer is None or dst_layer == src_layer:
                continue
            if LAYERS[dst_layer] > LAYERS[src_layer]:
                problems.append(f"{rel}:{number}: includes {target} ({src_layer} may not include {dst_layer})")

    for cycle in find_cycles(graph):
        problems.append("include circle: " + " -> ".join(cycle))

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include problem(s) in {src}")
        return 1
    print(f"includes fine: {len(files)} files, {edges} includes, no circle, no upward include")
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    return check(os.path.normpath(src))


if __name__ == "__main__":
    sys.exit(main())
