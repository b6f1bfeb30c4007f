#!/usr/bin/env bash
# Installs the Debian packages the game needs that are not installed yet (nothing else).
#   tools/install-deps.sh             the desktop build, its tests and tools
#   tools/install-deps.sh --web       and the browser build (tools/web.sh)
#   tools/install-deps.sh --web-tests and the browser build and its tests in headless Chromium
# It also adds Debian's source index (deb-src) when apt has none: both builds compile Box2D, and
# the browser build its other libraries, from Debian's source packages (tools/debian-source.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  dpkg-dev patch             # Box2D: compiled from Debian's source package with our patch
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  nlohmann-json3-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfontconfig-dev fonts-dejavu-core
  xvfb xauth
  x11-utils xfonts-base      # window tests: find SDL's message box; the fonts it draws with
  locales                    # culture sources for the number-format tests
  clang libclang-rt-14-dev   # fuzz targets (libFuzzer) and their sanitizer runtimes; the clang build
  clang-tidy                 # tools/tidy.sh
  clang-format               # tools/format.sh: the code's layout, checked in CI
  help2man                   # the manual page, written from --help
  dpkg-dev lintian desktop-file-utils appstream libxml2-utils  # the .deb and its checks
  valgrind                   # instruction counts in tools/bench.sh
  time                       # peak memory of whole runs in tools/bench.sh
  libgl1-mesa-dri            # software OpenGL for the window benchmarks under Xvfb
)
# The browser build: emcc, whose JavaScript optimiser needs acorn; its libraries are compiled
# from Debian's source packages (dpkg-dev unpacks them); gzip makes the compressed copies.
web_packages=(emscripten node-acorn dpkg-dev gzip python3)
# Its tests: headless Chromium, driven from Node.js by playwright-core (from npm).
browser_packages=(chromium coturn)  # coturn: the online duel's relay (tools/duel-server.sh)

case "${1:-}" in
  "") ;;
  --web) packages+=("${web_packages[@]}") ;;
  --web-tests)
    packages+=("${web_packages[@]}" "${browser_packages[@]}")
    # A machine with a Node.js of its own (with npm) keeps it; otherwise Debian's.
    command -v npm >/dev/null || packages+=(nodejs npm)
    ;;
  *) echo "install-deps: unknown option '$1' (--web or --web-tests)" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

source_index_ready() {
  # grep reads all of it (-q would stop early and break the pipe, failing under pipefail).
  apt-cache showsrc box2d 2>/dev/null | grep '^Package: box2d' >/dev/null
}

# Adds the deb-src twin of the binary sources, once; `apt-get update` then keeps both.
if ! source_index_ready; then
  list=/etc/apt/sources.list.d/debian.sources
  if [ -f "$list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$list" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  echo "install-deps: added Debian's source index; updating package lists"
  "${sudo_cmd[@]}" apt-get update -qq
  source_index_ready || { echo "install-deps: apt-get still knows no source packages" >&2; exit 1; }
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
