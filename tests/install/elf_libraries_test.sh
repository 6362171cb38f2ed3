#!/usr/bin/env bash
# elf_libraries_test.sh BINARY: the built program needs libX11 and libc (and the dynamic
# loader, which is there anyway) and nothing else.
# Every other shared library costs its pages in every run: the C++ runtime is linked in
# statically, and nothing may call the maths library (at -Os a std::floor, std::ceil or
# std::trunc becomes a call into libm).
set -euo pipefail
binary=$1
source "$(dirname "$0")/program_texts.sh"

skip_without readelf binutils

needed=$(readelf --dynamic --wide "$binary" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]$/\1/p' | grep -v '^ld-' | sort)
[[ $needed == "$(printf 'libX11.so.6\nlibc.so.6')" ]] ||
  fail "needs $(paste -sd ' ' <<<"$needed"), not just libX11.so.6 and libc.so.6"
imports=$(dynamic_imports "$binary")
maths=$(grep -xE '(floor|ceil|trunc|round|lround|sqrt|pow|exp|log|fmod)f?' <<<"$imports" || true)
[[ -z $maths ]] || fail "imports maths functions: $(paste -sd ' ' <<<"$maths")"
finish
