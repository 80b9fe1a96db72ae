#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those that are missing.
# Quick when everything is present: one dpkg-query, no apt-get call.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev libopenal-dev libstb-dev fonts-dejavu-core
  libsqlite3-dev sqlite3 libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  nlohmann-json3-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  yt-dlp xdg-utils
)
# Only the tests need a virtual display and the software GL driver.
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(xvfb xauth libgl1-mesa-dri mesa-utils)
  # The fuzz targets (fuzz/, run briefly by ./test.sh) are built with clang and libFuzzer.
  packages+=(clang-14 libclang-rt-14-dev)
  # The format check (tools/check_format.sh) runs the clang-format the project pins.
  packages+=(clang-format-14)
fi
# The web build: Emscripten (its optimiser needs node-acorn), the fonts it packs; headless
# Chromium and a DevTools client for its tests and measurements.
if [[ "${1:-}" == "--web" || "${VX_WEB:-}" == "1" ]]; then
  packages+=(emscripten node-acorn chromium python3-websocket fonts-dejavu-core dpkg-dev)
  # Fonts cut to the game's characters, and precompressed copies of the page's files.
  packages+=(python3-fonttools python3-brotli)
fi
# The measurements (tools/measure.sh) read peak memory from GNU time, on a virtual display.
if [[ "${1:-}" == "--measure" ]]; then
  packages+=(time xvfb xauth libgl1-mesa-dri)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
