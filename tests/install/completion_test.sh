#!/usr/bin/env bash
# completion_test.sh BINARY SCRIPT: the bash completion offers every option and theme the
# program knows, and completes the values of --theme and --render-mode in both spellings.
set -euo pipefail
binary=$1
script=$2
source "$(dirname "$0")/program_texts.sh"
load_program_texts "$binary"
modes=(immediate dirty retained prerender)

source "$script"
registered=$(complete -p heatstrip 2>/dev/null || true)
[[ $registered == *"-F _heatstrip"* ]] || fail "the script registers no completion function for heatstrip: '$registered'"

# The sorted candidates offered for the command line WORDS..., the last word being the
# one under the cursor. Words are split as bash splits them: with '=' in
# COMP_WORDBREAKS, "--theme=no" is the three words "--theme" "=" "no".
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _heatstrip 2>/dev/null || true
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

sorted() { ((${#@} == 0)) || printf '%s\n' "$@" | sort; }
prefixed() {
  local prefix=$1 word
  shift
  for word; do printf '%s%s\n' "$prefix" "$word"; done
}

# expect "EXPECTED (one per line)" WORDS...
expect() {
  local expected=$1 got
  shift
  got=$(offered "$@")
  [[ $got == "$(sort <<<"$expected")" ]] ||
    fail "${*@Q}<TAB>: expected [$(paste -sd '|' <<<"$expected")], got [$(paste -sd '|' <<<"$got")]"
}

all_themes=$(sorted "${themes[@]}")
all_modes=$(sorted "${modes[@]}")

expect "$(printf '%s\n' --theme --theme=)" heatstrip --th
expect "$all_themes" heatstrip --theme ""
expect "$all_themes" heatstrip --theme =
expect "$(grep '^nord$' <<<"$all_themes")" heatstrip --theme = no
expect "$(grep '^solarized-' <<<"$all_themes" | sed 's/^/--theme=/')" heatstrip --theme=solarized-
expect "$all_themes" heatstrip --verbose --theme ""
expect "--fullscreen" heatstrip --theme --full
expect "$all_modes" heatstrip --render-mode ""
expect "$all_modes" heatstrip --render-mode =
expect "retained" heatstrip --render-mode = ret
expect "$(prefixed --render-mode= "${modes[@]}")" heatstrip --render-mode=
expect "" heatstrip --geometry ""
expect "" heatstrip --interval ""
expect "" heatstrip --samples ""
expect "" heatstrip --every = ""
expect "$(printf '%s\n' --console)" heatstrip --con
expect "$(printf '%s\n' 30s 10m 1h 24h)" heatstrip --watch --span ""
expect "--span=24h" heatstrip --span=2
# A sensor-name pattern: neither file names nor options.
expect "" heatstrip --hide ""
expect "" heatstrip --hide = Co
expect "--distinct" heatstrip --hide "nvme*" --dis
expect "$(printf '%s\n' --geometry --geometry=)" heatstrip --theme nord --geo

# File names, blanks included, after the options that take a file.
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
touch "$files/first run.csv" "$files/shot.png"
cd "$files"
expect "first run.csv" heatstrip --logging "fi"
expect "first run.csv" heatstrip --record = "fi"
expect "shot.png" heatstrip --screenshot = sh
cd - >/dev/null

# Every option of --help is offered, alone and among all options.
every_option=$(offered heatstrip --)
for option in "${options[@]}"; do
  grep -qxF -- "$option" <<<"$every_option" || fail "option $option of --help is not offered after --"
  got=$(offered heatstrip "$option")
  grep -qxF -- "$option" <<<"$got" || fail "option $option is not offered for its own name"
done

finish
