#!/usr/bin/env bash
# Compares Quenvar with two editors from Debian, SciTE (GTK, Scintilla) and FeatherPad (Qt 5),
# through their windows on one private Xvfb display with a window manager (openbox): each start
# has a fresh HOME, the keys are real key presses (XTest, through xdotool), the programs run
# in turn within each round and the order rotates from round to round. It prints, and writes
# to a file as a Markdown table for bench/README.md, the median of each program's results and,
# against the best peer of each case, the median of the per-round ratios. See bench/README.md
# for the method and its limits.
#
#   bench/peer_compare.sh [-r ROUNDS] [-c CASES] [-p PEERS] [-b BUILD_DIR] [-o TABLE_FILE]
#                         [-w DIR] [--no-build] [--no-install] [ROUNDS]
#   -r ROUNDS     rounds (default 3)
#   -c CASES      comma-separated, default open,edit,dialog:
#                 open    each file (QUENVAR_PEER_FILES, default the five generated files)
#                         given at the start, until the window is mapped and the program quiet
#                 edit    the 50 MB file: open as above, Select All + Copy, a change (a
#                         character typed and taken back), Save, Select All + Delete, the
#                         session's peak memory (VmHWM); then a paste of the copy into xclip
#                 dialog  started without a file, then File > Open of the 8 MB file with
#                         100,000 sections (QUENVAR_PEER_DIALOG_FILES): from the dialog's
#                         answer, and from the file's first read, until the program is quiet
#   -p PEERS      comma-separated, default scite,featherpad
#   -b BUILD_DIR  the build to measure (default build-release, configured in Release with the
#                 benchmarks and built, unless --no-build)
#   -o FILE       where the Markdown tables go (default BUILD_DIR/peer_compare.md)
#   -w DIR        where its temporary directory goes (default /tmp)
#   --no-install  do not install the packages it needs (xvfb, openbox, xdotool, xclip, the peers)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/xdisplay.sh"
source "$here/scripts/lib/packages.sh"

rounds=3
cases=open,edit,dialog
peers=scite,featherpad
build=$here/build-release
table=
work_parent=
build_it=1
install_it=1
while (($#)); do
  case $1 in
  -r) rounds=$2 && shift ;;
  -c) cases=$2 && shift ;;
  -p) peers=$2 && shift ;;
  -b) build=$(realpath -m "$2") && shift ;;
  -o) table=$2 && shift ;;
  -w) work_parent=$2 && shift ;;
  --no-build) build_it=0 ;;
  --no-install) install_it=0 ;;
  [0-9]*) rounds=$1 ;;
  *)
    sed -n '/^#   bench/,/^#   --no-install/ s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    exit 2
    ;;
  esac
  shift
done
table=${table:-$build/peer_compare.md}
IFS=, read -r -a case_list <<<"$cases"
IFS=, read -r -a peer_list <<<"$peers"
for name in "${case_list[@]}"; do
  [[ $name == @(open|edit|dialog) ]] || { echo "unknown case $name (open, edit, dialog)" >&2; exit 2; }
done
for name in "${peer_list[@]}"; do
  [[ $name == @(scite|featherpad) ]] || { echo "unknown peer $name (scite, featherpad)" >&2; exit 2; }
done
programs=(quenvar "${peer_list[@]}")
has_case() { [[ ,$cases, == *,$1,* ]]; }

if ((install_it)); then
  install_missing xvfb xauth openbox xdotool xclip x11-utils "${peer_list[@]}"
fi
for tool in Xvfb openbox xdotool xclip xwininfo "${peer_list[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (run without --no-install)" >&2; exit 1; }
done
if ((build_it)); then
  echo "Building $build (Release, benchmarks on)" >&2
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENVAR_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build "$build" --parallel "${QUENVAR_BUILD_JOBS:-6}" --target quenvar_make_ini quenvar_open_document >/dev/null
fi
make_ini=$build/bench/quenvar_make_ini
quenvar=$build/bench/quenvar_open_document
for program in "$make_ini" "$quenvar"; do
  [[ -x $program ]] || { echo "missing $program: build the project with -DQUENVAR_BUILD_BENCHMARKS=ON" >&2; exit 1; }
