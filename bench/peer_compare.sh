#!/usr/bin/env bash
# Opens the generated INI files in Quenvar and in FeatherPad, a Qt text editor from Debian,
# side by side on one Xvfb display, runs interleaved, each start with a fresh HOME, and reports
# medians of: the time from the start until the window is mapped, the time until the window
# is mapped and the process's CPU has gone quiet (its file shown and idle), and peak memory.
#   bench/peer_compare.sh [RUNS] [BUILD_DIR]
# Needs: Xvfb, xdotool, featherpad (apt-get install xvfb xdotool featherpad) and a build of
# the project (quenvar_make_ini and quenvar_open_document from bench/).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/xdisplay.sh"
runs=${1:-5}
build=${2:-$here/build}
make_ini=$build/bench/quenvar_make_ini
quenvar=$build/bench/quenvar_open_document

for tool in Xvfb xdotool featherpad; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install xvfb xdotool featherpad" >&2; exit 1; }
done
for program in "$make_ini" "$quenvar"; do
  [[ -x $program ]] || { echo "missing $program: build the project first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quenvar-peer.XXXXXX)
XVFB_PID=
cleanup() {
  stop_process "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

"$make_ini" "$work/ini"
# QUENVAR_PEER_FILES picks some of them, e.g. "1mb-2009.ini 8mb-2000.ini".
read -r -a files <<<"${QUENVAR_PEER_FILES:-1mb-2009.ini 10mb-19658.ini 50mb-98116.ini 8mb-100000.ini 8mb-2000.ini}"

start_xvfb "$work" 1600x1000x24 || { echo "Xvfb did not start" >&2; exit 1; }
display=$XVFB_DISPLAY
export DISPLAY=$display # for xdotool

now_ns() { date +%s%N; }

# Starts a program on the display with a fresh HOME and prints "mapped idle peak": seconds
# until its window was mapped, seconds until it was mapped and quiet, and its peak memory in
# MiB. Quiet: no sample in the last second that used the CPU steadily (two ticks or more
# since the sample before); single ticks, such as a blinking caret's, do not count as work.
measure() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -m 700 "$home/run"
  local start
  start=$(now_ns)
  env -i PATH="$PATH" DISPLAY="$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    "$@" >"$home/log" 2>&1 &
  local pid=$! mapped=0 busy=$start ticks=0 previous=0 t f=()
  while :; do
    t=$(now_ns)
    ((t - start > 300000000000)) && break
    if ((mapped == 0)) && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      mapped=$t
    fi
    read -r -a f 2>/dev/null <"/proc/$pid/stat" || break
    if [[ ${f[2]} == Z ]]; then
      break
    fi
    ticks=$((f[13] + f[14]))
    ((ticks - previous >= 2)) && busy=$t
    previous=$ticks
    if ((mapped > 0 && t - busy > 1000000000 && t - mapped > 1000000000)); then
      break
    fi
    sleep 0.02
  done
  local peak status=0
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  local state
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
  if [[ $state == Z || $state == gone ]]; then
    wait "$pid" || status=$?
    echo "$* ended by itself (status $status) before it was idle:" >&2
    cat "$home/log" >&2
  fi
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  local idle=$((busy > mapped ? busy : mapped))
  awk -v m=$((mapped - start)) -v i=$((idle - start)) -v p="$peak" \
    'BEGIN { printf "%.3f %.3f %.0f\n", m / 1e9, i / 1e9, p / 1024 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A results
for ((run = 0; run < runs; ++run)); do
  for file in "${files[@]}"; do
    # The order of the two programs alternates, so that neither always finds a warmer cache.
    if ((run % 2 == 0)); then order=(quenvar peer); else order=(peer quenvar); fi
    for who in "${order[@]}"; do
      if [[ $who == quenvar ]]; then
        line=$(measure "$quenvar" "$work/ini/$file")
      else
        line=$(measure featherpad --standalone "$work/ini/$file")
      fi
      results[$who,$file]+="$line"$'\n'
      echo "run $((run + 1)) $file $who: $line" >&2
    done
  done
done

column() { printf '%s' "${results[$1,$2]}" | awk -v c="$3" 'NF { print $c }' | median; }

echo "Xvfb $display, $runs runs each, interleaved; medians. mapped, idle: seconds from the start; peak: MiB."
printf '%-16s %9s %9s %9s | %9s %9s %9s | %7s %7s\n' file "q mapped" "q idle" "q peak" "fp mapped" "fp idle" \
  "fp peak" "idle" "peak"
for file in "${files[@]}"; do
  qm=$(column quenvar "$file" 1) qi=$(column quenvar "$file" 2) qp=$(column quenvar "$file" 3)
  pm=$(column peer "$file" 1) pi=$(column peer "$file" 2) pp=$(column peer "$file" 3)
  awk -v f="$file" -v qm="$qm" -v qi="$qi" -v qp="$qp" -v pm="$pm" -v pi="$pi" -v pp="$pp" 'BEGIN {
    printf "%-16s %9.3f %9.3f %9.0f | %9.3f %9.3f %9.0f | %6.2fx %6.2fx\n", f, qm, qi, qp, pm, pi, pp, qi / pi, qp / pp }'
done
echo "q: Quenvar (quenvar_open_document), fp: FeatherPad $(featherpad --version 2>/dev/null | head -n1 | awk '{print $2}');" \
  "the last two columns are Quenvar's idle time and peak memory over FeatherPad's."
