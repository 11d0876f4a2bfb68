#!/usr/bin/env bash
# Sets Quenvar up (packages and build) and starts it. Without a display it starts its own
# virtual X server (Xvfb), says which display that is, and stops both on Ctrl+C.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
source "$here/scripts/lib/xdisplay.sh"
"$here/scripts/setup.sh"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build_dir/quenvar" "$@"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): starting Quenvar under a virtual X server (Xvfb)."
work=$(mktemp -d)
XVFB_PID=
app_pid=
stop() {
  set +e
  stop_process "$app_pid" "$XVFB_PID"
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

start_xvfb "$work" || {
  echo "Xvfb did not start." >&2
  exit 1
}
display=$XVFB_DISPLAY
echo "Quenvar runs on virtual display $display; stop it with Ctrl+C."
# Nothing shows it on this screen: say how to look at it.
if command -v x11vnc >/dev/null; then
  echo "To see and use it, run: x11vnc -display $display -localhost (then connect a VNC viewer to localhost)"
else
  echo "To see it, take a screenshot: xwd -root -display $display -out quenvar.xwd (xwd is in the x11-apps package;"
  echo "with x11vnc installed, x11vnc -display $display -localhost lets a VNC viewer use it)"
fi

DISPLAY=$display "$build_dir/quenvar" "$@" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
