# shellcheck shell=bash
# fixture-photos.sh, sourced by screenshots.sh and contact-sheet.sh (which set $here, the
# scripts folder, and $binary): photographs of the program's own window, each taken with
# --screenshot under a private Xvfb while a copy of a fixture sensor tree, its readings
# drifting, is bind-mounted over /sys/class in a private mount namespace (with-sys-class.sh).

trees="$(mktemp -d)"
writers=()
stop_drifting() {
  for writer in "${writers[@]}"; do
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
  done
  rm -rf "$trees"
}
trap stop_drifting EXIT

# copy_fixture NAME FIXTURE: tests/fixtures/sysfs/FIXTURE/class becomes tree NAME.
copy_fixture() {
  mkdir -p "$trees/$1"
  cp -r "$here/../tests/fixtures/sysfs/$2/class" "$trees/$1/class"
}

# start_drifting NAME [swing]: the readings of tree NAME move while the window samples
# them (drift-sensors.sh).
start_drifting() {
  "$here/drift-sensors.sh" "$trees/$1" "${@:2}" &
  writers+=($!)
}

# photograph NAME SHOT [VAR=VALUE...] -- [OPTION...]: one run of the program on tree NAME
# with these settings and options, writing SHOT; returns the run's exit status.
photograph() {
  local tree=$1 shot=$2 vars=()
  shift 2
  while [[ $1 != -- ]]; do
    vars+=("$1")
    shift
  done
  shift
  timeout 90 "$here/with-xvfb.sh" "$here/with-sys-class.sh" "$trees/$tree" \
    env -u QUILLKIT_THEME -u QUILLKIT_RENDER_MODE -u QUILLKIT_ROUNDED -u QUILLKIT_NO_CACHE \
    "${vars[@]}" "$binary" "$@" --quiet --screenshot "$shot"
}
