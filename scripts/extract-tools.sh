#!/usr/bin/env bash
# extract-tools.sh LIST: for each "package path" line of LIST (a file beside this script)
# whose program is not in .cache/tools/ yet, downloads the Debian package (apt-get
# download: no root, nothing installed) and copies that one file out of it. Does nothing
# when every program is there already.
set -euo pipefail
cd "$(dirname "$0")"
[[ $# -eq 1 ]] || { echo "usage: extract-tools.sh LIST" >&2; exit 2; }
tools=../.cache/tools
mkdir -p "$tools"
while read -r pkg path; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  [[ -x "$tools/$(basename "$path")" ]] && continue
  echo "extracting $path from the Debian package $pkg"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A fresh machine may have no package lists yet.
  if ! (cd "$work" && apt-get download -q "$pkg" >/dev/null 2>&1); then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null
    (cd "$work" && apt-get download -q "$pkg")
  fi
  dpkg-deb -x "$work"/"$pkg"_*.deb "$work/tree"
  install -m 755 "$work/tree/$path" "$tools/"
  rm -rf "$work"
  trap - EXIT
done < "$1"
