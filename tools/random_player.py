#!/usr/bin/env python3
"""Plays levels as a random casual player would, and prints the difficulty curve that player meets.

    tools/random_player.py 1-30                   # the table, 8 attempts a level, 6 games at a time
    tools/random_player.py 4 --seeds 16 -v        # one level, 16 attempts, each attempt's story
    tools/random_player.py 1-30 --fixtures FILE   # also record where the attempts came to rest

The player swipes toward the finish, 20 to 70 degrees above the horizontal and 150 to 450 reference
pixels long, whenever the figure has rested on the ground for 1.5 s since its last swipe (or since the
play button), and plays 40 s an attempt. Every choice comes from the attempt's seed, and the game is
deterministic for its seed, so an attempt is the same every time it is played.

The player reacts to the game: an attempt is played through `vostrelanix --headless` up to its 40 s,
the trace shows when the figure next comes to rest after the last swipe, the next swipe is added at
that moment and the attempt is played again from the start (a run of the headless game takes a
fraction of a second), until the level is completed or the figure no longer rests before the 40 s.

An attempt is stuck when the figure gains no ground toward the finish (0.5 m) for 20 s.

Prints one JSON line per level ({"level", "attempts", "completed", "stuck", "median_seconds",
"swipes"}) and then the table as Markdown. With --fixtures, writes for every level the resting places
of its stuck attempts (and, for a level with none, of the attempts that rested longest without
gaining ground): the swipes that lead there and the moment it rests. `EscapeTest` plays forward
swipes from each of them.
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import statistics
import sys
import tempfile

import headless_game

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

PLAY_AT = 1.0          # game time of the play button press
PLAY_SECONDS = 40.0    # one attempt
REST = 1.5             # seconds the figure rests before the player swipes
ANGLES = (20.0, 70.0)  # degrees above the horizontal, toward the finish
LENGTHS = (150.0, 450.0)
SWIPE_SECONDS = (0.08, 0.2)
STUCK_SECONDS = 20.0
GAIN = 0.5             # metres toward the finish that count as progress
SNAPSHOT = 0.5         # the trace's snapshot period
FIXTURES_PER_LEVEL = 3


def scene_file(level, content):
    with open(os.path.join(content, "scenes", "index.json")) as f:
        return json.load(f)["scenes"][level]


def finish_position(level, content):
    with open(os.path.join(content, "scenes", scene_file(level, content))) as f:
        for obj in json.load(f)["objects"]:
            if obj.get("name") == "Finish":
                return obj["position"]
    raise SystemExit(f"level {level}: no object named Finish")


def swipe_line(swipe, direction):
    t, angle, length, seconds, start = swipe
    a = math.radians(angle if direction > 0 else 180.0 - angle)
    return {"t": round(t, 3), "do": "swipe", "from": start,
            "delta": [round(length * math.cos(a), 1), round(length * math.sin(a), 1)], "seconds": seconds}


def play(binary, level, seed, swipes, direction, end, work, content):
    """Runs the attempt's swipes; returns (completed_at or None, snapshots)."""
    base = os.path.join(work, f"l{level}s{seed}n{len(swipes)}")
    return headless_game.play(binary, level, script_lines(swipes, direction, end), base, seed, content)


def script_lines(swipes, direction, end):
    return ([{"t": PLAY_AT, "do": "press", "handler": "OnClickPlay"}] +
            [swipe_line(s, direction) for s in swipes] + [{"t": round(end, 3), "do": "quit"}])


def write_script(path, swipes, direction, end):
    with open(path, "w") as f:
        for line in script_lines(swipes, direction, end):
            f.write(json.dumps(line) + "\n")

def next_rest(snaps, after):
    """The first moment after `after` at which the figure has stood on the ground for REST seconds."""
    since = None
    for s in snaps:
        if s["t"] <= after + 0.2:
            continue
        if s["state"] == "playing" and s["grounded"]:
            if since is None:
                since = s["t"]
            if s["t"] - since >= REST - 1e-6 and s["t"] >= after + REST - 1e-6:
                return s["t"]
        else:
            since = None
    return None


def forward(snap, direction):
    return -direction * snap["pelvis"][0]


def stretches(snaps, direction, until):
    """The stretches without progress: (start, seconds) for each time the best forward gain stood still."""
    out, best, since = [], None, None
    for s in snaps:
        if s["t"] < PLAY_AT or s["t"] > until:
            continue
        f = forward(s, direction)
        if best is None or f >= best + GAIN:
            if since is not None:
                out.append((since, s["t"] - since))
            best, since = f, s["t"]
    if since is not None:
        out.append((since, until - since))
    return out


