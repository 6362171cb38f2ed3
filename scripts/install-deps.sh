#!/usr/bin/env bash
# install-deps.sh LIST...: installs whichever Debian packages named in the lists (files
# beside this script, e.g. packages-run.txt) are missing; does nothing when all are present.
set -euo pipefail
cd "$(dirname "$0")"
[[ $# -gt 0 ]] || { echo "usage: install-deps.sh LIST..." >&2; exit 2; }
missing=()
for list in "$@"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
  done < "$list"
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "installing missing packages: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an unattended upgrade, a second build) may hold the lock: wait for it.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
