#!/usr/bin/env bash
# Shows the cross promotion without any outside server: makes a short clip with the project's own
# generator, serves it and a remote configuration document that switches the promotion on from
# 127.0.0.1, and starts the game pointed at them. The game runs on a scratch data folder, so the
# player's own progress is untouched, and downloads the clip into it at start (the video-site path
# needs yt-dlp and the internet, so the demo uses a direct link). Extra arguments go to the game
# (--headless --max-seconds 10 --trace t.jsonl, say).
#
#     tools/promo_demo.sh            (PORT=8765 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${PORT:-8765}
cd "$root"

./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target vostrelanix vx_make_clip

work=$(mktemp -d)
server=""
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/data"
./build/release/tests/vx_make_clip "$work/www/stack_tower.mp4" 640 360 90 30
base="http://127.0.0.1:$port"
cat > "$work/www/remote.json" <<JSON
{
  "ad_cross_promo_enable_android": true,
  "ad_cross_promo_0": "Stack Tower;com.tqb.StackTower;1499834153;false;$base/stack_tower.mp4",
  "config": "promotion demo"
}
JSON
python3 - "$root/content/config/app.json" "$work/app.json" "$base/remote.json" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings.setdefault("remote_config", {})["url"] = sys.argv[3]
json.dump(settings, open(sys.argv[2], "w"), indent=2)
PY

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$base/remote.json')" 2>/dev/null && break
  sleep 0.1
done

echo "Serving the promotion on $base (clip: stack_tower.mp4); data folder $work/data"
./build/release/vostrelanix --settings "$work/app.json" --data-dir "$work/data" "$@"
