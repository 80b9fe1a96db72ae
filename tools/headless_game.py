"""Playing a level through `vostrelanix --headless` and reading what its trace says, for the level
tools (solve_level.py, random_player.py, coin_trails.py).

    completed, snaps = headless_game.play(binary, level, lines, base, seed=3)

`play` writes the script lines to BASE.jsonl, runs the game with its trace in BASE.trace and its
data folder in BASE.data, reads the trace and removes all three. `completed` is the game time of
the first "level_completed" event (None if the level was not completed) and `snaps` the trace's
"snapshot" lines in order.
"""

import json
import os
import subprocess


def levels_arg(text):
    """Level numbers from a command line: "7", a range "3-7" or a list "1,4,9" (or "1-3,9")."""
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out += list(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def run(binary, level, script, trace, data_dir, seed=None, content=None):
    """Plays `script` on `level` headless, writing the trace to `trace`; the game's own output is
    dropped. `seed` and `content` are passed on when given (the game's defaults otherwise)."""
    cmd = [binary, "--headless", "--quiet", "--level", str(level)]
    if seed is not None:
        cmd += ["--seed", str(seed)]
    if content is not None:
        cmd += ["--content", content]
    cmd += ["--data-dir", data_dir, "--script", script, "--trace", trace]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=600)


def read_trace(trace, pieces=None, falls=None):
    """(completed_at or None, snapshots) of a trace file; a missing file reads as neither. Adds the
    course pieces the figure met before the finish (the "piece" lines) to `pieces`, kind -> count,
    if given, and the moments the safety net put the figure back before the finish to the list
    `falls`, if given."""
    completed, snaps = None, []
    try:
        with open(trace) as f:
            for text in f:
                e = json.loads(text)
                if e["kind"] == "snapshot":
                    snaps.append(e)
                elif e["kind"] == "event" and e["name"] == "level_completed" and completed is None:
                    completed = e["t"]
                elif e["kind"] == "piece" and pieces is not None and completed is None:
                    pieces[e["piece"]] = pieces.get(e["piece"], 0) + 1
                elif (e["kind"] == "log" and falls is not None and completed is None
                      and "is put back at" in e.get("text", "")):
                    falls.append(e["t"])
    except FileNotFoundError:
        pass
    return completed, snaps


def play(binary, level, lines, base, seed=None, content=None, pieces=None, falls=None):
    """Plays the script `lines` (dicts, one a line) and returns (completed_at or None, snapshots);
    the files it uses start with the path `base` and are gone afterwards."""
    script, trace, data = base + ".jsonl", base + ".trace", base + ".data"
    with open(script, "w") as f:
        for line in lines:
            f.write(json.dumps(line) + "\n")
    run(binary, level, script, trace, data, seed, content)
    result = read_trace(trace, pieces, falls)
    subprocess.run(["rm", "-rf", script, trace, data], check=False)
    return result
