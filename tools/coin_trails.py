#!/usr/bin/env python3
"""Lays a trail of coins along the flights of a level's recorded solution.

    tools/coin_trails.py 7              # level 7: add the trail to content/scenes/<its file>
    tools/coin_trails.py 1-30 --dry-run # print what would be added

The recorded solution (content/solutions/level<N>.jsonl) is played through the headless game; every
stretch of the trace's snapshots in which the figure is in the air (after a swipe, a trampoline's
throw or in an air stream) is a flight. Along each flight the coins follow the pelvis: at each
snapshot and half-way between two, on the curve through the neighbouring snapshots. A coin goes in
only where it stays clear of the course's blocks, at least `--spacing` metres from every other coin
and not past the finish. The trail coins are named "Trail<K>" and replace the level's earlier trail
coins, so that the tool can be run again after a solution changes; other coins stay.

A player who repeats the solution's jumps collects the trail: the coins teach a good path and pay for
it. Coins are triggers and do not push the figure, but a level's solution is measured again after its
coins change (`tools/solve_level.py N --check`).
"""

import argparse
import json
import math
import os
import sys
import tempfile

import headless_game

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
CLEARANCE = 0.6      # metres between a coin's middle and a block
MAX_PER_FLIGHT = 5


def scene_path(level):
    with open(os.path.join(CONTENT, "scenes", "index.json")) as f:
        return os.path.join(CONTENT, "scenes", json.load(f)["scenes"][level])


def blocks(objects):
    """Static boxes of the course as (x0, x1, y0, y1), from each object's collider (no rotation)."""
    out = []
    for o in objects:
        if "template" in o or o.get("rotation"):
            continue
        for c in o.get("components", []):
            if c["type"] == "BoxCollider" and not c.get("isTrigger"):
                w, h = c["size"][0], c["size"][1]
                x, y = o["position"][0], o["position"][1]
                out.append((x - w / 2, x + w / 2, y - h / 2, y + h / 2))
    return out


def clear(x, y, boxes):
    for x0, x1, y0, y1 in boxes:
        if x0 - CLEARANCE < x < x1 + CLEARANCE and y0 - CLEARANCE < y < y1 + CLEARANCE:
            return False
    return True


def snapshots(binary, level, solution):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.jsonl")
        headless_game.run(binary, level, solution, trace, os.path.join(work, "data"))
        if not os.path.exists(trace):
            raise SystemExit(f"level {level}: the game wrote no trace ({binary} --headless --level {level})")
        _, snaps = headless_game.read_trace(trace)
        return [s for s in snaps if s["state"] == "playing"]

def quadratic(p0, p1, p2, s):
    """The point at parameter s (0 at p1, 1 at p2) on the parabola through three evenly timed points."""
    return tuple(p1[k] + s * (p2[k] - p0[k]) / 2 + s * s * (p2[k] - 2 * p1[k] + p0[k]) / 2 for k in range(2))


def trail(snaps, boxes, finish, direction):
    points = []
    flight = []
    for s in snaps + [None]:
        if s is not None and not s["grounded"]:
            flight.append((s["pelvis"][0], s["pelvis"][1]))
            continue
        if len(flight) >= 2:
            along = []
            for i, p in enumerate(flight):
                along.append(p)
                if i + 1 < len(flight):
                    if i > 0:
                        along.append(quadratic(flight[i - 1], p, flight[i + 1], 0.5))
                    elif i + 2 < len(flight):
                        q = quadratic(p, flight[i + 1], flight[i + 2], -0.5)
                        along.append(q)
                    else:
                        along.append(((p[0] + flight[i + 1][0]) / 2, (p[1] + flight[i + 1][1]) / 2))
            points.append(along[:MAX_PER_FLIGHT + 2])
        flight = []
    out = []
    for along in points:
        for x, y in along:
            if -direction * x > -direction * finish[0] - 1.5:
                continue   # not past the finish gate
            if clear(x, y, boxes):
                out.append((round(x, 1), round(y, 1)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("levels", type=headless_game.levels_arg)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "vostrelanix"))
    ap.add_argument("--spacing", type=float, default=1.4, help="least distance between two coins, m")
    ap.add_argument("--dry-run", action="store_true")
    args = ap.parse_args()
    if not os.path.exists(args.game):
        raise SystemExit(f"no game binary at {args.game} (cmake --preset release && cmake --build --preset release)")
    for level in args.levels:
        path = scene_path(level)
        with open(path) as f:
            doc = json.load(f)
        objects = [o for o in doc["objects"] if not o.get("name", "").startswith("Trail")]
        finish = next(o["position"] for o in objects if o.get("name") == "Finish")
        direction = 1 if finish[0] < 0 else -1
        coins = [o["position"] for o in objects if "Coin.json" in o.get("template", "")]
        solution = os.path.join(CONTENT, "solutions", f"level{level}.jsonl")
        added = []
        for x, y in trail(snapshots(args.game, level, solution), blocks(objects), finish, direction):
            if all(math.dist((x, y), (c[0], c[1])) >= args.spacing for c in coins):
                coins.append([x, y, 0])
                added.append({"name": f"Trail{len(added) + 1}", "template": "templates/course/Coin.json",
                              "position": [x, y, 0]})
        print(json.dumps({"level": level, "trail": len(added), "coins": len(coins)}))
        if args.dry_run:
            continue
        at = next(i for i, o in enumerate(objects) if o.get("name") == "Finish")
        objects[at:at] = added
        with open(path, "w") as f:
            f.write('{"objects": [\n')
            f.write(",\n".join(" " + json.dumps(o) for o in objects))
            f.write("\n]}\n")
    sys.exit(0)


if __name__ == "__main__":
    main()
