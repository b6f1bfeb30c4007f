#!/usr/bin/env bash
# The game as cmake --install lays it out: the files of a desktop program, and the installed
# binary run headless from another folder, through its menu entry's command, from a moved copy of
# the prefix and through a link, with its settings and data folder found or refused clearly.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -uo pipefail
cmake=$1 build=$2 source=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/ragbrawl-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
prefix=$work/prefix

for f in bin/ragbrawl share/ragbrawl/scenes/scenes.json share/ragbrawl/prefabs/fighter_player.json \
         share/ragbrawl/settings.json share/applications/ragbrawl.desktop \
         share/icons/hicolor/scalable/apps/ragbrawl.svg share/metainfo/com.example.ragbrawl.metainfo.xml \
         share/man/man6/ragbrawl.6.gz share/doc/ragbrawl/copyright share/doc/ragbrawl/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/ragbrawl" ] || fail "bin/ragbrawl is not executable"
diff -r "$source/assets" "$prefix/share/ragbrawl" >&2 || fail "share/ragbrawl differs from the sources' assets/"
grep -qaF "$source/assets" "$prefix/bin/ragbrawl" && fail "the installed binary has the source tree's assets folder compiled in"
man=$(gzip -dc "$prefix/share/man/man6/ragbrawl.6.gz")
for part in '.SH NAME' '.SH OPTIONS' '.SH FILES' 'headless' 'XDG_CONFIG_HOME'; do
  grep -qF -- "$part" <<<"$man" || fail "the manual page has no \"$part\""
done

mkdir -p "$work/elsewhere" "$work/home" "$work/empty"
# check CODE TEXT PROGRAM ARGS...: runs from another folder with a private home, expects the exit
# code and TEXT somewhere in what it printed.
check() {
  local code=$1 text=$2
  shift 2
  local out status
  out=$(cd "$work/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
        XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    fail "$* exited $status (wanted $code) and printed:"$'\n'"$out"$'\n'"(wanted \"$text\")"
  fi
}

game=$prefix/bin/ragbrawl
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/ragbrawl.desktop")
check 0 'ran 120 frames' "$game" --headless --seconds 2
[ -f "$work/data/ragbrawl/prefs.sqlite3" ] || fail "no saves in \$XDG_DATA_HOME/ragbrawl"
check 0 'ran 60 frames' env PATH="$prefix/bin:$PATH" $exec_line --headless --seconds 1
check 0 'ran 60 frames' "$game" --headless --seconds 1 --assets "$prefix/share/ragbrawl"
check 1 "--assets $work/empty is not a Ragbrawl data folder" "$game" --headless --seconds 1 --assets "$work/empty"

# A player's own settings replace the installed ones; --settings still wins over both.
mkdir -p "$work/config/ragbrawl"
echo '{"ad_unit_id": 7}' >"$work/config/ragbrawl/settings.json"
check 1 "$work/config/ragbrawl/settings.json: setting \"ad_unit_id\" must be a string" "$game" --headless --seconds 1
check 0 'ran 60 frames' "$game" --headless --seconds 1 --settings "$prefix/share/ragbrawl/settings.json"
echo '{"ad_unit_id": "mine"}' >"$work/config/ragbrawl/settings.json"
check 0 'ran 60 frames' "$game" --headless --seconds 1
rm -r "$work/config"

# Nothing points into the original prefix: a moved copy runs, also through a link to its binary.
mv "$prefix" "$work/moved"
check 0 'ran 60 frames' "$work/moved/bin/ragbrawl" --headless --seconds 1
ln -s "$work/moved/bin/ragbrawl" "$work/elsewhere/linked"
check 0 'ran 60 frames' "$work/elsewhere/linked" --headless --seconds 1
mkdir -p "$work/lonely/bin"
cp "$work/moved/bin/ragbrawl" "$work/lonely/bin/"
check 1 "cannot find the game's data folder (tried $work/lonely/share/ragbrawl: no such folder" \
  "$work/lonely/bin/ragbrawl" --headless --seconds 1

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks" >&2
  exit 1
fi
echo "installed game: layout, headless runs, moved prefix, settings and data folder checks all fine"
