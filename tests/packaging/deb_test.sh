#!/usr/bin/env bash
# The Debian package made by cpack from this build: its fields and dependencies, its contents, an
# unpacked copy that runs, and a lintian report without errors.
# Usage: deb_test.sh CPACK BUILD_DIR VERSION
set -uo pipefail
cpack=$1 build=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/ragbrawl-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$work/ragbrawl_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ragbrawl ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\""
[ "$(field Section)" = games ] || fail "Section is \"$(field Section)\""
depends=$(field Depends)
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 \
         libfontconfig1 fonts-dejavu-core; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# Box2D is compiled into the game with its own settings: the system's library would be a stranger.
for p in libgtest libbenchmark libbox2d -dev; do
  grep -qF -- "$p" <<<"$depends" && fail "Depends names a build-only package ($p): $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ s = $6; for (i = 7; i <= NF; i++) s = s " " $i; print s }')
for f in ./usr/bin/ragbrawl './usr/games/ragbrawl -> ../bin/ragbrawl' ./usr/share/ragbrawl/scenes/scenes.json \
         ./usr/share/ragbrawl/settings.json ./usr/share/applications/ragbrawl.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ragbrawl.svg ./usr/share/metainfo/com.example.ragbrawl.metainfo.xml \
         ./usr/share/man/man6/ragbrawl.6.gz ./usr/share/doc/ragbrawl/copyright ./usr/share/doc/ragbrawl/changelog.gz; do
  grep -qxF -- "$f" <<<"$contents" || fail "the package lacks $f"
done
outside=$(grep -vE '^\./(usr/.*)?( |$)' <<<"$contents")
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -qE 'ragbrawl_tests|bench_|fuzz_' <<<"$contents" && fail "test or benchmark programs in the package"

# Unpacked anywhere, through the games link, from another folder: it finds its data and runs.
dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/home"
if ! out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME="$work/data" \
           XDG_CONFIG_HOME="$work/config" "$work/root/usr/games/ragbrawl" --headless --seconds 1 2>&1); then
  fail "the unpacked game did not run: $out"
fi

echo "lintian report:"
lintian --fail-on error --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors"
grep -q '^E:' "$work/lintian.log" && fail "lintian found errors"
echo "(end of lintian report)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks" >&2
  exit 1
fi
echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
