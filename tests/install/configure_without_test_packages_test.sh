#!/usr/bin/env bash
# configure_without_test_packages_test.sh CMAKE SOURCE_DIR: the program configures and its
# build needs nothing of GoogleTest, libpng or libXtst, the packages only the tests use;
# configuring says which of them are missing and leaves the tests out.
set -euo pipefail
cmake=$1
source_dir=$2
ctest="$(dirname "$cmake")/ctest"
source "$(dirname "$0")/program_texts.sh"

if ! command -v ninja >/dev/null; then
  echo "SKIP: ninja not found (Debian package ninja-build)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# As if the packages were absent: GoogleTest and libpng are never looked for, and libXtst's
# header is taken as not found.
if ! "$cmake" -S "$source_dir" -B "$scratch" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DX11_Xtst_INCLUDE_PATH= >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  fail "configuring without the test packages failed"
  finish
fi
grep -q 'the tests are not built, missing GoogleTest (libgtest-dev), libpng (libpng-dev), libXtst (libxtst-dev)' \
  "$scratch/configure.log" || fail "configuring did not name the missing test packages"
listed=$(cd "$scratch" && "$ctest" -N 2>&1 | sed -n 's/^Total Tests: *//p')
[[ $listed == 0 ]] || fail "the tree still lists ${listed:-unknown} tests"

commands=$(ninja -C "$scratch" -t commands heatstrip)
[[ -n $commands ]] || fail "no build commands for the program"
for word in gtest gmock libpng -lpng Xtst; do
  grep -qi -- "$word" <<<"$commands" && fail "building the program involves $word"
done
finish
