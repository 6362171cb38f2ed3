#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR SOURCE_DIR: builds the Debian package, checks its fields
# and files, holds it to lintian (no error, no warning), and, as root, installs it, runs
# it, removes it and checks that nothing is left.
set -euo pipefail
build=$1
source_dir=$2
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
/usr/lib/systemd/system/heatstrip-prometheus.service
/usr/share/applications/heatstrip.desktop
/usr/share/bash-completion/completions/heatstrip
/usr/share/doc/heatstrip/changelog.gz
/usr/share/doc/heatstrip/copyright
/usr/share/icons/hicolor/scalable/apps/heatstrip.svg
/usr/share/man/man1/heatstrip.1.gz"
[[ $files == "$expected" ]] || fail "package files differ from the expected set:
$(diff <(echo "$expected") <(echo "$files") || true)"

# The documents Debian asks of every package, as shipped in packaging/.
unpacked="$work/unpacked"
dpkg-deb --extract "$deb" "$unpacked"
doc="$unpacked/usr/share/doc/heatstrip"
cmp -s "$doc/copyright" "$source_dir/packaging/copyright" || fail "copyright differs from packaging/copyright"
if gzip -dc "$doc/changelog.gz" >"$work/changelog" 2>/dev/null; then
  cmp -s "$work/changelog" "$source_dir/packaging/changelog" ||
    fail "changelog.gz does not hold packaging/changelog"
  if command -v dpkg-parsechangelog >/dev/null; then
    top=$(dpkg-parsechangelog --file "$work/changelog" --show-field Version) ||
      fail "dpkg-parsechangelog cannot read changelog.gz"
    [[ ${top:-} == "$(field Version)" ]] || fail "the changelog's latest version '${top:-}' is not the package's"
  fi
else
  fail "changelog.gz is missing or not gzip data"
fi

lint_package() {
  if ! command -v lintian >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "note: lintian is not installed and this is not root, so the package is not linted"
      return
    fi
    echo "installing lintian"
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian; } \
      >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "cannot install lintian"; return; }
  fi
  # Info and pedantic tags are shown, not failed on.
  local status=0
  lintian --fail-on error,warning --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || status=$?
  grep -v 'running with root privileges is not recommended' "$work/lintian.log" | sed 's/^/lintian: /' || true
  ((status == 0)) || fail "lintian reports errors or warnings (status $status)"
}
lint_package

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
# Slim images tell dpkg to leave out /usr/share/doc (path-exclude); that is the machine's choice.
docs_excluded=0
grep -Eqs '^path-exclude[= ]+/usr/share/doc' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* && docs_excluded=1
while read -r path; do
  ((docs_excluded)) && [[ $path == /usr/share/doc/* ]] && continue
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
