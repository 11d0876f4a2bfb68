#!/usr/bin/env bash
# Runs a test program on its own virtual X server with Qt's X11 platform, for what Qt's
# offscreen platform does not do (it drops every drag at once). Skips (77) without Xvfb.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped" >&2
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
