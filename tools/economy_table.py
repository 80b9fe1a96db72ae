#!/usr/bin/env python3
"""Writes docs/economy.md: what the game pays, level by level, when played by its recorded solutions.

    python3 tools/economy_table.py [--game build/debug/vostrelanix] [--out docs/economy.md]

Every level is played in order through the headless game, by its recorded solution
(content/solutions/levelN.jsonl), over one fresh data folder, and its reward is taken with CLAIM
(no video) right after the solution's end. What each level paid is read from the run's trace:
the game's own "Level reward: ..." log line and the saved balance. Nothing is typed by hand: the
prices come from the shop's rule with the remote defaults, read from the game's remote data
source, and the skins' names from the level systems' catalogue.

The table lists per level: jumps against the par, stars, coins picked up, the level bonus, the
bonus for new stars, what CLAIM paid and the balance so far (with CLAIM, and if every level's
video is watched for x2). Below it, when each skin becomes affordable, buying them cheapest first
and spending nothing else, and the daily gift over a week. Only the standard library is used.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
REWARD = re.compile(r"Level reward: level (\d+), (\d+) jumps, par (\d+), (\d+) stars, (\d+) picked up \+ (\d+) level "
                    r"\+ (\d+) stars \+ (\d+) best \+ (\d+) other = (\d+) x(\d+) = (\d+) coins")


def read_json(path):
    with open(path) as f:
        return json.load(f)


def remote_default(name, source):
    """The default of a remote key as the game's code gives it (RemoteData.cpp)."""
    match = re.search(r'"%s"\s*,\s*(-?\d+)' % re.escape(name), source)
    if not match:
        sys.exit("cannot find the default of remote key %s in src/core/RemoteData.cpp" % name)
    return int(match.group(1))


def gift_table():
    source = open(os.path.join(ROOT, "src", "core", "Rewards.h")).read()
    match = re.search(r"c_gifts = \{([\d,\s]+)\}", source)
    return [int(x) for x in match.group(1).split(",")] if match else []


def skins():
    systems = read_json(os.path.join(CONTENT, "templates", "level", "Systems.json"))
    for child in systems["object"]["children"]:
        for component in child.get("components", []):
            if component.get("type") == "AssetContainer":
                return [entry["skinName"] for entry in component["buttonSkins"]]
    return []


