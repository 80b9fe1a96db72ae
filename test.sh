#!/usr/bin/env bash
# Installs what is missing, builds the game, its tests and its web build, and runs every test
# through ctest.
# Window tests need a display: without one, a virtual display (Xvfb) is started for the run.
#   VX_JOBS=N       build and test with N jobs at a time (default: every core)
#   VX_SKIP_WEB=1   leave out the web build (its browser test is then skipped)
#   VX_SKIP_FUZZ=1  leave out the fuzz build and its short runs
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh --tests
jobs=$(scripts/jobs.sh)
export VX_JOBS="$jobs"

preset=debug
[[ "${CI:-}" == "true" ]] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --parallel "$jobs"
# The web build, for the test that plays it in headless Chromium (VX_SKIP_WEB=1 leaves it out;
# that test is then skipped).
if [[ "${VX_SKIP_WEB:-}" != "1" ]]; then
  start=$(date +%s)
  ./web.sh --build-only
  echo "The web build took $(($(date +%s) - start)) s"
fi

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 720x1280x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
# No sound card on build machines: OpenAL discards its output.
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"

ctest --preset "$preset" --parallel "$jobs" "$@"

# Every loader of outside bytes under libFuzzer, a short fixed number of runs over its corpus (the
# regression inputs of past crashes included). tools/fuzz.sh --seconds N runs them for longer.
if [[ "${VX_SKIP_FUZZ:-}" == "1" ]]; then
  echo "The fuzz build and its runs are left out (VX_SKIP_FUZZ=1)"
else
  tools/fuzz.sh --runs 1000
fi
