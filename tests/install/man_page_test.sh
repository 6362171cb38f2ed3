#!/usr/bin/env bash
# man_page_test.sh BINARY MANPAGE: the manual page documents every option and theme the
# program knows, names no option it lacks, and formats without warnings.
set -euo pipefail
binary=$1
page=$2
source "$(dirname "$0")/program_texts.sh"
load_program_texts "$binary"

# The page as plain words: "\-" is a dash, font changes are dropped.
plain=$(sed -E -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")

# The tags of the .TP items of the OPTIONS section, with their macro names dropped.
tags=$(awk '
  /^\.SH / { in_options = ($0 == ".SH OPTIONS") ; next }
  in_options && tagged { sub(/^\.[A-Z]+ /, ""); print; tagged = 0; next }
  in_options && /^\.TP/ { tagged = 1 }
' <<<"$plain")

tag_options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$tags" | sort -u || true)
for option in "${options[@]}"; do
  grep -qxF -- "$option" <<<"$tag_options" || fail "option $option of --help has no item in the man page"
done

for word in $(grep -oE -- '--[a-z][a-z-]*' <<<"$plain" | sort -u); do
  printf '%s\n' "${options[@]}" | grep -qxF -- "$word" ||
    fail "the man page names $word, which the program's --help does not have"
done

for theme in "${themes[@]}"; do
  grep -qxF -- "$theme" <<<"$tags" || fail "theme $theme of --theme has no item in the man page"
done
# An item that is neither an option nor a known theme is a theme the program lost.
while read -r tag; do
  [[ $tag == -* ]] && continue
  printf '%s\n' "${themes[@]}" | grep -qxF -- "$tag" ||
    fail "the man page lists theme '$tag', which the program's --theme does not list"
done <<<"$tags"

for variable in DISPLAY QUILLKIT_THEME QUILLKIT_RENDER_MODE QUILLKIT_ROUNDED QUILLKIT_NO_CACHE; do
  grep -q "^\.B $variable\$" "$page" || fail "environment variable $variable has no item in the man page"
done

if command -v groff >/dev/null; then
  warnings=$(groff -man -t -ww -z -Tutf8 "$page" 2>&1 || true)
  [[ -z $warnings ]] || fail "groff warns about the man page: $warnings"
else
  echo "note: groff not found, formatting not checked"
fi

finish
