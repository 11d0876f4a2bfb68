#!/usr/bin/env bash
# Monkey run: random real X input (XTEST, through xdotool) against the AddressSanitizer/UBSan
# build of the program on a private Xvfb display, for a given time, on a small volume of INI
# files of its own. Keys, typing, clicks, double clicks, drags and the wheel go anywhere on the
# frame and its dialogs; pastes (Ctrl+V, Shift+Insert, the middle button) come both while
# nothing owns the clipboard and while something does (xclip, or the program itself after a
# copy). Every few seconds it checks that the program
#   - has not died (a signal, or an exit other than a quit it was asked for),
#   - has written no sanitizer report to its standard error,
#   - still answers: its event loop sends back an X _NET_WM_PING within the hang limit.
# A program that quits because the keys said so is started again.
#
# Usage: tests/monkey/run_monkey.sh [--minutes N | --seconds N] [--seed N]
#                                   [--clipboard mixed|none|owner] [--out DIR] [--no-build]
#        tests/monkey/run_monkey.sh --replay DIR/events.log [--out DIR] [--no-build]
# Defaults: 20 minutes, a seed from the clock, the clipboard alternating between no owner and
# an owner. The output folder (default a new /tmp/quenvar-monkey.SEED.XXXXXX) keeps the seed,
# every event sent (events.log, which --replay sends again in order), the program's standard
# error (program.N.log, one per start), backtraces of a hung program, and result.txt.
# Exits 0 when nothing was found, 1 when a crash, a sanitizer report or a hang was, 2 when the
# run could not be set up.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$here/scripts/lib/packages.sh"
source "$here/scripts/lib/sanitize.sh"
source "$here/scripts/lib/xdisplay.sh"

seconds=1200
seed=$(($(date +%s%N) % 1000000000))
clipboard=mixed
out=
build=1
replay=
hang_limit=30
while (($#)); do
  case $1 in
  --minutes) seconds=$(($2 * 60)) && shift ;;
  --seconds) seconds=$2 && shift ;;
  --seed) seed=$2 && shift ;;
  --clipboard) clipboard=$2 && shift ;;
  --out) out=$2 && shift ;;
  --no-build) build=0 ;;
  --replay) replay=$(readlink -f "$2") && shift ;;
  *)
    sed -n '/^# Usage/,/^# run could/p' "$0" >&2
    exit 2
    ;;
  esac
  shift
done
[[ $clipboard == @(mixed|none|owner) ]] || {
  echo "--clipboard is mixed, none or owner" >&2
  exit 2
}
if [[ -n $replay ]]; then
  seed=$(sed -n 's/^# seed //p' "$replay" | head -1)
  clipboard=$(sed -n 's/^# seconds [0-9]* clipboard \([a-z]*\).*/\1/p' "$replay" | head -1)
  clipboard=${clipboard:-mixed}
  [[ -n $seed ]] || {
    echo "$replay is not an events.log of this script" >&2
    exit 2
  }
fi

use_sanitizer_build "$here"
if ((build)); then
  "$here/scripts/setup.sh" -DQUENVAR_WERROR=ON || exit 2
fi
program=$QUENVAR_BUILD_DIR/quenvar
[[ -x $program ]] || {
  echo "$program is not built (leave out --no-build)" >&2
  exit 2
}
# xclip owns the clipboard when the program does not; without it only the program's own copies
# stand for an owner.
install_missing xclip >/dev/null 2>&1 || true
have_xclip=0
command -v xclip >/dev/null && have_xclip=1

out=${out:-$(mktemp -d "${TMPDIR:-/tmp}/quenvar-monkey.$seed.XXXXXX")}
mkdir -p "$out"
out=$(readlink -f "$out")
work=$(mktemp -d "${TMPDIR:-/tmp}/quenvar-monkey-work.XXXXXX")
c++ -std=c++17 -O2 -o "$work/x_ping" "$here/tests/monkey/x_ping.cpp" -lxcb || exit 2

# The program runs as the unprivileged user nobody where this runs as root, so that no random
# Save As in a file dialog can write over a file of the machine.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

vol=$work/volume
mkdir -p "$vol"
mounted=0
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=64m,mode=0755 quenvar-monkey "$vol" 2>/dev/null; then
  mounted=1
