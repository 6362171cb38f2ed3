#!/usr/bin/env bash
# run.sh BINARY [ARGS...]: runs heatstrip on $DISPLAY, or, with no display, on a private
# Xvfb, writing a screenshot next to the binary.
set -euo pipefail
binary=$1
shift
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$binary" "$@"
fi
shot="$(cd "$(dirname "$binary")" && pwd)/heatstrip.png"
here="$(cd "$(dirname "$0")" && pwd)"
"$here/with-xvfb.sh" "$binary" --screenshot "$shot" "$@"
