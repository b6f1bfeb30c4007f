#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Without a display it runs a headless
# demo fight instead. Extra arguments go to the game (see `build/ragbrawl --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ragbrawl
exec build/ragbrawl "$@"