done

mkdir -p "${work_parent:-/tmp}"
work=$(mktemp -d "${work_parent:-/tmp}/quenvar-peer.XXXXXX")
XVFB_PID=
WM_PID=
PROGRAM_PID=
cleanup() {
  [[ -z $PROGRAM_PID ]] || kill -KILL "$PROGRAM_PID" 2>/dev/null || true
  stop_process "$WM_PID" "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

read -r -a open_files <<<"${QUENVAR_PEER_FILES:-1mb-2009.ini 10mb-19658.ini 50mb-98116.ini 8mb-100000.ini 8mb-2000.ini}"
edit_file=50mb-98116.ini
read -r -a dialog_files <<<"${QUENVAR_PEER_DIALOG_FILES:-8mb-100000.ini}"
"$make_ini" "$work/ini"
cp "$work/ini/$edit_file" "$work/original.ini"

start_xvfb "$work" 1600x1000x24 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY
openbox >"$work/openbox.log" 2>&1 &
WM_PID=$!
wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "openbox did not start" >&2; exit 1; }
# It announces itself before it has taken over the screen; a window mapped in between stays
# unmanaged and unmapped.
sleep 1

# --- Sampling -----------------------------------------------------------------------------
# The time in microseconds, and a wait of a few milliseconds, both without starting a process.
now_us() { NOW=${EPOCHREALTIME/./}; }
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }
sample_s=0.004 # between two samples
quiet_us=1000000 # how long a program must stay quiet for an action to count as done

