#!/usr/bin/env bash
# install_tree_test.sh BUILD_DIR SOURCE_DIR: `cmake --install` with a prefix and DESTDIR
# puts exactly the program, its desktop files and its Debian documents under DESTDIR/prefix,
# unchanged.
set -euo pipefail
build=$1
source_dir=$2
source "$(dirname "$0")/program_texts.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/heatstrip-test
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/heatstrip
lib/systemd/system/heatstrip-prometheus.service
share/applications/heatstrip.desktop
share/bash-completion/completions/heatstrip
share/doc/heatstrip/changelog
share/doc/heatstrip/copyright
share/icons/hicolor/scalable/apps/heatstrip.svg
share/man/man1/heatstrip.1"
got=$(cd "$stage" && find . ! -type d | sed 's|^\./||' | sort)
want=$(sed "s|^|${prefix#/}/|" <<<"$expected")
[[ $got == "$want" ]] || fail "installed files differ from the expected set:
$(diff <(echo "$want") <(echo "$got") || true)"

root="$stage$prefix"
declare -A shipped=(
  [share/applications/heatstrip.desktop]=packaging/heatstrip.desktop
  [share/bash-completion/completions/heatstrip]=packaging/heatstrip.bash-completion
  [share/doc/heatstrip/changelog]=packaging/changelog
  [share/doc/heatstrip/copyright]=packaging/copyright
  [share/icons/hicolor/scalable/apps/heatstrip.svg]=packaging/heatstrip.svg
  [share/man/man1/heatstrip.1]=packaging/heatstrip.1
)
for path in "${!shipped[@]}"; do
  [[ -f $root/$path ]] || continue
  cmp -s "$root/$path" "$source_dir/${shipped[$path]}" || fail "$path differs from ${shipped[$path]}"
  [[ $(stat -c %a "$root/$path") == 644 ]] || fail "$path has mode $(stat -c %a "$root/$path"), not 644"
done

# The service as shipped, but for the program's place under this prefix.
unit=lib/systemd/system/heatstrip-prometheus.service
if [[ -f $root/$unit ]]; then
  cmp -s "$root/$unit" <(sed "s|^ExecStart=/usr/bin/heatstrip |ExecStart=$prefix/bin/heatstrip |" \
    "$source_dir/packaging/heatstrip-prometheus.service") || fail "$unit differs from the shipped one"
  [[ $(stat -c %a "$root/$unit") == 644 ]] || fail "$unit has mode $(stat -c %a "$root/$unit"), not 644"
fi

if [[ -x $root/bin/heatstrip ]]; then
  version=$("$root/bin/heatstrip" --version) || fail "the installed heatstrip --version exited with status $?"
  [[ $version == "heatstrip 1.0.0" ]] || fail "the installed heatstrip --version printed '$version'"
else
  fail "bin/heatstrip is not executable"
fi

finish
