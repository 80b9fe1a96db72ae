#!/usr/bin/env bash
# The game in a web browser: installs what is missing, builds the WebAssembly build into
# build/web/ (open index.html there through a web server) and serves that folder. The game is
# built twice there, with WebAssembly SIMD and without; the page picks the one the browser runs.
#   ./web.sh                 build, then serve on http://127.0.0.1:8080/
#   ./web.sh --port N        serve on port N
#   ./web.sh --bind ADDRESS  serve on another address (0.0.0.0: phones on the same network)
#   ./web.sh --build-only    build and stop
#   ./web.sh --profiling     a build whose functions keep their names (--profiling-funcs), for a
#                            browser's profiler, into build/web-profiling/ (and serve that)
#   VX_WEB_OPT="-Os"         the compiler's optimisation for the game (default -O2)
# VX_JOBS=N builds with N jobs at a time (default: every core).
set -euo pipefail
cd "$(dirname "$0")"

port=8080
bind=127.0.0.1
serve=1
profiling=0
while (($#)); do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --bind) bind="${2:?--bind needs an address}"; shift 2 ;;
    --build-only) serve=0; shift ;;
    --profiling) profiling=1; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "error: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$port" =~ ^[0-9]+$ ]] || { echo "error: --port needs a number, not $port" >&2; exit 2; }

./scripts/install-deps.sh --web
# Debian's emscripten finds its JavaScript optimiser's parser among Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
obj=build/web-obj
out=build/web
profile_flags=()
if ((profiling)); then
  obj=build/web-obj-profiling
  out=build/web-profiling
  profile_flags=(-DVX_WEB_PROFILING=ON)
fi
jobs=$(scripts/jobs.sh)
export VX_JOBS="$jobs"
# Bullet twice: without SIMD and with it (the page picks the game's build by what the browser runs).
scripts/web/build-bullet.sh "$obj"
scripts/web/build-bullet.sh "$obj" simd
# -O2: the game's CPU per game second is 0.6 times -Os's for a twentieth more to download
# (bench/README.md).
opt="${VX_WEB_OPT:--O2}"
emcmake cmake -S . -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" \
  -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF -DVX_WEB_OUT="$PWD/$out" "${profile_flags[@]}" >/dev/null
cmake --build "$obj" --parallel "$jobs"
echo "The web build is in $out/ (index.html)"

((serve)) || exit 0
echo "Serving $out/ on http://$bind:$port/ (Ctrl+C stops)"
# Our own small server: it sends the precompressed copies, the right types and cache headers.
exec /usr/bin/python3 tools/web-serve.py --port "$port" --bind "$bind" --directory "$out"
