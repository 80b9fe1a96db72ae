#!/usr/bin/env bash
# Measures the game in its window and prints a short report:
#
#   start-up     time from process start to the first presented frame, over --runs fresh
#                launches: as the game logs it ("First frame presented after N ms", counted from
#                the kernel's start time of the process) and as seen from outside (from just
#                before the game is started to the moment that line reaches this script)
#   memory       peak memory (maximum resident set size, from GNU time -v) of one run through
#                levels 1 and 2, played by their recorded solutions (content/solutions/) with
#                "next level" pressed on level 1's completion menu, and of a run of level 3
#   CPU          CPU time (user + system, from GNU time -v) per frame of that same windowed run:
#                the run's CPU seconds over the frames it counted (the last trace line's "frame")
#   draw calls   draw calls per frame (min / avg / max) on each level, from the line the renderer
#                logs when a scene goes: "Draw calls per frame in scene 'Level1': ..."
#   coins        CPU per frame of level 1 played by its solution, plain and with 1,000 extra
#                coins out of the figure's reach: a field of 100 by 10 coins a metre apart in
#                the course's plane, 7.5 to 16.5 m up, from 70 m before the finish to 30 m past
#                the start (the top of the screen shows a strip of them as the camera goes by)
#
# Usage: tools/measure.sh [--binary FILE] [--runs N] [--keep]
#   --binary FILE  the game to measure (default: the Release build, built first like play.sh)
#   --runs N       start-up launches (default 5)
#   --keep         keep the folder with the runs' logs and traces (it is printed)
#
# Needs a display: without DISPLAY a virtual one (Xvfb) is started, as test.sh does; software GL
# then draws the frames, so the numbers are those of that machine and driver. Sound goes to
# OpenAL's null output unless ALSOFT_DRIVERS says otherwise. Needs GNU time (/usr/bin/time):
# scripts/install-deps.sh --measure installs it with the virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=""
runs=5
keep=0
while (($#)); do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "error: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh --measure
if [[ -z "$binary" ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --parallel "$(nproc)" --target vostrelanix
  binary=./build/release/vostrelanix
fi
[[ -x "$binary" ]] || { echo "error: no game binary at $binary" >&2; exit 1; }
binary=$(realpath "$binary")
content=$(realpath content)

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-measure.XXXXXX")
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  if ((keep)); then echo "runs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  command -v Xvfb >/dev/null || { echo "error: no DISPLAY and no Xvfb" >&2; exit 1; }
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

# The script lines of a recorded solution, without its quit, each "t" moved by $2 seconds.
shifted() {
  awk -v by="$2" '
    /"do": *"quit"/ { next }
    match($0, /"t": *[0-9.]+/) {
      t = substr($0, RSTART, RLENGTH); sub(/"t": */, "", t)
      $0 = substr($0, 1, RSTART - 1) "\"t\": " (t + by) substr($0, RSTART + RLENGTH)
    }
    { print }' "$1"
}
# Seconds of the last "t" in a script.
last_t() { grep -o '"t": *[0-9.]*' "$1" | tail -1 | grep -o '[0-9.]*$'; }

echo "Measuring $binary on display $DISPLAY"

# --- start-up ------------------------------------------------------------------------------
inside=()
outside=()
for ((i = 1; i <= runs; i++)); do
  run="$work/start$i"
  mkdir -p "$run"
  t0=$EPOCHREALTIME
  "$binary" --data-dir "$run/data" --max-seconds 1 2>&1 | while IFS= read -r line; do
    if [[ "$line" == *"First frame presented after "* ]]; then
      t1=$EPOCHREALTIME
      ms=${line##*after }
      echo "${ms%% ms*} $(((${t1/./} - ${t0/./}) / 1000))" >"$run/first"
    fi
    echo "$line" >>"$run/log.txt"
  done
  [[ -s "$run/first" ]] || { echo "error: run $i presented no frame; see $run/log.txt" >&2; keep=1; exit 1; }
  read -r a b <"$run/first"
  inside+=("$a")
  outside+=("$b")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1; s += $1} END {printf "min %d, median %d, max %d ms", v[1], v[int((NR + 1) / 2)], v[NR]}'; }

# --- two levels: memory and draw calls -----------------------------------------------------
two="$work/two-levels"
mkdir -p "$two"
next_at=$(awk -v t="$(last_t "$content/solutions/level1.jsonl")" 'BEGIN {print t - 2}')
level2_at=$next_at  # level 2 loads as "next level" is pressed
{
  shifted "$content/solutions/level1.jsonl" 0
  echo "{\"t\": $next_at, \"do\": \"press\", \"handler\": \"ButtonX1\"}"
  shifted "$content/solutions/level2.jsonl" "$level2_at"
  echo "{\"t\": $(awk -v a="$level2_at" -v b="$(last_t "$content/solutions/level2.jsonl")" 'BEGIN {print a + b}'), \"do\": \"quit\"}"
} >"$two/script.jsonl"
if ! /usr/bin/time -v -o "$two/time.txt" "$binary" --level 1 --data-dir "$two/data" --script "$two/script.jsonl" \
  --trace "$two/trace.jsonl" --quiet >"$two/log.txt" 2>&1; then
  echo "error: the two-level run failed; see $two/log.txt" >&2
  keep=1
  exit 1
fi
peak_kb=$(awk -F': *' '/Maximum resident set size/ {print $2}' "$two/time.txt")
wall=$(sed -n 's/.*Elapsed (wall clock).*: //p' "$two/time.txt")
completed=$(grep -c '"name":"level_completed"' "$two/trace.jsonl" || true)
cpu_s=$(awk -F': *' '/User time|System time/ {s += $2} END {print s}' "$two/time.txt")
frames=$(tail -1 "$two/trace.jsonl" | grep -o '"frame":[0-9]*' | grep -o '[0-9]*$')

three="$work/level3"
mkdir -p "$three"
cp "$content/solutions/level3.jsonl" "$three/script.jsonl"
/usr/bin/time -v -o "$three/time.txt" "$binary" --level 3 --data-dir "$three/data" --script "$three/script.jsonl" \
  --trace "$three/trace.jsonl" --quiet >"$three/log.txt" 2>&1 ||
  { echo "error: the level 3 run failed; see $three/log.txt" >&2; keep=1; exit 1; }
peak3_kb=$(awk -F': *' '/Maximum resident set size/ {print $2}' "$three/time.txt")

# --- level 1 plain and with 1,000 extra coins: CPU per frame -------------------------------
# CPU seconds per frame of a windowed run of level 1's solution with the content folder $1.
cpu_per_frame() {
  local run="$work/$2"
  mkdir -p "$run"
  /usr/bin/time -v -o "$run/time.txt" "$binary" --content "$1" --level 1 --data-dir "$run/data" \
    --script "$content/solutions/level1.jsonl" --trace "$run/trace.jsonl" --quiet >"$run/log.txt" 2>&1 ||
    { echo "error: the $2 run failed; see $run/log.txt" >&2; keep=1; exit 1; }
  awk -F': *' -v f="$(tail -1 "$run/trace.jsonl" | grep -o '"frame":[0-9]*' | grep -o '[0-9]*$')" \
    '/User time|System time/ {s += $2} END {printf "%.2f", 1000 * s / f}' "$run/time.txt"
}
coins="$work/coins-content"
cp -r "$content" "$coins"
python3 - "$coins/scenes/Level1.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    scene = json.load(f)
for i in range(1000):
    x, y = -87.5 + 1.0 * (i % 100), 7.5 + 1.0 * (i // 100)
    scene["objects"].append({"name": f"ExtraCoin{i}", "template": "templates/course/Coin.json",
                             "position": [x, y, 0]})
with open(path, "w") as f:
    json.dump(scene, f)
PY
plain_ms=$(cpu_per_frame "$content" plain-level1)
coins_ms=$(cpu_per_frame "$coins" coins-level1)

# --- report --------------------------------------------------------------------------------
echo
echo "start-up, process start to first presented frame ($runs fresh launches):"
echo "  logged by the game: $(stats "${inside[@]}") (the process's start is known to 10 ms)"
echo "  seen from outside:  $(stats "${outside[@]}")"
echo "memory, one windowed run through levels 1 and 2 ($completed levels completed, $wall wall clock):"
echo "  peak resident set: $((peak_kb / 1024)) MiB ($peak_kb kB); level 3 alone: $((peak3_kb / 1024)) MiB ($peak3_kb kB)"
echo "CPU per frame of that run: $(awk -v c="$cpu_s" -v f="$frames" 'BEGIN {printf "%.2f ms (%.2f s over %d frames)", 1000 * c / f, c, f}')"
echo "CPU per frame of level 1: $plain_ms ms plain, $coins_ms ms with 1,000 extra coins" \
  "($(awk -v a="$plain_ms" -v b="$coins_ms" 'BEGIN {printf "%.2f", b / a}') times)"
echo "draw calls per frame:"
cat "$two/trace.jsonl" "$three/trace.jsonl" | grep -o "Draw calls per frame in scene 'Level[^\"]*" | sed 's/^/  /'
