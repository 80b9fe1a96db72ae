#!/usr/bin/env bash
# Bullet alone in the web build's two wasm builds, under node (the V8 of Chromium): builds
# bench/web/bullet_steps.cpp against the Bullet that ./web.sh built without SIMD and with it, and
# runs them in turn.
#   bench/web/run.sh [ROUNDS]     (after ./web.sh --build-only; default 5 rounds)
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds="${1:-5}"
bullet=build/web-obj/bullet
[[ -f "$bullet/install-simd/lib/libBulletDynamics.a" ]] || { echo "error: run ./web.sh --build-only first" >&2; exit 2; }
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
out=build/web-bench
mkdir -p "$out"
for build in plain simd; do
  install="$bullet/install" flags=()
  [[ "$build" == simd ]] && install="$bullet/install-simd" flags=(-msimd128)
  em++ -O2 "${flags[@]}" -ffp-contract=off -std=c++20 -I"$install/include/bullet" bench/web/bullet_steps.cpp \
    "$install/lib/libBulletDynamics.a" "$install/lib/libBulletCollision.a" "$install/lib/libLinearMath.a" \
    -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -o "$out/bullet-$build.js" 2>/dev/null
done
for ((round = 1; round <= rounds; ++round)); do
  for build in plain simd; do
    # (node's own fetch cannot read a file path, which this Emscripten's loader tries first)
    echo "$build: $(node --no-experimental-fetch "$out/bullet-$build.js")"
  done
done
