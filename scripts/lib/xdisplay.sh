# Shell helpers for the scripts and tests that run Quenvar on a private virtual X server.
# Source this file; it defines functions only.

# wait_for SECONDS COMMAND...: runs the command every tenth of a second until it succeeds;
# fails once the seconds have run out.
wait_for() {
  local tries=$(($1 * 10))
  shift
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || return 1
    sleep 0.1
  done
}

# start_xvfb WORK_DIR [SCREEN]: starts Xvfb on a display it picks itself (it writes the number
# once it accepts clients), with a screen of the given size (default 1280x1024x24). Sets
# XVFB_PID and XVFB_DISPLAY; on failure prints Xvfb's log and fails.
start_xvfb() {
  local work=$1 screen=${2:-1280x1024x24}
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local tries
  for ((tries = 200; tries > 0; --tries)); do
    [[ -s $work/display ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $work/display ]]; then
    cat "$work/xvfb.log" >&2
    return 1
  fi
  XVFB_DISPLAY=":$(head -n1 "$work/display")"
}

# stop_process PID...: asks each to end, and ends it by force if it has not within five
# seconds. Never waits for longer, whatever state the process is in.
stop_process() {
  local pid
  for pid in "$@"; do
    [[ -n $pid ]] || continue
    kill "$pid" 2>/dev/null || continue
    local tries
    for ((tries = 50; tries > 0; --tries)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
