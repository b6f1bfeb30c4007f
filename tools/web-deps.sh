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

# Debian source packages, fetched and unpacked by tools/debian-source.sh. Box2D is not here: both
# builds compile it themselves with the project's settings and patch (cmake/box2d.cmake).
packages=(libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image freetype zlib)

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
declare -A dirs
mapfile -t found < <(tools/debian-source.sh "$src" "${packages[@]}")
[ ${#found[@]} -eq ${#packages[@]} ] || exit 1
for i in "${!packages[@]}"; do dirs[${packages[$i]}]=${found[$i]}; done

# A Box2D that an earlier version of this script installed here would shadow the patched one
# the build compiles (this prefix's include folder is on the core's include path).
rm -rf "$prefix/include/box2d" "$prefix/lib/libbox2d.a" "$prefix/lib/cmake/box2d" "$root/stamps/box2d"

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
