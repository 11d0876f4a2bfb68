#!/usr/bin/env bash
# The real program started on a German desktop (LANG=de_DE.UTF-8, on a private Xvfb under
# openbox) speaks German: the German access keys of its menus work (Alt+D, F: "Datei",
# "Öffnen") and open the file dialog, titled "Öffnen"; then Alt+H, I ("Hilfe", "Info") open
# its about box, "Info über Quenvar". The English menus have no "D" menu and no "I" item, and
# would give "Open" and "About Quenvar". (What only the widgets show, Qt's dialog buttons
# among them, tst_translation reads.)
# Usage: german_desktop.sh PROGRAM. Exits 77 (skipped) without Xvfb, openbox, xdotool or xprop.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xdisplay.sh"
program=$1

for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
XVFB_PID=
wm_pid=
app_pid=
cleanup() {
  set +e
  stop_process "$app_pid" "$wm_pid" "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [[ -s $work/app.log ]] && sed 's/^/  program: /' "$work/app.log"
  exit 1
}

start_xvfb "$work" || fail "Xvfb did not start"
export DISPLAY=$XVFB_DISPLAY
mkdir -m 700 "$work/home" "$work/runtime"
HOME=$work/home openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
work_area() { xprop -root _NET_WORKAREA | grep -q '= [0-9]'; }
wait_for 10 work_area || fail "openbox did not start"

# A German session as a desktop sets it up; Qt's own dialogs, not a desktop's.
env -u LC_ALL -u LC_MESSAGES -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u QT_QPA_PLATFORMTHEME -u WAYLAND_DISPLAY \
  LANG=de_DE.UTF-8 LANGUAGE=de_DE:de QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  "$program" >"$work/app.log" 2>&1 &
app_pid=$!

# window TITLE: the id of a visible window of that title, to which Qt may have added the
# program's name. (The titles are compared here: xdotool's patterns do not take UTF-8.)
window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    case $(xdotool getwindowname "$id" 2>/dev/null) in
    "$1" | "$1 — Quenvar")
      echo "$id"
      return
      ;;
    esac
  done
}
titles() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'; }
shown() {
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  [[ -n $(window "$1") ]]
}
wait_for 30 shown Quenvar || fail "no main window within 30 seconds"
frame=$(window Quenvar)
xdotool windowactivate --sync "$frame" >/dev/null 2>&1 || xdotool windowfocus --sync "$frame"
sleep 0.5

xdotool key --delay 200 alt+d f
wait_for 10 shown 'Öffnen' ||
  fail "Alt+D, F did not open a dialog titled 'Öffnen' (windows: $(titles))"
echo "Alt+D, F opened the file dialog 'Öffnen'"
xdotool key Escape
gone() { [[ -z $(window 'Öffnen') ]]; }
wait_for 10 gone || fail "the file dialog did not close on Escape"

xdotool windowactivate --sync "$frame" >/dev/null 2>&1 || xdotool windowfocus --sync "$frame"
xdotool key --delay 200 alt+h i
wait_for 10 shown 'Info über Quenvar' ||
  fail "Alt+H, I did not open 'Info über Quenvar' (windows: $(titles))"
echo "Alt+H, I opened 'Info über Quenvar'"
echo "PASS"
