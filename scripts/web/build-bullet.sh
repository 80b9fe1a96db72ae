#!/usr/bin/env bash
# Builds Bullet's collision, dynamics and math libraries for the browser from Debian's source
# package, into the given build folder (nothing lands in the source tree or in the machine's apt
# configuration: the source list and apt's state live in that folder too).
#   scripts/web/build-bullet.sh BUILD_DIR          the libraries without SIMD
#   scripts/web/build-bullet.sh BUILD_DIR simd     the same with WebAssembly SIMD (-msimd128)
# Leaves BUILD_DIR/bullet/install/{include,lib} (install-simd/ for the SIMD ones, which share the
# source and the headers); quick when they are already there.
# VX_WEB_BULLET_FLAGS adds compiler flags; the libraries are rebuilt when they change.
set -euo pipefail
out="$(realpath -m "${1:?usage: build-bullet.sh BUILD_DIR [simd]}")/bullet"
variant="${2:-}"
case "$variant" in
  "") install="$out/install"; build="$out/build"; flags="-ffp-contract=off ${VX_WEB_BULLET_FLAGS:-}" ;;
  simd) install="$out/install-simd"; build="$out/build-simd"; flags="-ffp-contract=off -msimd128 ${VX_WEB_BULLET_FLAGS:-}" ;;
  *) echo "build-bullet.sh: unknown variant $variant (none, or simd)" >&2; exit 2 ;;
esac
if [[ -f "$install/lib/libBulletDynamics.a" && -f "$install/lib/libLinearMath.a" &&
      "$(cat "$install/flags" 2>/dev/null)" == "$flags" ]]; then
  exit 0
fi
mkdir -p "$out/apt/lists/partial" "$out/src"

if ! compgen -G "$out/src/bullet-*/CMakeLists.txt" >/dev/null; then
  # The archive the machine already installs from, as a source line of our own.
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if [[ -z "$uri" ]]; then
    uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  fi
  uri="${uri:-http://deb.debian.org/debian}"
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src $uri $suite main" >"$out/apt/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$out/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$out/apt/lists" -o Debug::NoLocking=1)
  echo "Fetching Bullet's source package from $uri ($suite)"
  apt-get "${apt_opts[@]}" -q update >/dev/null
  (cd "$out/src" && apt-get "${apt_opts[@]}" -q source --download-only bullet >/dev/null)
  orig=$(ls "$out"/src/bullet_*.orig.tar.* | head -1)
  tar -xf "$orig" -C "$out/src"
  # The folder inside is bullet3-VERSION or bullet-VERSION depending on the release.
  for d in "$out"/src/bullet3-*/; do [[ -d "$d" ]] && mv "$d" "$out/src/bullet-${d##*/bullet3-}"; done
fi
src=$(dirname "$(ls "$out"/src/bullet-*/CMakeLists.txt | head -1)")

echo "Building Bullet for the browser from $src${variant:+ ($variant)}"
emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$install" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DUSE_DOUBLE_PRECISION=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target BulletDynamics BulletCollision LinearMath --parallel "${VX_JOBS:-$(nproc)}" >/dev/null
mkdir -p "$install/lib" "$install/include/bullet"
cp "$build"/src/BulletDynamics/libBulletDynamics.a "$build"/src/BulletCollision/libBulletCollision.a \
   "$build"/src/LinearMath/libLinearMath.a "$install/lib/"
(cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$install/include/bullet/" \;)
echo "$flags" >"$install/flags"
echo "Bullet for the browser is in $install"
