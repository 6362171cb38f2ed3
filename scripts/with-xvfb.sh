#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs COMMAND with DISPLAY pointing at a private Xvfb on a free
# display number, and stops that server afterwards whatever happens. The server's process
# id is in WITH_XVFB_PID, for figures that count its CPU time.
set -euo pipefail
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$fifo_dir"' EXIT
display=""
if ! read -r -t 15 display <"$fifo_dir/displayfd" || [[ -z "$display" ]]; then
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
status=0
WITH_XVFB_PID=$xvfb_pid DISPLAY=":$display" "$@" || status=$?
exit $status