def play(game, data, level, solution, trace):
    """Plays the level by its solution and claims with CLAIM; returns the trace's lines."""
    lines = [json.loads(l) for l in open(solution) if l.strip()]
    script = []
    end = 0.0
    for line in lines:
        if line.get("do") == "quit":
            end = line.get("t", end)
            continue
        script.append(line)
        end = max(end, line.get("t", 0))
    script.append({"t": end, "do": "press", "handler": "ButtonX1"})
    script.append({"t": end + 1.0, "do": "quit"})
    script_file = os.path.join(data, "economy-script.jsonl")
    with open(script_file, "w") as f:
        f.write("\n".join(json.dumps(l) for l in script) + "\n")
    run = subprocess.run([game, "--headless", "--quiet", "--data-dir", data, "--level", str(level),
                          "--script", script_file, "--trace", trace], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("level %d: the run failed (%d): %s" % (level, run.returncode, (run.stderr or run.stdout)[-600:]))
    return [json.loads(l) for l in open(trace) if l.strip()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "debug", "vostrelanix"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "economy.md"))
    args = parser.parse_args()
    if not os.path.exists(args.game):
        sys.exit("no game at %s; build it first (cmake --preset debug && cmake --build --preset debug)" % args.game)

    levels = len(read_json(os.path.join(CONTENT, "scenes", "index.json"))["scenes"]) - 1
    remote = open(os.path.join(ROOT, "src", "core", "RemoteData.cpp")).read()
    start, step = remote_default("price_skin_start", remote), remote_default("price_skin_step", remote)
    names = skins()
    prices = [(start + step * (n - 1), names[n] if n < len(names) else "skin %d" % n) for n in range(1, len(names))]

    rows = []
    with tempfile.TemporaryDirectory() as data:
        trace = os.path.join(data, "trace.jsonl")
        for level in range(1, levels + 1):
            solution = os.path.join(CONTENT, "solutions", "level%d.jsonl" % level)
            if not os.path.exists(solution):
                sys.exit("level %d has no recorded solution" % level)
            happenings = play(args.game, data, level, solution, trace)
            rewards = [REWARD.search(h["text"]) for h in happenings if h["kind"] == "log" and "Level reward" in h["text"]]
            rewards = [r for r in rewards if r]
            if len(rewards) != 1:
                sys.exit("level %d: the solution's run banked %d rewards, not one" % (level, len(rewards)))
            r = [int(x) for x in rewards[0].groups()]
            balance = [h["value"] for h in happenings if h["kind"] == "save" and h["key"] == "coins"]
            rows.append({"level": level, "jumps": r[1], "par": r[2], "stars": r[3], "coins": r[4], "level_bonus": r[5],
                         "star_bonus": r[6], "best": r[7], "other": r[8], "paid": r[11],
                         "balance": balance[-1] if balance else None})
            print("level %2d: %2d jumps (par %d), %d stars, paid %3d, balance %s" %
                  (level, r[1], r[2], r[3], r[11], rows[-1]["balance"]), file=sys.stderr)

    # A player who finishes every level far over par earns one star on each: the same coins and
    # level bonus, and the first star's bonus alone.
    star_coins = int(re.search(r"c_coinsPerNewStar = (\d+)", open(os.path.join(ROOT, "src", "core", "Rewards.h")).read()).group(1))
    cumulative, doubled, one_star = 0, 0, 0
    for row in rows:
        cumulative += row["paid"]
        doubled += 2 * row["paid"]
        one_star += row["coins"] + row["level_bonus"] + star_coins
        row["cumulative"], row["doubled"], row["one_star"] = cumulative, doubled, one_star
        if row["balance"] is not None and row["balance"] != cumulative:
            sys.exit("level %d: the saved balance %d is not the sum paid %d" % (row["level"], row["balance"], cumulative))

    def affordable(column, total):
        for row in rows:
            if row[column] >= total:
                return "level %d" % row["level"]
        return "not within the %d levels" % levels

    out = []
    out.append("# The economy, level by level")
    out.append("")
    out.append("Written by `tools/economy_table.py` from the content and the recorded solutions: every level is "
               "played in order by its solution through the headless game, over one fresh data folder, and its "
               "reward taken with CLAIM (no video). Each figure below is read from the run's trace (the game's "
               "\"Level reward\" log line and the saved balance). Run the tool again after the levels or the "
               "rewards change.")
    out.append("")
    out.append("A level pays the coins picked up on it, a level bonus, and a bonus for each star above the best "
               "earned on it before; the video on the card doubles all of it. Stars: 3 within the par of jumps "
               "(the jumps of the level's recorded solution), 2 a little over it, 1 otherwise.")
    out.append("")
    out.append("| level | jumps / par | stars | coins picked up | level bonus | new stars | other | CLAIM pays | balance | balance with every x2 | balance with one star each |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for row in rows:
        out.append("| %d | %d / %d | %d | %d | %d | %d | %d | %d | %d | %d | %d |" % (
            row["level"], row["jumps"], row["par"], row["stars"], row["coins"], row["level_bonus"], row["star_bonus"],
            row["other"], row["paid"], row["cumulative"], row["doubled"], row["one_star"]))
    total = rows[-1]["cumulative"] if rows else 0
    by6 = rows[5]["cumulative"] if len(rows) >= 6 else 0
    picked = sum(r["coins"] for r in rows)
    out.append("")
    out.append("In all: %d coins with CLAIM (%d of them picked up on the courses), %d after level 6; %d with every "
               "video watched. The last column is worked out from the same runs for a player who finishes every "
               "level far over its par (one star each) and picks up the same coins: %d after level 6, %d in all."
               % (total, picked, by6, 2 * total, rows[5]["one_star"] if len(rows) >= 6 else 0, rows[-1]["one_star"]))
    out.append("")
    out.append("## When each skin becomes affordable")
    out.append("")
    out.append("Prices by the shop's rule with the remote defaults (%d, then %d more per skin). \"Alone\": the balance "
               "first reaches the skin's price; \"in order\": buying the skins cheapest first, spending nothing else."
               % (start, step))
    out.append("")
    out.append("| skin | price | half the price | alone, with CLAIM | in order, with CLAIM | in order, with every x2 |")
    out.append("|---|---:|---:|---|---|---|")
    spent = 0
    for price, name in prices:
        spent += price
        out.append("| %s | %d | %d | %s | %s | %s |" % (name, price, (price + 1) // 2, affordable("cumulative", price),
                                                   affordable("cumulative", spent), affordable("doubled", spent)))
    out.append("")
    out.append("All %d paid skins cost %d together; the %d levels pay %d with CLAIM alone (%d%% of it)." % (
        len(prices), spent, levels, total, round(100 * total / spent) if spent else 0))
    gifts = gift_table()
    if gifts:
        out.append("")
        out.append("## The daily gift")
        out.append("")
        out.append("Offered on the main menu on the first start of each day (the trusted clock's day numbers), "
                   "claimed with a tap. It grows over a streak of days in a row; a missed day starts it again, and "
                   "from day %d on it stays at its top." % len(gifts))
        out.append("")
        out.append("| day of the streak | " + " | ".join(str(d + 1) for d in range(len(gifts))) + " | week |")
        out.append("|---|" + "---:|" * (len(gifts) + 1))
        out.append("| coins | " + " | ".join(str(g) for g in gifts) + " | %d |" % sum(gifts))
    with open(args.out, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %s: %d coins over %d levels, %d after level 6" % (os.path.relpath(args.out, ROOT), total, levels, by6))


if __name__ == "__main__":
    main()
