#!/usr/bin/env bash
# Sets Quenvar up (packages and build) and starts it. Without a display it starts under Xvfb.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build_dir/quenvar" "$@"
fi
echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): starting Quenvar under a virtual X server (Xvfb)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/quenvar" "$@"
