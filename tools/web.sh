#!/usr/bin/env bash
# Builds the browser version of the game into build-web/ (index.html, the .js/.wasm, the data
# file with scenes, prefabs, settings and font, the manifest and the service worker) and serves
# it for local play. Libraries are compiled from Debian's sources once, into build-web-deps/.
#   tools/web.sh                      build, then serve on http://127.0.0.1:8080/
#   tools/web.sh --build-only         build only
#   tools/web.sh --host ADDR --port N serve elsewhere (--host 0.0.0.0: phones on your network)
#   tools/web.sh --node               build the headless runner for Node.js instead, into
#                                     build-web-node/ragbrawl.js: node build-web-node/ragbrawl.js
#                                     --headless [the desktop's headless options]
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8080
serve=1
node=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --node) node=1; serve=0 ;;
    --host) host="${2:?--host needs an address}"; shift ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    -h | --help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option '$1' (see tools/web.sh --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in '' | *[!0-9]*) echo "web: --port needs a whole number, got '$port'" >&2; exit 2 ;; esac

tools/install-deps.sh --web
if [ ! -f web/peer/node_modules/peerjs/dist/peerjs.min.js ]; then
  echo "web: installing the page's WebRTC client (npm ci in web/peer)" >&2
  (cd web/peer && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
prefix=$(tools/web-deps.sh)
export NODE_PATH=/usr/share/nodejs
jobs=$(($(nproc 2>/dev/null || echo 2) < 6 ? $(nproc 2>/dev/null || echo 2) : 6))
if [ "$node" -eq 1 ]; then
  if [ ! -f build-web-node/build.ninja ]; then
    log=build-web-deps/logs/web-node-configure.log
    emcmake cmake -S web -B build-web-node -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGBRAWL_WEB_NODE=ON \
      -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH=/ >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  fi
  cmake --build build-web-node -j "$jobs"
  echo "web: built build-web-node/ragbrawl.js (run: node build-web-node/ragbrawl.js --headless ...)"
  exit 0
fi
if [ ! -f build-web/build.ninja ]; then
  log=build-web-deps/logs/web-configure.log
  emcmake cmake -S web -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH=/ >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
cmake --build build-web -j "$jobs"
echo "web: built into build-web/ ($(du -sh build-web/ragbrawl.wasm | cut -f1) wasm)"

if [ "$serve" -eq 1 ]; then
  exec python3 tools/web-serve.py --host "$host" --port "$port" build-web
fi
