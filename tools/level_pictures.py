#!/usr/bin/env python3
"""Takes the pictures of docs/levels/: each level's recorded solution is played in the game's
window at each size, and two pictures are written per level and size:
  levelNN_<shape>_rest.png     just before the second swipe (the first on levels 4 and 19, whose
                               trampolines come first; or the one --swipe names), the figure at
                               rest where the jump before left it, the course ahead in view,
  levelNN_<shape>_flight.png   half a second into that swipe's jump.

    tools/level_pictures.py                            # levels 1 4 8 13 19 26 at 540x960 and 540x1170
    tools/level_pictures.py --levels 4 --sizes 720x960 --out /tmp/pictures

Needs a display (DISPLAY, e.g. a virtual one: Xvfb :5 -screen 0 1200x1400x24) and a built game
(build/release/vostrelanix by default). The window runs in real time, so a jump can land a little
differently from the headless run; a run whose level does not reach the second swipe's moment
still writes what it could. A run whose second swipe finds the figure in the air (the real-time
window landed the first jump differently) is played again, up to --tries times.
"""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SHAPES = {"540x960": "916", "540x1170": "9195", "720x960": "34", "540x1200": "920"}
# The swipe each level is pictured around when --swipe is not given: the one whose rest and
# flight show the level's own pieces (level 4's and 19's trampolines are met on the first jump).
SWIPE_OF_LEVEL = {4: 1, 19: 1}


def script_for(solution, rest, flight, end):
    lines = [json.loads(text) for text in solution.read_text().splitlines() if text.strip()]
    lines = [line for line in lines if line.get("do") != "quit"]
    lines.append({"t": rest[0], "do": "screenshot", "file": str(rest[1])})
    lines.append({"t": flight[0], "do": "screenshot", "file": str(flight[1])})
    lines.append({"t": end, "do": "quit"})
    lines.sort(key=lambda line: line.get("t", 0))
    return "".join(json.dumps(line) + "\n" for line in lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "vostrelanix"))
    parser.add_argument("--levels", type=int, nargs="*", default=[1, 4, 8, 13, 19, 26])
    parser.add_argument("--sizes", nargs="*", default=["540x960", "540x1170"])
    parser.add_argument("--out", default=str(ROOT / "docs" / "levels"))
    parser.add_argument("--tries", type=int, default=4)
    parser.add_argument("--swipe", type=int, default=None,
                        help="the swipe to picture around (default the second; the first on levels 4 and 19)")
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for level in args.levels:
        solution = ROOT / "content" / "solutions" / f"level{level}.jsonl"
        swipes = [json.loads(t)["t"] for t in solution.read_text().splitlines() if '"swipe"' in t]
        swipe = args.swipe if args.swipe is not None else SWIPE_OF_LEVEL.get(level, 2)
        if len(swipes) < swipe:
            print(f"level {level}: fewer than {swipe} swipes in its solution", file=sys.stderr)
            continue
        at = swipes[swipe - 1]
        for size in args.sizes:
            shape = SHAPES.get(size, size)
            rest = out / f"level{level:02d}_{shape}_rest.png"
            flight = out / f"level{level:02d}_{shape}_flight.png"
            for attempt in range(1, args.tries + 1):
                with tempfile.TemporaryDirectory(prefix="vx-pictures-") as scratch:
                    script = pathlib.Path(scratch) / "script.jsonl"
                    trace = pathlib.Path(scratch) / "trace.jsonl"
                    script.write_text(script_for(solution, (at - 0.05, rest), (at + 0.5, flight), at + 0.6))
                    done = subprocess.run([args.binary, "--level", str(level), "--quiet", "--screen", size,
                                           "--data-dir", str(pathlib.Path(scratch) / "data"),
                                           "--script", str(script), "--trace", str(trace)],
                                          capture_output=True, text=True, timeout=120)
                    jumps = [json.loads(t) for t in trace.read_text().splitlines()
                             if '"kind":"sound"' in t and '"name":"Jump"' in t]
                launched = any(line["t"] >= at - 0.01 for line in jumps)
                if launched or done.returncode != 0:
                    break
            print(f"level {level} at {size}: exit {done.returncode}, attempt {attempt}, "
                  f"{'launched' if launched else 'the second swipe found the figure in the air'}; "
                  f"{rest.name}, {flight.name}")
            if done.returncode != 0:
                print(done.stderr, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