# CPU=nanoseconds of processor time used so far by all threads of the process $1.
read_cpu() {
  local f used _
  CPU=0
  for f in /proc/"$1"/task/*/schedstat; do
    read -r used _ 2>/dev/null <"$f" || continue
    CPU=$((CPU + used))
  done
}
# READ=bytes the process $1 has read so far (by read calls, from files or anything else).
read_bytes() {
  local _
  read -r _ READ 2>/dev/null <"/proc/$1/io" || READ=0
}
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ $state != Z ]]
}
# mark: the start of an action, taken just before its key press: T0 and the processor time
# of the program and the X server at that moment.
mark() {
  read_cpu "$PROGRAM_PID"
  local own=$CPU
  read_cpu "$XVFB_PID"
  BASE_CPU=$((own + CPU))
  read_bytes "$PROGRAM_PID"
  BASE_READ=$READ
  now_us
  T0=$NOW
}
# await CHECK [TIMEOUT_S] [BUSY]: samples the processor time of the program and of the X
# server from T0 on, and the bytes the program reads (READ_AT: the start of the first sample
# in which it read 64 KiB or more). A sample is busy when the two used at least half a processor over it (a caret's blink
# uses a few per cent). The action is done once a sample has been busy (unless BUSY is 0),
# CHECK has succeeded (it sets CHECK_AT to when it saw what it waits for; it is called on every
# sample) and nothing has been busy for quiet_us: DONE is the end of the last busy sample or
# CHECK_AT, the later. Fails when the program ends or the time runs out.
await() {
  local check=$1 timeout_us=$((${2:-120} * 1000000)) need_busy=${3:-1}
  local previous_cpu=$BASE_CPU previous_t=$T0 previous_read=$BASE_READ last_busy=0 checked=0 own end
  CHECK_AT=0 READ_AT=0
  while :; do
    nap "$sample_s"
    read_cpu "$PROGRAM_PID"
    own=$CPU
    read_cpu "$XVFB_PID"
    read_bytes "$PROGRAM_PID"
    now_us
    if (((own + CPU - previous_cpu) * 2 >= (NOW - previous_t) * 1000)); then
      last_busy=$NOW
    fi
    if ((READ_AT == 0 && READ - previous_read >= 65536)); then
      READ_AT=$previous_t
    fi
    previous_cpu=$((own + CPU)) previous_t=$NOW previous_read=$READ
    if "$check"; then checked=1; fi
    end=$((last_busy > CHECK_AT ? last_busy : CHECK_AT))
    if ((checked && (last_busy > 0 || !need_busy) && NOW - end >= quiet_us)); then
      DONE=$end
      return 0
    fi
    if ((NOW - T0 > timeout_us)); then
      echo "  timed out after $((timeout_us / 1000000)) s" >&2
      return 1
    fi
    alive "$PROGRAM_PID" || { echo "  the program ended" >&2 && return 1; }
  done
}
# settle: waits until the program and the X server have been quiet for quiet_us.
settle() {
  mark
  await always_true 120 0 || true
}
always_true() { return 0; }
seconds() { awk -v d="$1" 'BEGIN { printf "%.3f", d / 1e6 }'; }

# --- Checks -------------------------------------------------------------------------------
# One of the program's windows is mapped (sets MAPPED_AT).
window_mapped() {
  ((MAPPED_AT)) && return 0
  xdotool search --onlyvisible --pid "$PROGRAM_PID" >/dev/null 2>&1 || return 1
  MAPPED_AT=$NOW CHECK_AT=$NOW
}
# The clipboard's owner is no longer the marker xclip and answers a request for its formats:
# the program has taken the copy and its event loop runs again.
clipboard_marker() { printf 'marker' | xclip -selection clipboard -i; }
clipboard_taken() {
  ((TAKEN_AT)) && return 0
  local targets
  targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null) || return 1
  [[ $targets != $'TARGETS\nUTF8_STRING' && -n $targets ]] || return 1
  now_us
  TAKEN_AT=$NOW CHECK_AT=$NOW
}
# The saved file: its inode, size or modification time differs from SAVED_BEFORE and it holds
# at least SAVED_MIN bytes; CHECK_AT is the last time it changed (a write in place grows it).
file_state() { stat -c '%i %s %.9Y' "$1" 2>/dev/null || echo gone; }
file_saved() {
  local state
  state=$(file_state "$SAVED_FILE")
  if [[ $state != "$SAVED_LAST" ]]; then
    SAVED_LAST=$state CHECK_AT=$NOW
  fi
  [[ $state != "$SAVED_BEFORE" && $state != gone ]] || return 1
  local size
  size=$(awk '{ print $2 }' <<<"$state")
  ((size >= SAVED_MIN && size <= SAVED_MAX))
}
# The dialog window DIALOG is no longer shown.
dialog_gone() {
  ((GONE_AT)) && return 0
  xwininfo -id "$DIALOG" 2>/dev/null | grep -q 'IsViewable' && return 1
  GONE_AT=$NOW CHECK_AT=$NOW
}

# --- The programs -------------------------------------------------------------------------
program_name() {
  case $1 in
  quenvar) echo Quenvar ;;
  scite) echo SciTE ;;
  featherpad) echo FeatherPad ;;
  esac
}
# launch PROGRAM [--no-open] FILE: starts it on the display with a fresh HOME, with FILE opened
# (Quenvar through File > Open, the dialog answered with it; the peers from their command
# line) or, with --no-open FILE for Quenvar and no file for the peers, empty. Sets
# PROGRAM_PID and T0.
launch() {
  local who=$1
  shift
  local command files=("$@")
  [[ $who == quenvar || ${1-} != --no-open ]] || files=()
  case $who in
  quenvar) command=("$quenvar" "${files[@]}") ;;
  scite) command=(scite "${files[@]}") ;;
  featherpad) command=(featherpad --standalone "${files[@]}") ;;
  esac
  HOME_DIR=$(mktemp -d "$work/home.XXXXXX")
  mkdir -m 700 "$HOME_DIR/run"
  now_us
  T0=$NOW BASE_CPU=0
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" \
    XDG_CACHE_HOME="$HOME_DIR/.cache" XDG_DATA_HOME="$HOME_DIR/.local/share" \
    XDG_RUNTIME_DIR="$HOME_DIR/run" NO_AT_BRIDGE=1 "${command[@]}" >"$HOME_DIR/log" 2>&1 &
  PROGRAM_PID=$!
  read_cpu "$XVFB_PID"
  BASE_CPU=$CPU BASE_READ=0
  MAPPED_AT=0
}
finish() {
  if ! alive "$PROGRAM_PID"; then
    echo "  $(program_name "$1") ended by itself; its output:" >&2
    cat "$HOME_DIR/log" >&2
  fi
  kill -KILL "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=
  rm -rf "$HOME_DIR"
}
rss_mib() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$PROGRAM_PID/status"; }
peak_mib() { awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$PROGRAM_PID/status"; }
# The program's window must have the keyboard focus before keys are sent to it.
focus_program() {
  local window
  window=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | tail -n1)
  [[ -n $window ]] || return 1
  [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]] || xdotool windowactivate --sync "$window"
}
keys() { xdotool key --delay 1 "$@"; }

# record PROGRAM CASE ROUND VALUE
declare -A results
record() {
  results[$1,$2,$3]=$4
  echo "  $2: $4" >&2
}

# open PROGRAM FILE ROUND: from the start until the window is mapped and the program quiet.
case_open() {
  local who=$1 file=$2 round=$3
  launch "$who" "$work/ini/$file"
  if await window_mapped; then
    record "$who" "open $file" "$round" "$(seconds $((DONE - T0)))"
    record "$who" "open $file, peak" "$round" "$(peak_mib)"
  fi
  finish "$who"
}

# edit PROGRAM ROUND: the session on the 50 MB file.
case_edit() {
  local who=$1 round=$2 path=$work/ini/$edit_file
  local bytes crs
  bytes=$(stat -c %s "$path")
  crs=$(tr -cd '\r' <"$path" | wc -c)
  launch "$who" "$path"
  await window_mapped || { finish "$who" && return; }
  record "$who" "edit open" "$round" "$(seconds $((DONE - T0)))"
  focus_program || true

  # Select All + Copy, until the program owns the clipboard and answers it.
  clipboard_marker
  TAKEN_AT=0
  mark
  keys ctrl+a ctrl+c
  local copied=0
  if await clipboard_taken; then
    record "$who" "select all + copy" "$round" "$(seconds $((DONE - T0)))"
    copied=1
  fi

  # A change that leaves the text as it was, so that Save is enabled and writes the same text.
  keys ctrl+Home x BackSpace
  settle

  SAVED_FILE=$path SAVED_BEFORE=$(file_state "$path") SAVED_LAST=$SAVED_BEFORE
  SAVED_MIN=$((bytes - crs)) SAVED_MAX=$((bytes + crs))
  mark
  keys ctrl+s
  if await file_saved; then
    record "$who" "save" "$round" "$(seconds $((DONE - T0)))"
  else
    echo "  not saved: $(file_state "$path")" >&2
  fi

  mark
  keys ctrl+a Delete
  if await always_true; then
    record "$who" "select all + delete" "$round" "$(seconds $((DONE - T0)))"
  fi
  record "$who" "edit peak" "$round" "$(peak_mib)"

  # A paste elsewhere of what was copied: the whole text read from the program by xclip.
  if ((copied)); then
    now_us
    local paste_start=$NOW
    copied=$(xclip -o -selection clipboard | wc -c)
    now_us
    if ((copied >= bytes - crs)); then
      record "$who" "paste" "$round" "$(seconds $((NOW - paste_start)))"
      record "$who" "paste peak" "$round" "$(peak_mib)"
    else
      echo "  the clipboard held $copied bytes of $bytes" >&2
    fi
    settle
  fi

  # Saving now writes an empty file if the Delete took the whole text.
  SAVED_BEFORE=$(file_state "$path") SAVED_LAST=$SAVED_BEFORE SAVED_MIN=0 SAVED_MAX=2
  mark
  keys ctrl+s
  await file_saved 60 0 || echo "  after Select All + Delete and Save the file is $(file_state "$path")" >&2
  finish "$who"
  # The next session gets the original file again.
  cp "$work/original.ini" "$path"
}

# dialog PROGRAM FILE ROUND: started empty; File > Open, the dialog answered with the file;
# from the answer (the Enter in the peers' dialogs, Ctrl+O for Quenvar, whose dialog answers
# at once) until quiet, and from the file's first read until quiet.
case_dialog() {
  local who=$1 dialog_file=$2 round=$3 path=$work/ini/$2
  launch "$who" --no-open "$path"
  await window_mapped || { finish "$who" && return; }
  focus_program || true
  local rss_before
  rss_before=$(rss_mib)
  if [[ $who == quenvar ]]; then
    mark
    keys ctrl+o
    await always_true || { finish "$who" && return; }
  else
    local before
    before=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" | sort)
    keys ctrl+o
    local tries
    DIALOG=
    for ((tries = 100; tries > 0; --tries)); do
      DIALOG=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$PROGRAM_PID" | sort) | head -n1)
      [[ -n $DIALOG ]] && break
      nap 0.1
    done
    [[ -n $DIALOG ]] || { echo "  no open dialog" >&2 && finish "$who" && return; }
    settle
    # GTK's file chooser takes a typed path in its location field, Qt's in its name field.
    [[ $who != scite ]] || keys ctrl+l
    xdotool type --delay 2 "$path"
    settle
    GONE_AT=0
    mark
    keys Return
    await dialog_gone || { finish "$who" && return; }
  fi
  # Quenvar's document windows are not windows of the X server's: the memory tells.
  if (($(rss_mib) - rss_before < $(stat -c %s "$path") / 1048576)); then
    echo "  the file did not open: $((rss_before)) MiB before, $(rss_mib) MiB after" >&2
  else
    record "$who" "dialog $dialog_file" "$round" "$(seconds $((DONE - T0)))"
    ((READ_AT == 0)) || record "$who" "read $dialog_file" "$round" "$(seconds $((DONE - READ_AT)))"
    [[ $who == quenvar ]] || echo "    (the dialog was gone after $(seconds $((GONE_AT - T0))) s)" >&2
  fi
  finish "$who"
}

# --- Rounds -------------------------------------------------------------------------------
for ((round = 0; round < rounds; ++round)); do
  # Each round starts with another program, so that none always finds the caches as the one
  # before it left them.
  order=()
  for ((i = 0; i < ${#programs[@]}; ++i)); do
    order+=("${programs[(i + round) % ${#programs[@]}]}")
  done
  if has_case open; then
    for file in "${open_files[@]}"; do
      for who in "${order[@]}"; do
        echo "round $((round + 1)) open $file: $(program_name "$who")" >&2
        case_open "$who" "$file" "$round"
      done
    done
  fi
  if has_case edit; then
    for who in "${order[@]}"; do
      echo "round $((round + 1)) edit session on $edit_file: $(program_name "$who")" >&2
      case_edit "$who" "$round"
    done
  fi
  if has_case dialog; then
    for file in "${dialog_files[@]}"; do
      for who in "${order[@]}"; do
        echo "round $((round + 1)) File > Open of $file: $(program_name "$who")" >&2
        case_dialog "$who" "$file" "$round"
      done
    done
  fi
done

# --- Tables -------------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# values PROGRAM CASE: the program's results of the case, one a line.
values() {
  local round
  for ((round = 0; round < rounds; ++round)); do
    [[ -z ${results[$1,$2,$round]-} ]] || echo "${results[$1,$2,$round]}"
  done
}
# ratios CASE PEER: Quenvar's result over the peer's, for each round that has both.
ratios() {
  local round
  for ((round = 0; round < rounds; ++round)); do
    [[ -n ${results[quenvar,$1,$round]-} && -n ${results[$2,$1,$round]-} ]] || continue
    awk -v q="${results[quenvar,$1,$round]}" -v p="${results[$2,$1,$round]}" 'BEGIN { if (p > 0) print q / p }'
  done
}
# "1mb-2009.ini" -> "1 MB, 2,009 sections"
describe() {
  local name=${1%.ini}
  local size=${name%%-*} sections=${name#*-}
  printf '%s MB, %s sections' "${size%mb}" "$(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$sections")"
}
with_unit() { if [[ $2 == *peak* ]]; then printf '%s MiB' "$1"; else printf '%s s' "$1"; fi; }

rows=()
labels=()
if has_case edit; then
  rows+=("select all + copy" "select all + delete" "save" "edit peak" "edit open" "paste" "paste peak")
  labels+=("50 MB: Select All + Copy" "50 MB: Select All + Delete" "50 MB: Save"
    "50 MB: peak memory, open + edit session" "50 MB: open, from the start (edit session)"
    "50 MB: the copy pasted elsewhere (read whole by xclip)" "50 MB: peak memory, session and paste")
fi
if has_case dialog; then
  for file in "${dialog_files[@]}"; do
    rows+=("read $file") labels+=("$(describe "$file"): load after the dialog (from the file's first read)")
    rows+=("dialog $file") labels+=("$(describe "$file"): File > Open, from the dialog's answer")
  done
fi
if has_case open; then
  for file in "${open_files[@]}"; do
    rows+=("open $file") labels+=("$(describe "$file"): open, from the start")
  done
  for file in "${open_files[@]}"; do
    rows+=("open $file, peak") labels+=("$(describe "$file"): peak memory of the open")
  done
fi

summary="| case | Quenvar | best peer | ratio |"$'\n'"|---|---|---|---|"$'\n'
detail="| case |"
for who in "${programs[@]}"; do detail+=" $(program_name "$who") |"; done
detail+=$'\n'"|---|"
for who in "${programs[@]}"; do detail+="---|"; done
detail+=$'\n'
for ((i = 0; i < ${#rows[@]}; ++i)); do
  row=${rows[i]}
  quenvar_median=$(values quenvar "$row" | median)
  best='' best_median=
  detail+="| ${labels[i]} |"
  for who in "${programs[@]}"; do
    m=$(values "$who" "$row" | median)
    detail+=" ${m:+$(with_unit "$m" "$row")} |"
    [[ $who != quenvar && -n $m ]] || continue
    if [[ -z $best ]] || awk -v a="$m" -v b="$best_median" 'BEGIN { exit !(a < b) }'; then
      best=$who best_median=$m
    fi
  done
  detail+=$'\n'
  ratio=
  [[ -z $best ]] || ratio=$(ratios "$row" "$best" | median)
  summary+="| ${labels[i]} | ${quenvar_median:+$(with_unit "$quenvar_median" "$row")} |"
  summary+=" ${best:+$(program_name "$best") $(with_unit "$best_median" "$row")} |"
  summary+=" ${ratio:+$(awk -v r="$ratio" 'BEGIN { printf "%.2f×", r }')} |"$'\n'
done

versions="SciTE $(dpkg-query -W -f '${Version}' scite 2>/dev/null || echo '?'),"
versions+=" FeatherPad $(dpkg-query -W -f '${Version}' featherpad 2>/dev/null || echo '?')"
head_line="$(date -u +%Y-%m-%d), $(nproc) processors, $rounds rounds, Xvfb and openbox; $versions;"
head_line+=" medians; ratio: the median of the per-round ratios of Quenvar to the best peer."
{
  echo "$head_line"
  echo
  printf '%s' "$summary"
  echo
  printf '%s' "$detail"
} | tee "$table"
echo "(written to $table)" >&2
