#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/) with libFuzzer, in parallel, each over its seed corpus.
#
#   tools/fuzz.sh --seconds N [TARGET...]   each target for N seconds (new inputs kept in build/fuzz/found)
#   tools/fuzz.sh --runs N [TARGET...]      each target for N runs with a fixed seed (what ./test.sh does)
#
# Without TARGET, all of them. Builds the `fuzz` preset first. VX_JOBS=N runs N targets at a time
# (and builds with N jobs); by default every core. A crash stops its target; the input is left in
# build/fuzz/crashes/TARGET/ and the script exits 1 at the end. Copy such an input into
# fuzz/corpus/TARGET/ once it is fixed, so that every later run tries it again.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=""
amount=""
targets=()
while (($#)); do
  case "$1" in
    --seconds|--runs) mode="$1"; amount="$2"; shift 2 ;;
    -h|--help) sed -n 2,10p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ -n "$mode" && "$amount" =~ ^[0-9]+$ ]] || { echo "usage: tools/fuzz.sh --seconds N | --runs N [TARGET...]" >&2; exit 2; }
((${#targets[@]})) || targets=($(ls fuzz/corpus))

njobs=$(scripts/jobs.sh)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$njobs" --target "${targets[@]}"

build=build/fuzz
mkdir -p "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# One target: its run, then its exit status in logs/TARGET.status.
run_target() {
  local t="$1" work="$build/found/$1" crashes="$build/crashes/$1"
  mkdir -p "$work" "$crashes"
  local args=(-artifact_prefix="$crashes/" -print_final_stats=1 -timeout="${VX_FUZZ_TIMEOUT:-60}" -rss_limit_mb=4096)
  if [[ "$mode" == "--runs" ]]; then
    # Repeatable: a fixed seed, and the tree's corpus only (new inputs go to a fresh folder).
    rm -rf "$work"; mkdir -p "$work"
    args+=(-runs="$amount" -seed=1)
  else
    args+=(-max_total_time="$amount")
  fi
  local status=0
  "$build/fuzz/$t" "${args[@]}" "$work" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$t.status"
}

# At most $njobs targets at a time; the next starts as one ends.
for t in "${targets[@]}"; do
  rm -f "$build/logs/$t.status"
  while (($(jobs -rp | wc -l) >= njobs)); do wait -n || true; done
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  if [[ "$(cat "$build/logs/$t.status" 2>/dev/null)" == "0" ]]; then
    stats=$(grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/logs/$t.log" | tail -1 || true)
    echo "fuzz $t: ok ($stats)"
  else
    failed=1
    echo "fuzz $t: FAILED, see $build/logs/$t.log and $build/crashes/$t/" >&2
    grep -E "ERROR:|runtime error|SUMMARY" "$build/logs/$t.log" | head -5 >&2 || true
  fi
done
exit "$failed"
