#!/usr/bin/env python3
"""Measures how the follow camera frames the figure: every level's recorded solution is played
headless on a few phone shapes, and the trace's `figure_view` (the figure's bounds in the picture,
0 to 1, origin bottom left) is read ten times a second.

For each level and shape it prints
  rest x   where the figure's middle stands across the picture while it rests (mean, min-max),
           0 the left edge; the course runs to the right,
  high     the figure's height as a share of the picture's height while it rests (mean, min),
  size     its longest side (upright or lying) as a share of the picture's height (min),
  floor    where the figure's lowest point (the course under it) stands up the picture while
           it rests (mean, min-max), 0 the bottom edge,
  stand    the upright figure's height as a share of the picture's height, before play once the
           camera has settled (the ragdoll crumples once play starts, so rests measure less),
  margin   the least room between the figure and any edge of the picture while the level is
           played (negative: cut off), with the time of that moment.

    tools/framing.py                      # every level, 9:16, 9:19.5 and 3:4
    tools/framing.py --levels 1 4 8 --shapes 1080x1920 1080x2400
    tools/framing.py --binary build/debug/vostrelanix --jobs 4

A rest is a snapshot in play where the figure is grounded and its pelvis moved less than 5 cm in
the last half second. The first 0.6 s after the play button are left out (the level intro's
camera blends onto the figure then).
"""

import argparse
import concurrent.futures
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SHAPES = {"1080x1920": "9:16", "1080x2340": "9:19.5", "1440x1920": "3:4", "1080x2400": "9:20"}


def levels_in_index(content):
    scenes = json.loads((content / "scenes" / "index.json").read_text())["scenes"]
    return list(range(1, len(scenes)))


def run(binary, content, level, shape, script=None):
    with tempfile.TemporaryDirectory(prefix="vx-framing-") as scratch:
        trace = pathlib.Path(scratch) / "trace.jsonl"
        if script is None:
            script = content / "solutions" / f"level{level}.jsonl"
        else:
            (pathlib.Path(scratch) / "script.jsonl").write_text(script)
            script = pathlib.Path(scratch) / "script.jsonl"
        command = [str(binary), "--headless", "--quiet", "--content", str(content), "--level", str(level),
                   "--data-dir", str(pathlib.Path(scratch) / "data"), "--trace", str(trace),
                   "--script", str(script), "--snapshot-every", "0.1", "--screen", shape]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"level {level} at {shape}: exit {done.returncode}\n{done.stderr}")
        lines = [json.loads(line) for line in trace.read_text().splitlines()]
    return [line for line in lines if line["kind"] == "snapshot"]


def standing(binary, content, level, shape):
    """The upright figure's height share once the intro is over and the camera has settled."""
    snapshots = run(binary, content, level, shape, '{"t": 7.0, "do": "quit"}\n')
    views = [s["figure_view"] for s in snapshots if s["state"] == "waiting" and s["figure_view"]]
    return views[-1][3] - views[-1][1] if views else None


