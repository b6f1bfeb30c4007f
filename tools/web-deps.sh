#!/usr/bin/env bash
# Builds the C/C++ libraries of the web build with emcc from Debian's source packages (with
# Debian's patches applied) and installs them under build-web-deps/prefix/. A library whose
# source version and build flags are unchanged is skipped, so only the first run pays.
#   tools/web-deps.sh            called by tools/web.sh; prints the prefix (progress on stderr)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build-web-deps
src=$root/src
prefix=$root/prefix
jobs=$(($(nproc 2>/dev/null || echo 2) < 6 ? $(nproc 2>/dev/null || echo 2) : 6))
export NODE_PATH=/usr/share/nodejs  # emcc's JavaScript optimiser needs acorn from here

# Debian source package -> the folder `apt-get source` unpacks it into (version from apt).
packages=(box2d libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image freetype zlib)

source_index_ready() {
  # grep reads all of it (-q would stop early and break the pipe, failing under pipefail).
  apt-cache showsrc box2d 2>/dev/null | grep '^Package: box2d' >/dev/null
}

# Adds the deb-src twin of the binary sources, once; `apt-get update` then keeps both.
ensure_source_index() {
  source_index_ready && return 0
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  local list=/etc/apt/sources.list.d/debian.sources
  if [ -f "$list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$list" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  echo "web-deps: added Debian's source index; updating package lists" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  source_index_ready || { echo "web-deps: apt-get still knows no source packages" >&2; exit 1; }
}

# Folder of an unpacked source package, fetched (and patched by dpkg-source) when missing.
source_dir() {  # package
  local version upstream dir
  # The candidate apt would fetch: its .dsc file name carries the version.
  version=$(apt-get source --print-uris -qq "$1" | awk '$2 ~ /\.dsc$/ && !seen {print $2; seen = 1}')
  version=${version%.dsc}
  version=${version#*_}
  [ -n "$version" ] || { echo "web-deps: no source package $1 in the package lists" >&2; exit 1; }
  upstream=${version#*:}
  upstream=${upstream%-*}
  dir="$src/$1-$upstream"
  if [ ! -d "$dir" ]; then
    mkdir -p "$src"
    echo "web-deps: fetching the source of $1 $version" >&2
    # apt wants versions with their epoch (zlib has one), which the file name leaves out. A mirror
    # can lack the candidate (a security update it does not carry): then the next version apt
    # knows of the same upstream release, newest first.
    local v fetched=0
    for v in $(apt-cache showsrc "$1" | awk -v u="$upstream" '$1 == "Version:" { x = $2; sub(/^[0-9]+:/, "", x); sub(/-[^-]*$/, "", x); if (x == u) print $2 }' | sort -V -r -u); do
      if (cd "$src" && apt-get source -qq "$1=$v" >/dev/null 2>>"$src/$1.log"); then
        fetched=1
        break
      fi
    done
    [ "$fetched" -eq 1 ] || {
      echo "web-deps: apt-get source $1 failed:" >&2
      cat "$src/$1.log" >&2
      exit 1
    }
  fi
  [ -d "$dir" ] || { echo "web-deps: apt-get source $1 did not make $dir" >&2; exit 1; }
  echo "$dir"
}

# Configures, builds and installs one CMake project unless its stamp matches.
build_cmake() {  # name source-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  local stamp="$root/stamps/$name"
  local want emcc_version
  # The whole output is read: a reader that stops at the first line can break emcc's pipe.
  emcc_version=$(emcc --version)
  want="$(basename "$dir") ${emcc_version%%$'\n'*} $*"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return 0
  fi
  echo "web-deps: building $name ($(basename "$dir"))" >&2
  local build="$root/build/$name"
  rm -rf "$build"
  emcmake cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH=/ -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$root/logs/$name.configure.log" 2>&1 || { tail -40 "$root/logs/$name.configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >"$root/logs/$name.build.log" 2>&1 ||
    { tail -40 "$root/logs/$name.build.log" >&2; exit 1; }
  cmake --install "$build" >"$root/logs/$name.install.log" 2>&1 ||
    { tail -40 "$root/logs/$name.install.log" >&2; exit 1; }
  mkdir -p "$root/stamps"
  echo "$want" >"$stamp"
}

command -v emcmake >/dev/null || { echo "web-deps: emscripten is missing (tools/install-deps.sh --web)" >&2; exit 1; }
mkdir -p "$root/logs" "$prefix/include"
ensure_source_index
declare -A dirs
for p in "${packages[@]}"; do dirs[$p]=$(source_dir "$p"); done

# Box2D like Debian's own build: optimised, assertions kept (a failed b2Assert aborts).
build_cmake box2d "${dirs[box2d]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O2" \
  -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
build_cmake sdl2 "${dirs[libsdl2]}" -DCMAKE_BUILD_TYPE=MinSizeRel -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

# Replays are deflate streams. zlib's CMake script wants Windows files Debian's source leaves out,
# so its own configure script builds the static library, in a copy of the source.
build_zlib() {  # source-dir
  local dir=$1 stamp="$root/stamps/zlib" want emcc_version
  emcc_version=$(emcc --version)
  want="$(basename "$dir") ${emcc_version%%$'\n'*} -Os --static"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    return 0
  fi
  echo "web-deps: building zlib ($(basename "$dir"))" >&2
  local build="$root/build/zlib"
  rm -rf "$build"
  cp -a "$dir" "$build"
  (cd "$build" && CFLAGS=-Os emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) \
    >"$root/logs/zlib.build.log" 2>&1 || { tail -40 "$root/logs/zlib.build.log" >&2; exit 1; }
  echo "$want" >"$stamp"
}
build_zlib "${dirs[zlib]}"
# FreeType over that zlib: with none it compiles in a copy of its own, whose symbols clash.
build_cmake freetype "${dirs[freetype]}" -DCMAKE_BUILD_TYPE=MinSizeRel -DFT_REQUIRE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_cmake sdl2_ttf "${dirs[libsdl2-ttf]}" -DCMAKE_BUILD_TYPE=MinSizeRel -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
# Sounds are synthesised as WAV in memory: the mixer needs no codec library.
build_cmake sdl2_mixer "${dirs[libsdl2-mixer]}" -DCMAKE_BUILD_TYPE=MinSizeRel -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
# Images through the bundled stb_image and miniz; no external codec.
build_cmake sdl2_image "${dirs[libsdl2-image]}" -DCMAKE_BUILD_TYPE=MinSizeRel -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG_SAVE=OFF

# nlohmann-json is header-only and the same on every target: the desktop's Debian headers serve.
if [ ! -e "$prefix/include/nlohmann/json.hpp" ]; then
  [ -f /usr/include/nlohmann/json.hpp ] || { echo "web-deps: nlohmann-json3-dev is missing" >&2; exit 1; }
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
fi
echo "$prefix"
