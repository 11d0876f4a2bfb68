#!/usr/bin/env bash
# The real program on a real X server (Xvfb): first under a window manager (openbox), at the
# normal scale and at twice it, its whole frame within the work area; then, driven with real X
# input (the XTEST extension, through xdotool): scan a small volume of its own, open a long entry by double-clicking its
# pop-up, over the list and beyond it; close documents with Ctrl+W (which asks) and Ctrl+F4
# (which does not); find a word and type over it; then scan again by double-clicking the drive
# box and open the new entry with Enter; last, start it with files named on its command line.
# Each step is checked from outside: a document that opened is edited and saved through its
# File menu or its keys, and the file on the volume shows it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xdisplay.sh"
program=$1
layout_tool=$2

skip() {
  echo "SKIP: $*"
  exit 77
}
[[ $(id -u) -eq 0 ]] || skip "mounting a volume of its own needs root"
for tool in Xvfb xdotool mount umount openbox xprop xwininfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

vol=/tmp/qv.$$
work=$(mktemp -d)
mkdir -p "$vol"
XVFB_PID=
app_pid=
wm_pid=
cleanup() {
  set +e
  stop_process "$app_pid" "$wm_pid" "$XVFB_PID"
  mountpoint -q "$vol" && umount "$vol"
  rm -rf "$vol" "$work"
}
trap cleanup EXIT
# strictatime: every read of a file shows in its access time, so the script can tell when the
# program has read a file to open it.
mount -t tmpfs -o size=4m,strictatime quenvar-e2e "$vol" || skip "cannot mount a tmpfs here"

fail() {
  echo "FAIL: $*"
  [[ -s $work/app.log ]] && sed 's/^/  program: /' "$work/app.log"
  exit 1
}

long_dir="$vol/deeply/nested/folder/with/a/rather/long/name"
mkdir -p "$long_dir"
printf '[a]\r\n' >"$vol/a.ini"
printf '[settings]\r\nkey=value\r\n' >"$long_dir/settings.ini"
# A short entry after the long one: the list's entries are then no wider than the list.
mkdir -p "$vol/z"
printf '[z]\r\n' >"$vol/z/z.ini"

start_xvfb "$work" || fail "Xvfb did not start"
export DISPLAY=$XVFB_DISPLAY
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

find_frame() { frame=$(xdotool search --onlyvisible --name '^Quenvar$' 2>/dev/null | head -1) && [[ -n $frame ]]; }

# With a window manager, the whole frame, its title bar and borders included, lies within the
# screen's work area when it first shows, at the normal scale and at twice it.
HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
work_area() { xprop -root _NET_WORKAREA | grep -q '= [0-9]'; }
wait_for 10 work_area || fail "openbox did not start"
read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')
frame_fits() { # window: decorated, and its frame within the work area
  local left right top bottom ax ay width height
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | sed 's/,/ /g')
  [[ -n $bottom ]] || return 1
  ((left + right + top + bottom > 0)) || return 1
  read -r ax ay width height < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  frame_geometry="$((width + left + right))x$((height + top + bottom))+$((ax - left))+$((ay - top))"
  ((ax - left >= area_x && ay - top >= area_y &&
    ax + width + right <= area_x + area_w && ay + height + bottom <= area_y + area_h))
}
for scale in 1 2; do
  (cd "$vol" && QT_SCALE_FACTOR=$scale exec "$program") </dev/null >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for 20 find_frame || fail "the main window was not shown at scale $scale"
  wait_for 10 frame_fits "$frame" ||
    fail "at scale $scale the frame ${frame_geometry:-(undecorated)} leaves the work area ${area_w}x$area_h+$area_x+$area_y"
  stop_process "$app_pid"
  app_pid=
  echo "ok: at scale $scale the whole frame, $frame_geometry, is within the work area"
done
# The input steps below run without the window manager, as the layout tool sees the frame.
stop_process "$wm_pid"
wm_pid=

