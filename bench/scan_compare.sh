#!/usr/bin/env bash
# Times the tree scanner on a cold and a warm cache against the minimal walker, find, bfs and
# fd, on every processor and on two (taskset -c 0,1): installs the tools it compares against
# when they are missing, makes the benchmark tree once, then runs quenvar_bench_scan both ways.
#   bench/scan_compare.sh [RUNS] [BUILD_DIR] [TREE] [FILES]
# Needs root for the cold rounds (the page cache is dropped before every run) and a build with
# -DQUENVAR_BUILD_BENCHMARKS=ON.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/packages.sh"
runs=${1:-9}
build=${2:-$here/build}
tree=${3:-/tmp/bench/tree}
files=${4:-300000}
make_tree=$build/bench/quenvar_make_tree
bench_scan=$build/bench/quenvar_bench_scan

for program in "$make_tree" "$bench_scan"; do
  [[ -x $program ]] || { echo "missing $program: build with -DQUENVAR_BUILD_BENCHMARKS=ON first" >&2; exit 1; }
done
install_missing findutils bfs fd-find strace util-linux

if [[ ! -d $tree ]]; then
  mkdir -p "$(dirname "$tree")"
  "$make_tree" "$tree" "$files"
fi
if ! { sync && echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null; then
  echo "cannot drop the page cache here (needs root): warm rounds only" >&2
fi

echo "== every processor ($(nproc))"
"$bench_scan" "$tree" "$runs" --cold
echo "== two processors (taskset -c 0,1)"
taskset -c 0,1 "$bench_scan" "$tree" "$runs" --cold
