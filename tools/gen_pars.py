#!/usr/bin/env python3
"""Writes every level's par of jumps into the content, from the recorded solutions.

    python3 tools/gen_pars.py [--game build/debug/vostrelanix]   write content/templates/level/Pars.json
    python3 tools/gen_pars.py --check                              only compare; exit 1 naming the levels

The par of level N is the number of jumps that its recorded solution (content/solutions/levelN.jsonl)
takes: the tool plays the solution through the headless game and reads the jumps from the trace's
"level_completed" event. (A swipe while the figure is in the air is no jump, so swipes are not
counted.) The levels are those of content/scenes/index.json (scene 0 is the boot scene). A level
without a solution gets 0, which the game reads as "no par" (and this tool warns).

Run it after recording solutions again; the solutions test fails while a par and the jumps of its
solution disagree. Only the standard library is used.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
PARS_FILE = os.path.join(CONTENT, "templates", "level", "Pars.json")


def level_count(content):
    with open(os.path.join(content, "scenes", "index.json")) as f:
        return len(json.load(f)["scenes"]) - 1


def solution_jumps(game, content, level):
    """Jumps of the level's solution when played, or None when it has none."""
    path = os.path.join(content, "solutions", "level%d.jsonl" % level)
    if not os.path.exists(path):
        return None
    with tempfile.TemporaryDirectory() as data:
        trace = os.path.join(data, "trace.jsonl")
        run = subprocess.run([game, "--headless", "--quiet", "--content", content, "--data-dir", data,
                              "--level", str(level), "--script", path, "--trace", trace],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("level %d: the solution's run failed: %s" % (level, (run.stderr or run.stdout)[-600:]))
        with open(trace) as f:
            for line in f:
                happening = json.loads(line)
                if happening.get("kind") == "event" and happening.get("name") == "level_completed":
                    return dict(happening["params"])["jumps"]
    sys.exit("level %d: the recorded solution does not complete the level" % level)


def pars(game, content):
    out = []
    for level in range(1, level_count(content) + 1):
        jumps = solution_jumps(game, content, level)
        if jumps is None:
            print("warning: level %d has no recorded solution; no par" % level, file=sys.stderr)
            jumps = 0
        out.append(jumps)
    return out


def template(values):
    return {"object": {"name": "Pars", "components": [{"type": "LevelPars", "m_pars": values}]}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 on a difference")
    parser.add_argument("--content", default=CONTENT, help="the content folder")
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "debug", "vostrelanix"),
                        help="the game to play the solutions with")
    args = parser.parse_args()
    if not os.path.exists(args.game):
        sys.exit("no game at %s; build it first (cmake --preset debug && cmake --build --preset debug)" % args.game)
    values = pars(args.game, args.content)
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