def attempt(binary, level, seed, work, content, keep=None):
    finish = finish_position(level, content)
    direction = 1 if finish[0] < 0 else -1   # a swipe to the right sends the figure toward -X
    rng = random.Random(level * 100003 + seed)
    end = PLAY_AT + PLAY_SECONDS
    swipes, last = [], PLAY_AT
    while True:
        completed, snaps = play(binary, level, seed, swipes, direction, end, work, content)
        rest = next_rest(snaps, last)
        if completed is not None and (rest is None or completed <= rest):
            break
        completed = None
        if rest is None or rest >= end:
            break
        swipes.append((rest, round(rng.uniform(*ANGLES), 1), round(rng.uniform(*LENGTHS)),
                       round(rng.uniform(*SWIPE_SECONDS), 3), [rng.randint(250, 830), rng.randint(500, 1100)]))
        last = rest
    until = completed if completed is not None else end
    if keep:
        os.makedirs(keep, exist_ok=True)
        write_script(os.path.join(keep, f"level{level}_seed{seed}.jsonl"), swipes, direction, end)
    still = stretches(snaps, direction, until)
    longest = max(still, key=lambda x: x[1]) if still else (PLAY_AT, 0.0)
    stuck = completed is None and longest[1] >= STUCK_SECONDS
    # Where the longest stretch without progress rested: the first rest after it began.
    rest_at = next((t for t, *_ in swipes if t >= longest[0]), None)
    last_pelvis = snaps[-1]["pelvis"] if snaps else None
    return {"level": level, "seed": seed, "completed": completed is not None,
            "seconds": round(completed - PLAY_AT, 1) if completed is not None else None,
            "swipes": len(swipes), "stuck": stuck, "still_seconds": round(longest[1], 1),
            "best": round(max((forward(s, direction) for s in snaps), default=0.0), 2),
            "rest_at": rest_at, "prefix": [list(s) for s in swipes if rest_at is not None and s[0] < rest_at],
            "pelvis": last_pelvis}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("levels", type=headless_game.levels_arg, help="a level number, a range 3-7 or a list 1,4,9")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "vostrelanix"))
    ap.add_argument("--content", default=CONTENT)
    ap.add_argument("--seeds", type=int, default=8, help="attempts per level (seeds 1..N)")
    ap.add_argument("--first-seed", type=int, default=1,
                    help="the first seed (seeds K..K+N-1): other players than the ones a level was tuned on")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--fixtures", help="write the resting places of stuck attempts to this JSON file")
    ap.add_argument("--keep", help="write each attempt's script to this folder (level<N>_seed<K>.jsonl)")
    ap.add_argument("-v", "--verbose", action="store_true", help="print every attempt")
    args = ap.parse_args()
    if not os.path.exists(args.game):
        raise SystemExit(f"no game binary at {args.game} (cmake --preset release && cmake --build --preset release)")
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    results = {}
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {(lv, s): pool.submit(attempt, args.game, lv, s, work, args.content, args.keep)
                for lv in args.levels for s in seeds}
        rows = []
        for lv in args.levels:
            runs = [jobs[(lv, s)].result() for s in seeds]
            results[lv] = runs
            if args.verbose:
                for r in runs:
                    print(json.dumps({k: r[k] for k in ("level", "seed", "completed", "seconds", "swipes", "stuck",
                                                        "still_seconds", "best", "pelvis")}), file=sys.stderr)
            done = [r for r in runs if r["completed"]]
            row = {"level": lv, "attempts": len(runs), "completed": len(done),
                   "stuck": sum(r["stuck"] for r in runs),
                   "median_seconds": round(statistics.median(r["seconds"] for r in done), 1) if done else None,
                   "swipes": round(statistics.mean(r["swipes"] for r in done), 1) if done else None}
            rows.append(row)
            print(json.dumps(row), flush=True)
    print()
    print("| level | completed | stuck | median seconds to finish | mean swipes to finish |")
    print("|---|---|---|---|---|")
    for r in rows:
        med = "" if r["median_seconds"] is None else r["median_seconds"]
        sw = "" if r["swipes"] is None else r["swipes"]
        print(f"| {r['level']} | {r['completed']} of {r['attempts']} | {r['stuck']} | {med} | {sw} |")
    total = sum(r["completed"] for r in rows)
    print(f"\n{total} of {sum(r['attempts'] for r in rows)} attempts completed")
    if args.fixtures:
        places = []
        for lv in args.levels:
            runs = [r for r in results[lv] if r["rest_at"] is not None and r["prefix"] is not None]
            runs.sort(key=lambda r: (not r["stuck"], -r["still_seconds"]))
            for r in runs[:FIXTURES_PER_LEVEL]:
                if r["still_seconds"] < 4.0:
                    continue
                places.append({"level": lv, "seed": r["seed"], "rest_at": r["rest_at"], "stuck": r["stuck"],
                               "swipes": [swipe_line(tuple(s), 1 if finish_position(lv, args.content)[0] < 0 else -1)
                                          for s in r["prefix"]]})
        with open(args.fixtures, "w") as f:
            json.dump({"places": places}, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
