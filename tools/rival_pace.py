#!/usr/bin/env python3
"""Measures the race on the rival levels: when the rival reaches the finish, against when a good and
a casual player do.

    tools/rival_pace.py                 # every level with a rival, seeds 1-8
    tools/rival_pace.py 18 24 --seeds 16 --jobs 4

For each level with a rival (a scene object built from templates/figures/Rival.json), the headless
game is played with the play button at 1 s and the player's figure left standing, once per seed (the
rival's push timer draws its waits from the seeded random source): the trace's "Rival race: the rival
reached the finish first" line gives the rival's time. The level's recorded solution, replayed, gives
a good player's time (it swipes as soon as the figure rests); a casual player takes 1.5 s more per
swipe, as docs/levels.md estimates. Times are seconds from the play button.

A race is a race when a good player beats the rival nearly always and a casual player loses now and
then: the rival's median lies between the two.

Prints one JSON line per level and a Markdown table at the end.
"""

import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
PLAY_AT = 1.0
PER_SWIPE = 1.5   # a casual player's extra seconds per swipe
LIMIT = 90.0      # seconds a run is played at most


def rival_levels():
    """Levels whose scene has a rival."""
    with open(os.path.join(CONTENT, "scenes", "index.json")) as f:
        scenes = json.load(f)["scenes"]
    out = []
    for level, scene in enumerate(scenes):
        if level == 0:
            continue
        with open(os.path.join(CONTENT, "scenes", scene)) as f:
            if any(o.get("template") == "templates/figures/Rival.json" for o in json.load(f)["objects"]):
                out.append(level)
    return out


def run(game, level, seed, script_lines):
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "script.jsonl")
        with open(script, "w") as f:
            f.write("\n".join(script_lines) + "\n")
        trace = os.path.join(work, "trace.jsonl")
        subprocess.run([game, "--headless", "--quiet", "--content", CONTENT, "--level", str(level), "--seed", str(seed),
                        "--data-dir", os.path.join(work, "data"), "--script", script, "--trace", trace],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lines = [json.loads(l) for l in open(trace) if l.strip()]
    return lines


def rival_time(game, level, seed):
    lines = run(game, level, seed, [json.dumps({"t": PLAY_AT, "do": "press", "handler": "OnClickPlay"}),
                                    json.dumps({"t": LIMIT, "do": "quit"})])
    for l in lines:
        if l["kind"] == "log" and l["text"] == "Rival race: the rival reached the finish first":
            return l["t"] - PLAY_AT
    return None


def solution_time(game, level):
    path = os.path.join(CONTENT, "solutions", f"level{level}.jsonl")
    steps = [json.loads(l) for l in open(path) if l.strip()]
    swipes = sum(1 for s in steps if s.get("do") == "swipe")
    play = next(s["t"] for s in steps if s.get("handler") == "OnClickPlay")
    lines = run(game, level, 1, [json.dumps(s) for s in steps])
    for l in lines:
        if l["kind"] == "event" and l["name"] == "level_completed":
            return l["t"] - play, swipes
    return None, swipes


def main():
    global CONTENT
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("levels", nargs="*", type=int, help="levels to measure (default: every level with a rival)")
    ap.add_argument("--seeds", type=int, default=8, help="runs per level, seeds 1..N (default 8)")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("VX_JOBS", "4")),
                    help="games at a time (default: VX_JOBS, else 4)")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "vostrelanix"))
    ap.add_argument("--content", default=CONTENT, help="the content folder (default: the game's own)")
    args = ap.parse_args()
    CONTENT = os.path.abspath(args.content)
    if not os.path.exists(args.game):
        raise SystemExit(f"no game binary at {args.game} (cmake --preset release && cmake --build --preset release)")
    levels = args.levels or rival_levels()
    rows = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rivals = {lv: [pool.submit(rival_time, args.game, lv, s) for s in range(1, args.seeds + 1)] for lv in levels}
        solved = {lv: pool.submit(solution_time, args.game, lv) for lv in levels}
        for lv in levels:
            times = [f.result() for f in rivals[lv]]
            good, swipes = solved[lv].result()
            casual = good + PER_SWIPE * swipes if good is not None else None
            arrived = sorted(t for t in times if t is not None)
            row = {"level": lv, "good": good, "casual": casual,
                   "rival_median": statistics.median(arrived) if arrived else None,
                   "rival_min": arrived[0] if arrived else None, "rival_max": arrived[-1] if arrived else None,
                   "rival_arrived": len(arrived), "runs": len(times),
                   "good_wins": sum(1 for t in times if t is None or (good is not None and good < t)),
                   "casual_wins": sum(1 for t in times if t is None or (casual is not None and casual < t))}
            print(json.dumps(row), flush=True)
            rows.append(row)

    def f(x):
        return "-" if x is None else f"{x:.1f}"
    print("\n| level | good player | casual player | rival (median, fastest-slowest) | good player wins | casual player wins |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['level']} | {f(r['good'])} | {f(r['casual'])} | {f(r['rival_median'])} ({f(r['rival_min'])}-{f(r['rival_max'])}) "
              f"| {r['good_wins']} / {r['runs']} | {r['casual_wins']} / {r['runs']} |")


if __name__ == "__main__":
    main()
