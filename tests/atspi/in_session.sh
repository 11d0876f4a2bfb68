#!/usr/bin/env bash
# Runs a command as a screen reader's world sees it: on a private virtual X server (Xvfb) and
# a private D-Bus session bus, where AT-SPI's bus and registry start on demand, with Qt's
# AT-SPI bridge on from the start as it is while a reader runs. Skips (77) when a piece of
# that world is not installed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xdisplay.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in Xvfb dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

work=$(mktemp -d)
XVFB_PID=
cleanup() {
  set +e
  stop_process "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || {
  echo "FAIL: Xvfb did not start"
  exit 1
}
# The session's runtime folder, where AT-SPI's bus puts its socket, is private to the run.
mkdir -m 700 "$work/runtime"
export DISPLAY=$XVFB_DISPLAY XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
# AT-SPI's bus starts when first asked for; asked at once, it is there when the command starts,
# and Qt's bridge comes up with the command's first window.
status=0
dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec "$@"' in_session "$@" || status=$?
exit "$status"