fi
XVFB_PID=
WM_PID=
app_pid=
owner_pid=
cleanup() {
  set +e
  stop_process "$owner_pid" "$app_pid" "$WM_PID" "$XVFB_PID"
  ((mounted)) && umount "$vol"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A few INI files of the kinds the program reads: UTF-8, UTF-16 with its mark, Windows-1252,
# many sections, a long line, an empty file, one in a hidden folder, one read-only.
mkdir -p "$vol/apps/one" "$vol/apps/two/deeper/still" "$vol/.hidden" "$vol/readonly"
printf '[General]\r\nname=Monkey\r\npath=C:\\Program Files\\x\r\n\r\n[Window]\r\nleft=10\r\ntop=20\r\n' >"$vol/apps/one/app.ini"
printf '\xff\xfe[\x00u\x00]\x00\r\x00\n\x00k\x00=\x00v\x00\r\x00\n\x00' >"$vol/apps/one/utf16.ini"
printf '[Caf\xe9]\r\nna\xefve=r\xe9sum\xe9\r\n' >"$vol/apps/two/cp1252.ini"
for ((i = 0; i < 300; ++i)); do printf '[section%d]\r\nkey%d=value %d\r\n' "$i" "$i" "$i"; done >"$vol/apps/two/deeper/many.ini"
{
  printf '[long]\r\nline='
  for ((i = 0; i < 2000; ++i)); do printf 'word%d ' "$i"; done
  printf '\r\n'
} >"$vol/apps/two/deeper/still/long.ini"
: >"$vol/empty.ini"
printf '[hidden]\r\n' >"$vol/.hidden/hidden.ini"
printf '[ro]\r\nk=v\r\n' >"$vol/readonly/ro.ini"
printf 'not an ini\n' >"$vol/readme.txt"
mkdir -p "$work/home"
if ((${#as_user[@]})); then
  chown -R 65534:65534 "$vol" "$work/home"
  chown 0:0 "$vol/readonly/ro.ini"
fi
chmod 0444 "$vol/readonly/ro.ini"
chmod 0700 "$work/home"
chmod 0755 "$work"

start_xvfb "$work" 1280x1024x24 || exit 2
export DISPLAY=$XVFB_DISPLAY
unset WAYLAND_DISPLAY
for wm in openbox icewm fluxbox twm; do
  if command -v "$wm" >/dev/null; then
    "$wm" >"$out/wm.log" 2>&1 &
    WM_PID=$!
    break
  fi
done

log() { echo "$(date +%T) $*" | tee -a "$out/monkey.log"; }
{
  echo "# seed $seed"
  echo "# seconds $seconds clipboard $clipboard xclip $have_xclip wm $([[ -n $WM_PID ]] && echo "$wm" || echo none)"
} >"$out/events.log.new"
[[ -n $replay ]] || mv "$out/events.log.new" "$out/events.log"
rm -f "$out/events.log.new"
log "seed $seed, $seconds s, clipboard $clipboard, output in $out"

starts=0
app_log=
frame=
start_program() {
  starts=$((starts + 1))
  app_log=$out/program.$starts.log
  (cd "$vol" && exec "${as_user[@]}" env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/home" \
    LANG="${LANG:-C.UTF-8}" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="$ASAN_OPTIONS" \
    LSAN_OPTIONS="$LSAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS" "$program") </dev/null >"$app_log" 2>&1 &
  app_pid=$!
  find_frame() { frame=$(xdotool search --onlyvisible --name '^Quenvar$' 2>/dev/null | head -1) && [[ -n $frame ]]; }
  if ! wait_for 60 find_frame; then
    finding "the main window did not appear within 60 s of start $starts"
  fi
  log "program started ($starts), pid $app_pid, frame $frame"
}

found=
finding() {
  found=$*
  log "FOUND: $found"
}

sanitizer_report() {
  grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$app_log"
}

# Captures the stacks of every thread of a program that stopped answering.
dump_stacks() {
  if command -v gdb >/dev/null; then
    timeout 120 gdb -p "$app_pid" -batch -ex 'set pagination off' -ex 'thread apply all bt' \
      >"$out/hang.backtrace" 2>&1 || true
    log "stacks of the hung program in $out/hang.backtrace"
  fi
}

quit_asked=0
last_answer=$SECONDS
# check: one round of the watchdog. Sets found on a finding.
check() {
  if sanitizer_report; then
    finding "sanitizer report in $app_log"
    return
  fi
  if ! kill -0 "$app_pid" 2>/dev/null; then
    local status=0
    wait "$app_pid" || status=$?
    if ((status > 128)); then
      finding "the program died of signal $((status - 128)) (see $app_log)"
    elif sanitizer_report; then
      finding "sanitizer report in $app_log"
    elif ((status != 0)); then
      finding "the program ended with status $status (see $app_log)"
    else
      # Ctrl+Q, or File > Exit reached by the keys: a normal end.
      log "the program quit (status 0): starting it again"
      quit_asked=0
      start_program
      last_answer=$SECONDS
    fi
    return
  fi
  # Of the windows named Quenvar (Qt's hidden group leader is one too) the frame is the one
  # that takes part in pings. A frame minimized by the keys or the window manager is shown
  # again, as a user would from the task bar, so that the input keeps reaching the program.
  local window answer=2 candidate
  for candidate in $(xdotool search --name '^Quenvar$' 2>/dev/null); do
    timeout 15 "$work/x_ping" "$candidate" 5000 2>/dev/null
    answer=$?
    if ((answer != 2)); then
      window=$candidate
      break
    fi
  done
  if [[ -n ${window:-} ]]; then
    frame=$window
    if ! xwininfo -id "$frame" 2>/dev/null | grep -q IsViewable; then
      log "the frame is not shown (minimized?): showing it again"
      xdo windowmap "$frame"
      xdo windowactivate "$frame"
    fi
    local X Y WIDTH HEIGHT SCREEN
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$frame" 2>/dev/null | grep -E '^[XY]=[0-9]+$')"
    frame_x=${X:-$frame_x} frame_y=${Y:-$frame_y}
  fi
  if ((answer == 0)); then
    last_answer=$SECONDS
  elif [[ -z ${window:-} ]] && ((quit_asked)); then
    last_answer=$SECONDS # quitting: the frame is gone and the process is ending
  elif ((SECONDS - last_answer > hang_limit)); then
    if [[ -n ${window:-} ]]; then
      finding "the program has not answered for $((SECONDS - last_answer)) s (hang)"
    else
      finding "the program has shown no main window for $((SECONDS - last_answer)) s (hang)"
    fi
    dump_stacks
  fi
}

# --- Events -------------------------------------------------------------------------------
# Each event is one line: generated from the seed, written to events.log, then sent.

keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 9 space Return Return Escape Escape Escape
  Tab shift+Tab BackSpace Delete Up Down Left Right Home End Prior Next shift+Down shift+Right
  shift+End ctrl+Home ctrl+End bracketleft bracketright equal semicolon F3 F5 F6 shift+F6 F10
  alt+f alt+e alt+s alt+w alt+h alt+i alt+n ctrl+a ctrl+c ctrl+x ctrl+v ctrl+z ctrl+s ctrl+o
  ctrl+p ctrl+f ctrl+w ctrl+F4 ctrl+F6 ctrl+Tab shift+Insert ctrl+Insert shift+Delete Menu
  shift+F10 alt+F4 Escape y n)
paste_keys=(ctrl+v shift+Insert ctrl+v)
words=("[section]" "key=value" "Monkey" "x" "[" "]" "=" ";comment" "[General]" "äöü" "€" "  " "tab	here")
clip_kinds=(short ini long empty binary image)

# rnd N: a number below N into r, from the seeded sequence.
rnd() { r=$((RANDOM % $1)); }
# point: a point into pt, as three words: mostly "f X Y" inside the frame (900x650, from its
# top left corner wherever a window manager put it), else "s X Y" anywhere on the screen.
point() {
  rnd 4
  if ((r)); then
    rnd 900 && pt="f $r" && rnd 650 && pt+=" $r"
  else
    rnd 1280 && pt="s $r" && rnd 1024 && pt+=" $r"
  fi
}

next_event() {
  rnd 100
  local w=$r
  if ((w < 34)); then
    rnd ${#keys[@]} && event="key ${keys[r]}"
  elif ((w < 40)); then
    rnd ${#words[@]} && event="type ${words[r]}"
  elif ((w < 56)); then
    point && event="click 1 $pt"
  elif ((w < 62)); then
    point && event="dclick $pt"
  elif ((w < 66)); then
    point && event="click 3 $pt"
  elif ((w < 71)); then
    point && event="click 2 $pt"
  elif ((w < 77)); then
    point && local from=$pt && point && event="drag $from $pt"
  elif ((w < 83)); then
    rnd 4 && local button=$((4 + r)) && rnd 8 && local n=$((r + 1)) && point && event="wheel $button $n $pt"
  elif ((w < 91)); then
    rnd ${#paste_keys[@]} && event="key ${paste_keys[r]}"
  elif ((w < 99)); then
    if [[ $clipboard == none ]]; then
      event="clip none"
    else
      rnd 3
      if [[ $clipboard == mixed ]] && ((r == 0)); then
        event="clip none"
      else
        # Now and then the primary selection, which the middle button pastes, gets the owner.
        rnd ${#clip_kinds[@]} && local kind=${clip_kinds[r]} && rnd 3 && local selections=(clipboard clipboard primary)
        event="clip own $kind ${selections[r]}"
      fi
    fi
  else
    # Now and then quit (the program is started again), otherwise close what is open.
    rnd 4
    if ((r == 0)); then event="quit"; else event="key Escape"; fi
  fi
}

# clip_content KIND: what xclip offers.
clip_content() {
  case $1 in
  short) printf 'pasted' ;;
  ini) printf '[Pasted]\r\nkey=value\r\n\r\n[Second]\r\n' ;;
  long) for ((i = 0; i < 20000; ++i)); do printf 'pasted line %d\n' "$i"; done ;;
  empty) ;;
  binary) printf 'a\0b\xff\xfe\r\x01\n\x7f' ;;
  image) printf '\x89PNG\r\n\x1a\n' ;;
  esac
}

drop_owner() {
  [[ -n $owner_pid ]] && stop_process "$owner_pid"
  owner_pid=
}

# no_owner: makes sure that nothing owns the clipboard or the primary selection: xclip takes
# both (from the program too) and quits, leaving them without an owner.
no_owner() {
  drop_owner
  ((have_xclip)) || return 0
  local selection
  for selection in clipboard primary; do
    printf x | timeout 5 xclip -quiet -selection "$selection" -i >/dev/null 2>&1 &
    local pid=$!
    sleep 0.2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}

own() {
  drop_owner
  ((have_xclip)) || return 0
  local kind=$1 selection=$2 target=UTF8_STRING
  [[ $kind == image ]] && target=image/png
  clip_content "$kind" >"$work/clip"
  xclip -quiet -selection "$selection" -t "$target" -i "$work/clip" >/dev/null 2>&1 &
  owner_pid=$!
}

xdo() { timeout 10 xdotool "$@" >/dev/null 2>&1; }

# at WHERE X Y: the screen point into ax, ay ("f": from the frame's corner, "s": the screen's).
frame_x=0
frame_y=0
at() {
  ax=$2 ay=$3
  if [[ $1 == f ]]; then ax=$((ax + frame_x)) ay=$((ay + frame_y)); fi
}

send_event() {
  local what=$1
  shift
  case $what in
  key) xdo key -- "$1" ;;
  type) xdo type --delay 8 -- "$*" ;;
  click) at "$2" "$3" "$4" && xdo mousemove "$ax" "$ay" click "$1" ;;
  dclick) at "$1" "$2" "$3" && xdo mousemove "$ax" "$ay" click --repeat 2 --delay 60 1 ;;
  drag)
    at "$1" "$2" "$3" && local x1=$ax y1=$ay
    at "$4" "$5" "$6" && xdo mousemove "$x1" "$y1" mousedown 1 mousemove $(((x1 + ax) / 2)) $(((y1 + ay) / 2)) \
      mousemove "$ax" "$ay" mouseup 1
    ;;
  wheel) at "$3" "$4" "$5" && xdo mousemove "$ax" "$ay" click --repeat "$2" --delay 15 "$1" ;;
  clip)
    if [[ $1 == none ]]; then
      no_owner
    else
      own "$2" "$3"
    fi
    ;;
  quit)
    quit_asked=1
    xdo key ctrl+q
    ;;
  esac
}

