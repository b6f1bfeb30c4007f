#!/usr/bin/env bash
# Fetches Debian source packages (unpacked, with Debian's patches applied by dpkg-source) into a
# folder and prints each one's source folder, one a line. A package already unpacked at apt's
# candidate version is not fetched again. Needs the deb-src index (tools/install-deps.sh adds it).
#   tools/debian-source.sh FOLDER PACKAGE...
set -euo pipefail
[ $# -ge 2 ] || { echo "debian-source: usage: tools/debian-source.sh FOLDER PACKAGE..." >&2; exit 2; }
dest=$1
shift

for package in "$@"; do
  # The candidate apt would fetch: its .dsc file name carries the version.
  version=$(apt-get source --print-uris -qq "$package" 2>/dev/null | awk '$2 ~ /\.dsc$/ && !seen {print $2; seen = 1}')
  version=${version%.dsc}
  version=${version#*_}
  if [ -z "$version" ]; then
    echo "debian-source: no source package $package in the package lists (run tools/install-deps.sh," \
      "which adds Debian's source index)" >&2
    exit 1
  fi
  upstream=${version#*:}
  upstream=${upstream%-*}
  dir="$dest/$package-$upstream"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dest"
    echo "debian-source: fetching the source of $package $version" >&2
    # Unpacked beside the final folder and moved in whole: an interrupted fetch leaves no half.
    work=$(mktemp -d "$dest/.fetch-$package.XXXXXX")
    # apt wants versions with their epoch (zlib has one), which the file name leaves out. A mirror
    # can lack the candidate (a security update it does not carry): then the next version apt
    # knows of the same upstream release, newest first.
    fetched=0
    : >"$dest/$package.log"
    for v in $(apt-cache showsrc "$package" | awk -v u="$upstream" '$1 == "Version:" { x = $2; sub(/^[0-9]+:/, "", x); sub(/-[^-]*$/, "", x); if (x == u) print $2 }' | sort -V -r -u); do
      if (cd "$work" && apt-get source -qq "$package=$v" >/dev/null 2>>"$dest/$package.log"); then
        fetched=1
        break
      fi
    done
    if [ "$fetched" -ne 1 ]; then
      echo "debian-source: apt-get source $package failed:" >&2
      cat "$dest/$package.log" >&2
      rm -rf "$work"
      exit 1
    fi
    [ -d "$work/$package-$upstream" ] || {
      echo "debian-source: apt-get source $package did not make $package-$upstream" >&2
      rm -rf "$work"
      exit 1
    }
    mv "$work/$package-$upstream" "$dir"
    mv "$work"/* "$dest"/ 2>/dev/null || true
    rm -rf "$work"
  fi
  echo "$dir"
done
