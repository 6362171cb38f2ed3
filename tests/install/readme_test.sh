#!/usr/bin/env bash
# readme_test.sh BINARY README: the README quotes the program's --help as it is and shows
# every option of it in use or explained.
set -euo pipefail
binary=$1
readme=$2
source "$(dirname "$0")/program_texts.sh"
load_program_texts "$binary"

# The README's first fenced block that begins with the usage line.
quoted=$(awk '
  /^```/ { if (started) exit; in_block = !in_block; first = 1; next }
  in_block && first { started = /^usage: heatstrip /; first = 0 }
  started { print }
' "$readme")
[[ $quoted == "$("$binary" --help)" ]] || fail "the README's usage block is not the program's --help:
$(diff <(printf '%s\n' "$quoted") <("$binary" --help) || true)"

# Each option appears outside the quoted usage block too.
prose=$(grep -vE '^  --|^usage: ' "$readme")
for option in "${options[@]}"; do
  grep -qF -- "\`$option" <<<"$prose" || grep -qE -- "(^|[ (])$option([ =]|$)" <<<"$prose" ||
    fail "option $option of --help is not shown or explained in the README"
done

finish