# --- The run ------------------------------------------------------------------------------

RANDOM=$seed
[[ $clipboard == owner ]] || no_owner
start_program
if [[ $clipboard == owner ]]; then
  own ini clipboard
fi

events=0
started=$SECONDS
last_check=$SECONDS
replay_lines=()
if [[ -n $replay ]]; then
  mapfile -t replay_lines < <(grep -v '^#' "$replay" | cut -d' ' -f3-)
  seconds=$((1 << 30))
  log "replaying ${#replay_lines[@]} events of $replay"
fi
while [[ -z $found ]] && ((SECONDS - started < seconds)); do
  if [[ -n $replay ]]; then
    ((events < ${#replay_lines[@]})) || break
    event=${replay_lines[events]}
  else
    next_event
    echo "$events $((SECONDS - started)) $event" >>"$out/events.log"
  fi
  # shellcheck disable=SC2086 # an event's words are its arguments
  send_event $event
  events=$((events + 1))
  # In owner mode something owns the clipboard again at once after the program's own copy
  # ended or xclip lost it.
  if [[ $clipboard == owner && -n $owner_pid ]] && ! kill -0 "$owner_pid" 2>/dev/null; then
    own ini clipboard
  fi
  if ((SECONDS - last_check >= 2)); then
    check
    last_check=$SECONDS
    ((events % 500 < 20)) && log "$events events, $((SECONDS - started)) s, $starts start(s)"
  fi
  sleep 0.0$((events % 5))
done
[[ -n $found ]] || check

{
  echo "seed: $seed"
  echo "clipboard: $clipboard (xclip: $have_xclip)"
  echo "window manager: $([[ -n $WM_PID ]] && echo "$wm" || echo none)"
  echo "seconds: $((SECONDS - started))"
  echo "events: $events"
  echo "program starts: $starts"
  echo "result: ${found:-nothing found}"
} >"$out/result.txt"
log "done: $events events in $((SECONDS - started)) s, $starts start(s): ${found:-nothing found}"
[[ -z $found ]]