# Where the controls lie in a frame laid out on this server with the program's style and fonts.
declare -A x y w h
while read -r name cx cy cw ch; do
  x[$name]=$cx y[$name]=$cy w[$name]=$cw h[$name]=$ch
done < <("$layout_tool")
[[ -n ${x[LLB1]:-} ]] || fail "the layout tool printed nothing"

(cd "$vol" && exec "$program") </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
wait_for 20 find_frame || fail "the main window was not shown"
eval "$(xdotool getwindowgeometry --shell "$frame")"
origin_x=$X origin_y=$Y
((WIDTH == w[frame] && HEIGHT == h[frame])) || fail "frame is ${WIDTH}x$HEIGHT, the layout tool's ${w[frame]}x${h[frame]}"

at() { # name dx dy: a point inside a control
  echo $((origin_x + x[$1] + $2)) $((origin_y + y[$1] + $3))
}
row() { # the middle of a list entry
  at LLB1 20 $((14 * $1 + 7))
}
click_at() { xdotool mousemove --sync $1 $2 click 1; }
double_click_at() { xdotool mousemove --sync $1 $2 click --repeat 2 --delay 80 1; }
contains() { grep -q "$2" "$1"; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
read_at() { stat -c %x "$1"; }
read_since() { [[ $(read_at "$1") != "$2" ]]; }
opened() { # file access-time: waits until the program has read the file since then
  wait_for 10 read_since "$1" "$2" || fail "the program did not read $1"
}
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
save_typed() { # types text into the active document and saves it through its File menu
  xdotool type --delay 30 "$1"
  xdotool key --delay 100 alt+f s
}

# Scan, then focus the list, rest the mouse on the long entry and double-click its pop-up.
click_at $(at ScanButton $((w[ScanButton] / 2)) $((h[ScanButton] / 2)))
# The scan is done with the list when its second entry shows.
read -r list_x list_y < <(at LLB1 2 $((14 + 2)))
"$layout_tool" --wait-for-ink "$list_x" "$list_y" 60 10 || fail "the scan listed nothing"
click_at $(row 0)
# The pointer's moves reach the program in order, before the clicks: the pop-up shows on the
# first, under the pointer, and the next moves over it.
xdotool mousemove --sync $(row 1)
xdotool mousemove --sync $(($(row 1 | cut -d' ' -f1) + 3)) $(row 1 | cut -d' ' -f2)
before=$(read_at "$long_dir/settings.ini")
double_click_at $(($(row 1 | cut -d' ' -f1) + 3)) $(row 1 | cut -d' ' -f2)
opened "$long_dir/settings.ini" "$before"
save_typed "E2E-POPUP"
wait_for 10 contains "$long_dir/settings.ini" E2E-POPUP ||
  fail "double-clicking the pop-up opened no document on the long entry"
echo "ok: double-clicking the long entry's pop-up opened it"

# The part of the pop-up beyond the list's right edge: a double click there opens the entry too.
click_at $(row 0)
xdotool mousemove --sync $(row 1)
beyond_x=$((origin_x + x[LLB1] + w[LLB1] + 40))
row1_y=$(row 1 | cut -d' ' -f2)
xdotool mousemove --sync $beyond_x $row1_y
before=$(read_at "$long_dir/settings.ini")
double_click_at $beyond_x $row1_y
opened "$long_dir/settings.ini" "$before"
save_typed "E2E-BEYOND"
wait_for 10 contains "$long_dir/settings.ini" E2E-BEYOND ||
  fail "double-clicking the pop-up beyond the list opened no document on the long entry"
echo "ok: double-clicking the pop-up beyond the list opened the entry"

# Ctrl+W is the document's Close: it asks, and Enter (Yes) saves and closes. The document
# saved is still the active one.
xdotool type --delay 30 "E2E-CTRLW"
xdotool key ctrl+w
wait_for 5 shown '^Please Confirm$' || fail "Ctrl+W closed a modified document without asking"
xdotool key Return
wait_for 10 contains "$long_dir/settings.ini" E2E-CTRLW || fail "Yes to Ctrl+W's question did not save"
echo "ok: Ctrl+W asked before closing, and Yes saved"

# Ctrl+F4 closes the active document as its close box does, without asking: the keys then
# reach the document beneath, the first one opened on the long entry.
click_at $(row 0)
before=$(read_at "$vol/a.ini")
xdotool key Return
opened "$vol/a.ini" "$before"
xdotool type --delay 30 "E2E-LOST"
xdotool key ctrl+F4
save_typed "E2E-F4"
wait_for 10 contains "$long_dir/settings.ini" E2E-F4 ||
  fail "Ctrl+F4 did not close the document (or the keys did not reach the one beneath)"
contains "$vol/a.ini" E2E-LOST && fail "the document that Ctrl+F4 closed was saved"
shown '^Please Confirm$' && fail "Ctrl+F4 asked before closing"
echo "ok: Ctrl+F4 closed the document without asking"

# Find Next selects the match and hands the keyboard back to the document: what is typed then
# replaces the match there, not the text in the find dialog.
xdotool key ctrl+f
wait_for 5 shown '^Find$' || fail "Ctrl+F showed no find dialog"
find_window=$(xdotool search --onlyvisible --name '^Find$' | head -1)
wait_for 5 focused "$find_window" || fail "the find dialog did not take the keyboard"
xdotool type --delay 30 "settings"
xdotool key Return
wait_for 5 focused "$frame" || fail "Find Next did not hand the keyboard back to the frame"
xdotool type --delay 30 "E2E-FIND"
xdotool key ctrl+s
wait_for 10 contains "$long_dir/settings.ini" '\[E2E-FIND\]' ||
  fail "after Find Next the typed text did not reach the document"
echo "ok: after Find Next the keys went to the document"

# Another scan, by double-clicking the drive box: only the new file is listed then.
rm -rf "$vol/deeply" "$vol/a.ini" "$vol/z"
printf '[b]\r\n' >"$vol/b.ini"
double_click_at $(at DS1 $((w[DS1] / 2)) $((h[DS1] / 2)))
# Until the new scan lists it there is no entry to select, and Enter opens nothing.
before=$(read_at "$vol/b.ini")
open_first_entry() {
  click_at $(row 0)
  xdotool key Return
  wait_for 1 read_since "$vol/b.ini" "$before"
}
wait_for 10 open_first_entry || fail "double-clicking the drive box listed nothing to open"
save_typed "E2E-DRIVE"
wait_for 10 contains "$vol/b.ini" E2E-DRIVE ||
  fail "double-clicking the drive box did not scan again (or Enter opened nothing)"
echo "ok: double-clicking the drive box scanned, and Enter opened the entry"

# Started with files named on its command line, the program opens each in a document window
# as File > Open does: a relative name against its folder, the last one active, taking the keys.
stop_process "$app_pid"
printf '[c]\r\n' >"$vol/c.ini"
printf '[d]\r\n' >"$vol/d.ini"
before_c=$(read_at "$vol/c.ini")
before_d=$(read_at "$vol/d.ini")
(cd "$vol" && exec "$program" c.ini "$vol/d.ini") </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
wait_for 20 find_frame || fail "started with files, the main window was not shown"
opened "$vol/c.ini" "$before_c"
opened "$vol/d.ini" "$before_d"
xdotool windowfocus --sync "$frame"
wait_for 5 focused "$frame" || fail "the frame started with files did not take the keyboard"
xdotool type --delay 30 "E2E-ARGS"
xdotool key ctrl+s
wait_for 10 contains "$vol/d.ini" E2E-ARGS || fail "the files named on the command line opened no document"
contains "$vol/c.ini" E2E-ARGS && fail "the keys went to the first file named, not the last"
echo "ok: the files named on the command line opened, the last one active"
