#!/usr/bin/env bash
# Builds the Debian package: a build of the game alone in build-package/ with Debian's hardening
# flags, then cpack. The .deb lands in the project folder: sudo apt install ./ragbrawl_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAGBRAWL_BUILD_TESTS=OFF -DRAGBRAWL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package
rm -f build-package/ragbrawl_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/ragbrawl_*.deb)
rm -f ragbrawl_*.deb
cp "$deb" .
echo "package: $(pwd)/$(basename "$deb")"