def measure(snapshots, shape):
    width, height = (int(v) for v in shape.split("x"))
    aspect = width / height
    play = next((s["t"] for s in snapshots if s["state"] == "playing"), None)
    if play is None:
        return None
    played = [s for s in snapshots if s["state"] == "playing" and s["t"] >= play + 0.6 and s["figure_view"]]
    margin, when = 1.0, None
    for s in played:
        x0, y0, x1, y1 = s["figure_view"]
        m = min(x0, y0, 1 - x1, 1 - y1)
        if m < margin:
            margin, when = m, s["t"]
    rests = []
    for i, s in enumerate(played):
        if not s["grounded"]:
            continue
        earlier = [e for e in played[:i] if s["t"] - 0.5 - 1e-6 <= e["t"]]
        if not earlier or s["t"] - earlier[0]["t"] < 0.45:
            continue
        moved = max(sum((a - b) ** 2 for a, b in zip(e["pelvis"], s["pelvis"])) ** 0.5 for e in earlier)
        if moved < 0.05:
            rests.append(s)
    xs = [(s["figure_view"][0] + s["figure_view"][2]) / 2 for s in rests]
    highs = [s["figure_view"][3] - s["figure_view"][1] for s in rests]
    sizes = [max(s["figure_view"][3] - s["figure_view"][1], (s["figure_view"][2] - s["figure_view"][0]) * aspect)
             for s in rests]
    floors = [s["figure_view"][1] for s in rests]
    return {"rests": len(rests), "xs": xs, "highs": highs, "sizes": sizes, "floors": floors, "margin": margin,
            "when": when}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "vostrelanix"))
    parser.add_argument("--content", default=str(ROOT / "content"))
    parser.add_argument("--levels", type=int, nargs="*")
    parser.add_argument("--shapes", nargs="*", default=["1080x1920", "1080x2340", "1440x1920"])
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()
    content = pathlib.Path(args.content)
    levels = args.levels or levels_in_index(content)
    cases = [(level, shape) for level in levels for shape in args.shapes]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda c: measure(run(args.binary, content, *c), c[1]), cases))
        stands = list(pool.map(lambda c: standing(args.binary, content, *c), cases))

    print("| level | shape | rests | rest x (mean, min-max) | high (mean, min) | size (min) | floor (mean, min-max) "
          "| stand | margin in play (least, at s) |")
    print("|---:|---|---:|---|---|---:|---|---:|---|")
    everything = {}
    for (level, shape), r, stand in zip(cases, results, stands):
        name = SHAPES.get(shape, shape)
        if r is None:
            print(f"| {level} | {name} | - | never played | | | | | |")
            continue
        bucket = everything.setdefault(name, {"xs": [], "highs": [], "sizes": [], "floors": [], "stands": [],
                                              "margins": []})
        bucket["floors"] += r["floors"]
        if stand is not None:
            bucket["stands"].append(stand)
        bucket["xs"] += r["xs"]
        bucket["highs"] += r["highs"]
        bucket["sizes"] += r["sizes"]
        bucket["margins"].append(r["margin"])
        if r["xs"]:
            rest = f"{sum(r['xs']) / len(r['xs']):.2f}, {min(r['xs']):.2f}-{max(r['xs']):.2f}"
            high = f"{sum(r['highs']) / len(r['highs']):.3f}, {min(r['highs']):.3f}"
            size = f"{min(r['sizes']):.3f}"
            floor = f"{sum(r['floors']) / len(r['floors']):.2f}, {min(r['floors']):.2f}-{max(r['floors']):.2f}"
        else:
            rest = high = size = floor = "-"
        upright = "-" if stand is None else f"{stand:.3f}"
        print(f"| {level} | {name} | {r['rests']} | {rest} | {high} | {size} | {floor} | {upright} | "
              f"{r['margin']:.3f} at {r['when']:.1f} |")
    print()
    print("| shape | rest x (mean, min-max) | high (mean, min) | size (min) | floor (mean, min-max) | stand (min) "
          "| margin (least; levels under 0.02) |")
    print("|---|---|---|---:|---|---:|---|")
    for name, b in everything.items():
        if not b["xs"]:
            continue
        cut = sum(1 for m in b["margins"] if m < 0.02)
        print(f"| {name} | {sum(b['xs']) / len(b['xs']):.2f}, {min(b['xs']):.2f}-{max(b['xs']):.2f} | "
              f"{sum(b['highs']) / len(b['highs']):.3f}, {min(b['highs']):.3f} | {min(b['sizes']):.3f} | "
              f"{sum(b['floors']) / len(b['floors']):.2f}, {min(b['floors']):.2f}-{max(b['floors']):.2f} | "
              f"{min(b['stands']) if b['stands'] else float('nan'):.3f} | "
              f"{min(b['margins']):.3f}; {cut} of {len(b['margins'])} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
