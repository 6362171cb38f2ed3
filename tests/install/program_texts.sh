# shellcheck shell=bash
# Sourced by the install tests: how a check fails or is skipped, and what the built program
# itself says about its options and themes, so that the shipped files are checked against
# the program and not a copy.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Stops the test as skipped (status 77) when COMMAND is missing, naming the Debian PACKAGE.
skip_without() {
  command -v "$1" >/dev/null && return
  echo "SKIP: $1 not found (Debian package $2)"
  exit 77
}

# The symbols BINARY takes from shared libraries, one per line, without their versions.
dynamic_imports() {
  readelf --dyn-syms --wide "$1" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' | sort -u
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Every long option named in the program's --help, one per line.
program_options() {
  local help
  help=$("$1" --help) || { echo "FAIL: $1 --help exited with status $?" >&2; return 1; }
  grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u
}

# Every theme id of the program's bare --theme listing, one per line, in listing order.
program_themes() {
  local listing
  listing=$("$1" --theme) || { echo "FAIL: $1 --theme exited with status $?" >&2; return 1; }
  sed -nE 's/^  ([a-z0-9-]+) .*/\1/p' <<<"$listing"
}

# Reads the program's texts into the arrays options and themes, or stops the test.
load_program_texts() {
  local text
  text=$(program_options "$1") || exit 1
  mapfile -t options <<<"$text"
  text=$(program_themes "$1") || exit 1
  mapfile -t themes <<<"$text"
  if [[ ${#options[@]} -lt 2 || -z ${options[0]} ]]; then
    echo "FAIL: $1 --help names no options" >&2
    exit 1
  fi
  if [[ -z ${themes[0]:-} ]]; then
    echo "FAIL: $1 --theme lists no themes" >&2
    exit 1
  fi
}
