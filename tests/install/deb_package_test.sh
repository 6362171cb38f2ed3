#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR: builds the Debian package, checks its fields and files,
# and, as root, installs it, runs it, removes it and checks that nothing is left.
set -euo pipefail
build=$1
source "$(dirname "$0")/program_texts.sh"

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb not found"
  exit 77
fi

work=$(mktemp -d)
installed_by_us=0
cleanup() {
  if ((installed_by_us)); then
    dpkg -r heatstrip >/dev/null 2>&1 || echo "WARNING: could not remove the test's heatstrip package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
debs=("$work"/heatstrip_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAIL: cpack made no single heatstrip_*.deb: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == heatstrip ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 1.0.0 ]] || fail "Version is '$(field Version)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ $(field Depends) =~ (^|,\ *)libx11-6($|[\ ,]) ]] || fail "Depends '$(field Depends)' lacks libx11-6"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 2 ]] || fail "Description has no long description: '$description'"

files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' | sort)
expected="/usr/bin/heatstrip
/usr/share/applications/heatstrip.desktop
/usr/share/bash-completion/completions/heatstrip
/usr/share/icons/hicolor/scalable/apps/heatstrip.svg
/usr/share/man/man1/heatstrip.1.gz"
[[ $files == "$expected" ]] || fail "package files differ from the expected set:
$(diff <(echo "$expected") <(echo "$files") || true)"

if [[ $(id -u) -ne 0 ]]; then
  echo "note: not root, so the package is not installed (dpkg -i skipped)"
  finish
  exit 0
fi
dpkg_status() { dpkg-query -W -f='${Status}' heatstrip 2>/dev/null || true; }
if [[ $(dpkg_status) == *" installed" ]]; then
  echo "note: a heatstrip package is already installed here; leaving it alone (dpkg -i skipped)"
  finish
  exit 0
fi

installed_by_us=1
if ! dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log" >&2
  echo "FAIL: dpkg -i failed" >&2
  exit 1
fi
version=$(/usr/bin/heatstrip --version) || fail "the packaged heatstrip --version exited with status $?"
[[ $version == "heatstrip 1.0.0" ]] || fail "the packaged heatstrip --version printed '$version'"
while read -r path; do
  [[ -f $path ]] || fail "$path is missing after dpkg -i"
done <<<"$files"

if dpkg -r heatstrip >"$work/dpkg.log" 2>&1; then
  installed_by_us=0
else
  cat "$work/dpkg.log" >&2
  fail "dpkg -r failed"
fi
while read -r path; do
  [[ ! -e $path ]] || fail "$path is still there after dpkg -r"
done <<<"$files"
[[ $(dpkg_status) != *" installed" ]] || fail "dpkg still records heatstrip as installed"

finish
