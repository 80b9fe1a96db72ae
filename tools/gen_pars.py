#!/usr/bin/env python3
"""Writes every level's par of jumps into the content, from the recorded solutions.

    python3 tools/gen_pars.py            write content/templates/level/Pars.json
    python3 tools/gen_pars.py --check    only compare; exit 1 and name the levels that differ

The par of level N is the number of swipes in content/solutions/levelN.jsonl: what the recorded
solution needs. The levels are those of content/scenes/index.json (scene 0 is the boot scene). A
level without a solution gets 0, which the game reads as "no par" (and this tool warns).

Run it after recording solutions again; the game's tests fail while a par and its solution
disagree (ParsTest). Only the standard library is used.
"""

import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
PARS_FILE = os.path.join(CONTENT, "templates", "level", "Pars.json")


def level_count(content):
    with open(os.path.join(content, "scenes", "index.json")) as f:
        return len(json.load(f)["scenes"]) - 1


def solution_swipes(content, level):
    """Swipe lines of the level's solution, or None when it has none."""
    path = os.path.join(content, "solutions", "level%d.jsonl" % level)
    if not os.path.exists(path):
        return None
    swipes = 0
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                if json.loads(line).get("do") == "swipe":
                    swipes += 1
            except json.JSONDecodeError as error:
                sys.exit("%s:%d: not a JSON line (%s)" % (path, number, error))
    return swipes


def pars(content):
    out = []
    for level in range(1, level_count(content) + 1):
        swipes = solution_swipes(content, level)
        if swipes is None:
            print("warning: level %d has no recorded solution; no par" % level, file=sys.stderr)
            swipes = 0
        out.append(swipes)
    return out


def template(values):
    return {"object": {"name": "Pars", "components": [{"type": "LevelPars", "m_pars": values}]}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 on a difference")
    parser.add_argument("--content", default=CONTENT, help="the content folder")
    args = parser.parse_args()
    values = pars(args.content)
    target = os.path.join(args.content, "templates", "level", "Pars.json")
    if args.check:
        try:
            with open(target) as f:
                stored = json.load(f)["object"]["components"][0]["m_pars"]
        except (OSError, KeyError, IndexError, json.JSONDecodeError) as error:
            sys.exit("cannot read %s: %s" % (target, error))
        wrong = [n + 1 for n in range(max(len(values), len(stored)))
                 if (values[n] if n < len(values) else None) != (stored[n] if n < len(stored) else None)]
        if wrong:
            sys.exit("pars that differ from their solutions: levels %s; run tools/gen_pars.py"
                     % ", ".join(map(str, wrong)))
        print("all %d pars match their solutions" % len(values))
        return
    with open(target, "w") as f:
        f.write(json.dumps(template(values), indent=1) + "\n")
    print("pars of %d levels: %s" % (len(values), " ".join(map(str, values))))


if __name__ == "__main__":
    main()
