#!/usr/bin/env python3
"""Finds a way through a level by playing it in the headless game, and says how forgiving it is.

    tools/solve_level.py 7                    # search level 7, write content/solutions/level7.jsonl
    tools/solve_level.py 7 --check            # only measure the recorded solution's forgiveness
    tools/solve_level.py 1-30 --jobs 12       # every level, 12 games at a time
    VX_JOBS=4 tools/solve_level.py 1-30       # the same, 4 games at a time (the scripts' setting)

The search plays swipe sequences through `vostrelanix --headless` (the same game, deterministic for
the seed): after the play button, it waits until the figure rests on the ground, tries a fan of swipe
directions (and a few later moments, for moving platforms), keeps the few sequences that brought the
figure closest to the finish, and goes on from them until one completes the level. Of the swipe
sequences that complete it in the fewest swipes, the quickest few (--candidates, 4 by default) are
measured and the most forgiving wins; it is written as a headless script. With --best N the search goes
one depth (one swipe) further than the first that completes, and the most forgiving of N completing
sequences from both depths wins (half of them from each, the quickest first): fewer swipes, then the
quicker finish, win a tie.

Forgiveness is the share of small variations of the solution that still complete the level: each
swipe turned a few degrees either way, each swipe a tenth of a second early or late, and seeded random
mixes of both over every swipe at once. A level whose forgiveness is 0 depends on one exact swipe.

Prints one JSON line per level: {"level", "swipes", "seconds", "forgiveness", "variations", "runs",
"pieces"}; "pieces" counts the course pieces the solution met before the finish (the trace's "piece"
lines: "trampoline" bounced, "platform" ridden, "rotor" (a turning platform) ridden, "stream" crossed).
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import sys
import tempfile

import headless_game

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

PLAY_AT = 1.0         # game time of the play button press
SWIPE_FROM = [300, 700]
SWIPE_LENGTH = 320    # reference pixels; the push does not depend on it
SWIPE_SECONDS = 0.12
SETTLE = 4.0          # seconds a try is played on after its last swipe
MAX_SWIPES = 12
ANGLES = [15, 25, 35, 45, 55, 65, 75, 85]          # degrees above the horizontal, toward the finish
WAITS = [0.0, 0.5, 1.0, 2.0]                       # extra waits after the figure is ready
BEAM = 3
CANDIDATES = 4        # completing sequences whose forgiveness is compared
TURN = 4.0            # degrees a swipe is turned in the forgiveness variations
SHIFT = 0.1           # seconds a swipe is moved


def scene_file(level):
    with open(os.path.join(CONTENT, "scenes", "index.json")) as f:
        return json.load(f)["scenes"][level]


def finish_position(level):
    with open(os.path.join(CONTENT, "scenes", scene_file(level))) as f:
        for obj in json.load(f)["objects"]:
            if obj.get("name") == "Finish":
                return obj["position"]
    raise SystemExit(f"level {level}: no object named Finish")


def swipe_line(t, angle):
    a = math.radians(angle)
    return {"t": round(t, 3), "do": "swipe", "from": SWIPE_FROM,
            "delta": [round(SWIPE_LENGTH * math.cos(a), 1), round(SWIPE_LENGTH * math.sin(a), 1)],
            "seconds": SWIPE_SECONDS}


def script_lines(swipes, end):
    lines = [{"t": PLAY_AT, "do": "press", "handler": "OnClickPlay"}]
    lines += [swipe_line(t, a) for t, a in swipes]
    lines.append({"t": round(end, 3), "do": "quit"})
    return lines


class Game:
    def __init__(self, binary, seed, workdir, no_falls=False):
        self.binary, self.seed, self.workdir = binary, seed, workdir
        self.no_falls = no_falls   # a run the safety net had to catch does not count as completing
        self.runs = 0
        self.counter = 0

    def play(self, level, lines, pieces=None):
        """Runs a script; returns (completed_at or None, snapshots). Adds the course pieces the
        figure met (the trace's "piece" lines) to the `pieces` dict, kind -> count, if given."""
        self.counter += 1
        base = os.path.join(self.workdir, f"run{os.getpid()}_{self.counter}_{random.random():.9f}")
        falls = [] if self.no_falls else None
        completed, snaps = headless_game.play(self.binary, level, lines, base, seed=self.seed, pieces=pieces,
                                              falls=falls)
        if falls:
            return None, []   # neither a solution nor a place to search on from
        return completed, snaps

def ready_time(snaps, after):
    """First snapshot time after `after` at which the figure stands still on the ground."""
    prev = None
    for s in snaps:
        if s["t"] < after:
            prev = s
            continue
        if prev is not None and s["grounded"] and s["state"] == "playing":
            moved = math.dist(s["pelvis"], prev["pelvis"])
            if moved < 0.25:
                return s["t"]
        prev = s
    return None


def progress(snaps, finish):
    """Higher is closer to the finish: the figure's remaining distance, at the end of the try."""
    if not snaps:
        return -1e9
    p = snaps[-1]["pelvis"]
    return -abs(p[0] - finish[0]) - 0.5 * max(0.0, finish[1] - p[1])


def meets(level, game, swipes, completed, require):
    """True if the completing `swipes` meet every course piece kind in `require` before the finish."""
    if not require:
        return True
    pieces = {}
    game.play(level, script_lines(swipes, math.ceil(completed + 3.0)), pieces)
    return all(kind in pieces for kind in require)


def most_forgiving(level, game, pool, log, found, count):
    """Of the completing sequences `found` (lists of (completed, swipes), one list a search depth,
    each quickest first), measures up to `count`: half of them (rounded up) from the first depth,
    the rest from the next, either side making up for what the other lacks. The most forgiving
    wins; on a tie the one with fewer swipes, then the one that finishes first."""
    first, later = found[0], [d for depth in found[1:] for d in depth]
    take_first = min(len(first), max(count - len(later), (count + 1) // 2))
    picked = first[:take_first] + later[:count - take_first]
    scored = []
    for completed, c in picked:
        share, _ = forgiveness(level, c, math.ceil(completed + 3.0), game, pool, game.seed)
        log(f"level {level}: candidate of {len(c)} swipes, finished at {completed:.2f} s, "
            f"forgiveness {share:.2f}")
        scored.append((-share, len(c), completed, c))
    scored.sort(key=lambda x: x[:3])
    return scored[0][3], scored[0][2]


def solve(level, game, pool, log, candidates=CANDIDATES, require=(), best_of=0):
    finish = finish_position(level)
    direction = 1 if finish[0] < 0 else -1   # a swipe to the right sends the figure toward -X
    beam = [([], PLAY_AT + 1.0)]             # (swipes, ready time): a moment to read the hint
    best = None
    found = []                               # with best_of: completing sequences, a list a depth
    for depth in range(MAX_SWIPES):
        tries = []
        for swipes, ready in beam:
            for wait in WAITS:
                for angle in ANGLES:
                    a = angle if direction > 0 else 180 - angle
                    t = ready + wait
                    cand = swipes + [(t, a)]
                    tries.append(cand)
        results = list(pool.map(lambda c: (c, game.play(level, script_lines(c, c[-1][0] + SETTLE))), tries))
        game.runs += len(tries)
        done = [(r[0], c) for c, r in results if r[0] is not None]
        done = [d for d in done if meets(level, game, d[1], d[0], require)]
        if best_of and (done or found):
            # Look one depth further too: a longer way may survive more small variations.
            found.append(sorted(done, key=lambda x: x[0]))
            if len(found) == 2:
                break
        elif done:
            # Of the quickest few, the most forgiving wins: a player can repeat it.
            done.sort(key=lambda x: x[0])
            scored = []
            for completed, c in done[:candidates]:
                end = math.ceil(completed + 3.0)
                share, _ = forgiveness(level, c, end, game, pool, game.seed)
                scored.append((-share, completed, c))
            scored.sort(key=lambda x: (x[0], x[1]))
            best = (scored[0][2], scored[0][1])
            break
        scored = []
        for c, (_, snaps) in results:
            nxt = ready_time(snaps, c[-1][0] + 0.6)
            if nxt is None:
                continue
            scored.append((progress(snaps, finish), c, nxt, snaps[-1]["pelvis"]))
        scored.sort(key=lambda x: -x[0])
        beam, seen = [], []
        for score, c, nxt, _ in scored:
            if any(abs(score - s) < 0.3 for s in seen):
                continue   # a different way to the same place
            seen.append(score)
            beam.append((c, nxt))
            if len(beam) == BEAM:
                break
        log(f"level {level}: {depth + 1} swipes, best distance left {-scored[0][0]:.1f} m, the figure at "
            f"{[round(v, 1) for v in scored[0][3]]}" if scored else
            f"level {level}: no try left the figure ready")
        if not beam:
            break
    if found:
        best = most_forgiving(level, game, pool, log, found, best_of)
    return best


def variations(swipes, seed):
    out = []
    for i in range(len(swipes)):
        for dt, da in [(0, TURN), (0, -TURN), (SHIFT, 0), (-SHIFT, 0)]:
            v = list(swipes)
            t, a = v[i]
            v[i] = (t + dt, a + da)
            out.append(v)
    rng = random.Random(seed)
    for _ in range(max(8, 2 * len(swipes))):
        out.append([(t + rng.uniform(-SHIFT, SHIFT), a + rng.uniform(-TURN, TURN)) for t, a in swipes])
    return out


def forgiveness(level, swipes, end, game, pool, seed):
    vs = variations(swipes, seed)
    results = list(pool.map(lambda v: game.play(level, script_lines(v, end))[0] is not None, vs))
    game.runs += len(vs)
    return sum(results) / len(results), len(vs)


def read_solution(level):
    path = os.path.join(CONTENT, "solutions", f"level{level}.jsonl")
    swipes, end = [], None
    with open(path) as f:
        for text in f:
            if not text.strip():
                continue
            line = json.loads(text)
            if line["do"] == "swipe":
                dx, dy = line["delta"]
                swipes.append((line["t"], math.degrees(math.atan2(dy, dx))))
            if line["do"] == "quit":
                end = line["t"]
    return swipes, end


class HelpFormatter(argparse.ArgumentDefaultsHelpFormatter, argparse.RawDescriptionHelpFormatter):
    """--help shows each option's default, and the examples as they are written."""


def positive_int(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"must be 1 or more, not {value}")
    return value


def default_jobs():
    jobs = os.environ.get("VX_JOBS", "")
    if not jobs:
        return os.cpu_count() or 1
    try:
        return positive_int(jobs)
    except (ValueError, argparse.ArgumentTypeError):
        raise SystemExit(f"error: VX_JOBS must be a whole number of 1 or more, not '{jobs}'")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 epilog="examples:\n" + __doc__.split("\n\n")[1],
                                 formatter_class=HelpFormatter)
    ap.add_argument("levels", type=headless_game.levels_arg, help="a level number, a range 3-7 or a list 1,4,9")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "vostrelanix"),
                    help="the game binary to play")
    ap.add_argument("--seed", type=int, default=1, help="seed of the headless runs")
    ap.add_argument("--jobs", type=positive_int, default=default_jobs(),
                    help="games played at a time (the VX_JOBS setting, else every core)")
    ap.add_argument("--check", action="store_true", help="keep the recorded solution, only measure it")
    ap.add_argument("--candidates", type=int, default=CANDIDATES,
                    help="how many of the quickest completing sequences are measured; the most forgiving wins")
    ap.add_argument("--best", type=positive_int, default=None, metavar="N",
                    help="search one depth past the first that completes the level and keep the most "
                         "forgiving of N completing sequences from both depths (fewer swipes, then the "
                         "quicker, on a tie); without it the search stops at the first depth that completes")
    ap.add_argument("--require", default="", help="course pieces a solution must meet, comma separated "
                    "(trampoline, platform, rotor, stream): for the level that brings the piece in")
    ap.add_argument("--no-falls", action="store_true",
                    help="a run in which the safety net puts the figure back does not count as completing: "
                         "a solution without a fall, and a forgiveness that counts falls as misses")
    ap.add_argument("--quiet", action="store_true", help="print only the result lines")
    args = ap.parse_args()
    if not os.path.exists(args.game):
        raise SystemExit(f"no game binary at {args.game} (cmake --preset release && cmake --build --preset release)")
    log = (lambda m: None) if args.quiet else (lambda m: print(m, file=sys.stderr, flush=True))
    failed = False
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for level in args.levels:
            game = Game(args.game, args.seed, work, args.no_falls)
            pieces = {}
            if args.check:
                swipes, end = read_solution(level)
                completed, _ = game.play(level, script_lines(swipes, end), pieces)
                if completed is None:
                    print(json.dumps({"level": level, "error": "the recorded solution does not complete"}))
                    failed = True
                    continue
            else:
                found = solve(level, game, pool, log, args.candidates,
                              [k for k in args.require.split(",") if k], args.best)
                if not found:
                    print(json.dumps({"level": level, "error": "no solution found"}), flush=True)
                    failed = True
                    continue
                swipes, completed = found
                end = math.ceil(completed + 3.0)
                game.play(level, script_lines(swipes, end), pieces)
                with open(os.path.join(CONTENT, "solutions", f"level{level}.jsonl"), "w") as f:
                    for line in script_lines(swipes, end):
                        f.write(json.dumps(line) + "\n")
            share, count = forgiveness(level, swipes, end, game, pool, args.seed)
            print(json.dumps({"level": level, "swipes": len(swipes), "seconds": round(completed - PLAY_AT, 1),
                              "forgiveness": round(share, 2), "variations": count, "runs": game.runs,
                              "pieces": dict(sorted(pieces.items()))}), flush=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
