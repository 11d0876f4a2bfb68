#!/usr/bin/env bash
# The real program as a screen reader hears it, read over AT-SPI by read_aloud.py on a private
# X server and session bus (in_session.sh): the program starts on a small volume of its own,
# so that its drive box chooses that volume and a scan of it ends soon, yet lasts long enough
# (sixty thousand folders) for the reader to hear the status line while the scan runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib/xdisplay.sh"
program=$(realpath "$1")

skip() {
  echo "SKIP: $*"
  exit 77
}
if [[ $(id -u) -ne 0 ]]; then
  # A plain user mounts the volume in a user and mount namespace of its own, root there alone.
  unshare --user --map-root-user --mount true 2>/dev/null ||
    skip "mounting a volume of its own needs root or a user namespace, and neither is to be had"
  exec unshare --user --map-root-user --mount bash "${BASH_SOURCE[0]}" "$@"
fi
command -v mount >/dev/null || skip "mount is not installed"

vol=/tmp/qv-reader.$$
mkdir -p "$vol"
cleanup() {
  set +e
  mountpoint -q "$vol" && umount "$vol"
  rmdir "$vol"
}
trap cleanup EXIT
mount -t tmpfs -o size=64m quenvar-reader "$vol" || skip "cannot mount a tmpfs here"

for folder in "$vol"/folder{000..299}; do
  mkdir -p "$folder"/sub{000..199}
done
lines=("[reader]")
for ((i = 1; i < 80; ++i)); do
  lines+=("key$i=value $i")
done
printf '%s\r\n' "${lines[@]}" >"$vol/reader.ini"
# The file's last line has no line break after it.
truncate -s -2 "$vol/reader.ini"

# Inside the session: the program, then the reader.
bash "$here/in_session.sh" bash -c '
  set -euo pipefail
  here=$1 program=$2 vol=$3
  shift 3
  source "$here/../../scripts/lib/xdisplay.sh"
  log=$(mktemp)
  (cd "$vol" && exec "$program") >"$log" 2>&1 &
  app=$!
  status=0
  /usr/bin/python3 "$here/read_aloud.py" "$vol" "$@" || status=$?
  if ((status != 0)) && [[ -s $log ]]; then
    sed "s/^/  program: /" "$log"
  fi
  stop_process "$app"
  rm -f "$log"
  exit "$status"
' reader "$here" "$program" "$vol" reader.ini "${lines[@]}"
