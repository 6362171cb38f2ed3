#!/usr/bin/env bash
# elf_hardening_test.sh BINARY: the built program carries the hardening it is compiled and
# linked with: a position-independent executable, relocations made read-only (GNU_RELRO)
# and resolved at start-up (BIND_NOW), checked (_FORTIFY_SOURCE) libc calls and stack
# canaries imported from libc.
set -euo pipefail
binary=$1
source "$(dirname "$0")/program_texts.sh"

skip_without readelf binutils

header=$(readelf --file-header --wide "$binary")
dynamic=$(readelf --dynamic --wide "$binary")
segments=$(readelf --segments --wide "$binary")
imports=$(dynamic_imports "$binary")

grep -qE 'Type: +DYN' <<<"$header" || fail "not a position-independent executable: $(grep 'Type:' <<<"$header")"
grep -qE '\(FLAGS_1\) +Flags:.* PIE' <<<"$dynamic" || fail "FLAGS_1 lacks PIE"
grep -qE '\(FLAGS\) +.*BIND_NOW' <<<"$dynamic" || fail "no BIND_NOW: symbols are bound lazily"
grep -qE '\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic" || fail "FLAGS_1 lacks NOW"
grep -qE '^ +GNU_RELRO ' <<<"$segments" || fail "no GNU_RELRO segment"
fortified=$(grep -E '^__[a-z_]+_chk$' <<<"$imports" | grep -vx '__stack_chk_fail' || true)
[[ -n $fortified ]] || fail "no fortified __*_chk call imported: built without _FORTIFY_SOURCE?"
grep -qx '__stack_chk_fail' <<<"$imports" || fail "__stack_chk_fail not imported: built without a stack protector?"

echo "fortified calls: $(paste -sd ' ' <<<"$fortified")"
finish
