#!/usr/bin/env bash
# screenshots.sh BINARY OUTDIR: photographs the program's own window in a few looks and
# writes OUTDIR/<look>.png. Each run sees a fixture sensor tree instead of the machine's:
# a copy of tests/fixtures/sysfs/FIXTURE/class (gallery unless the look names another) is
# bind-mounted over /sys/class in a private mount namespace, and its readings drift while
# the window samples them.
#
# The watch is photographed half an hour in, after half a minute: its clocks run 60 times
# as fast and the worker's, which waits for the window to settle, 15 times as slow
# (FAST_CLOCK_PRELOAD, the fast_clock_preload module; by default the one built beside
# BINARY).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "$1")"
mkdir -p "$2"
out="$(realpath "$2")"
preload="${FAST_CLOCK_PRELOAD:-$(dirname "$binary")/libfast_clock_preload.so}"
half_an_hour="LD_PRELOAD=$preload FAST_CLOCK_RATE=60 FAST_CLOCK_OTHER_THREADS_RATE=0.0667"

# name | options | environment | fixture
# 1280x975 is the window openbox gives a maximised window on the 1280x1024 screen: the
# layout depends on the size alone, so the frame is the maximised window's.
looks=(
  "no-theme||"
  "nord|--theme nord|"
  "github-light|--theme github-light|"
  "nord-unrounded|--theme nord|QUILLKIT_ROUNDED=0"
  "maximised-32-zones|--theme nord --geometry 1280x975||workstation_32"
  "watch-30-minutes|--watch --distinct --theme nord|$half_an_hour|watching"
)

source "$here/fixture-photos.sh"
for fixture in gallery workstation_32; do
  copy_fixture "$fixture" "$fixture"
  start_drifting "$fixture"
done
copy_fixture watching gallery
start_drifting watching swing

# The program writes stored (uncompressed) PNG data; deflate it for the gallery when
# python3 is at hand.
recompress() {
  command -v python3 >/dev/null || return 0
  python3 - "$1" <<'EOF'
import struct, sys, zlib
path = sys.argv[1]
data = open(path, "rb").read()
chunks, pos, idat = [], 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    pos += 12 + length
    if kind == b"IDAT":
        idat += body
    else:
        chunks.append((kind, body))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
packed = data[:8]
for kind, body in chunks:
    if kind == b"IEND":
        packed += chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9))
    packed += chunk(kind, body)
open(path, "wb").write(packed)
EOF
}

failed=0
for look in "${looks[@]}"; do
  IFS='|' read -r name options environment fixture <<<"$look"
  fixture=${fixture:-gallery}
  read -ra args <<<"$options"
  read -ra vars <<<"$environment"
  shot="$out/$name.png"
  rm -f "$shot"
  status=0
  photograph "$fixture" "$shot" "${vars[@]}" -- "${args[@]}" >/dev/null || status=$?
  if [[ $status -ne 0 || ! -s "$shot" ]]; then
    echo "screenshots: $name failed (exit status $status)" >&2
    failed=1
    continue
  fi
  recompress "$shot"
  echo "$shot"
done
exit $failed
