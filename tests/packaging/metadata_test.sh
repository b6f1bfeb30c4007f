#!/usr/bin/env bash
# The menu entry, the AppStream metadata and the icon as desktops and software centres read them.
# Usage: metadata_test.sh PACKAGING_DIR
set -uo pipefail
dir=$1
for tool in desktop-file-validate appstreamcli xmllint; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done
status=0
desktop-file-validate "$dir/ragbrawl.desktop" || { echo "FAIL: the menu entry does not validate"; status=1; }
appstreamcli validate --no-net --pedantic "$dir/com.example.ragbrawl.metainfo.xml" ||
  { echo "FAIL: the AppStream metadata does not validate"; status=1; }
grep -qx 'Icon=ragbrawl' "$dir/ragbrawl.desktop" || { echo "FAIL: the menu entry does not use the ragbrawl icon"; status=1; }
grep -qF '<launchable type="desktop-id">ragbrawl.desktop</launchable>' "$dir/com.example.ragbrawl.metainfo.xml" ||
  { echo "FAIL: the metadata does not launch ragbrawl.desktop"; status=1; }
# A well-formed SVG document whose root is an <svg> element.
root=$(xmllint --xpath 'local-name(/*)' "$dir/ragbrawl.svg") && [ "$root" = svg ] ||
  { echo "FAIL: ragbrawl.svg is not an SVG document"; status=1; }
exit "$status"
