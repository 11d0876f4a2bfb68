#!/usr/bin/env bash
# Sets Quenvar up (packages and build) and starts it. Without a display it starts its own
# virtual X server (Xvfb), says which display that is, and stops both on Ctrl+C.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build_dir/quenvar" "$@"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): starting Quenvar under a virtual X server (Xvfb)."
work=$(mktemp -d)
xvfb_pid=
app_pid=
stop() {
  set +e
  for pid in $app_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((tries = 100; tries > 0; --tries)); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  cat "$work/xvfb.log" >&2
  echo "Xvfb did not start." >&2
  exit 1
fi
display=":$(head -n1 "$work/display")"
echo "Quenvar runs on virtual display $display; stop it with Ctrl+C."

DISPLAY=$display "$build_dir/quenvar" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
