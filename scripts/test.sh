#!/usr/bin/env bash
# Sets Quenvar up (packages and builds) and runs the whole test suite on Qt's offscreen platform:
# built with GCC (in build/, or QUENVAR_BUILD_DIR) and with clang (in build-clang/, or
# QUENVAR_CLANG_BUILD_DIR), warnings as errors in both, after clang-tidy (the checks of
# .clang-tidy) has found nothing in the sources; and, when run as root, the GCC build
# once more as the unprivileged user nobody, on a copy of the build that nobody may read, so
# that permission bits deny what they deny a plain user.
# QUENVAR_SANITIZE=1 instead builds and runs it with AddressSanitizer (leak detection included,
# Qt's and the system libraries' own leaks suppressed by tests/lsan.supp) and UBSan
# (build-asan/).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$here/scripts/lib/packages.sh"
source "$here/scripts/lib/sanitize.sh"
export QT_QPA_PLATFORM=offscreen

# run_suite BUILD_DIR: every test of the build, in parallel.
run_suite() {
  (cd "$1" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

# run_suite_as_nobody BUILD_DIR: copies the source (for its test scripts) and the build (without
# object files) into a fresh folder owned by nobody, points the copy's CTest files at the copy,
# and runs the suite there as nobody with a home of its own. The package check is left to the
# other runs: CPack would first bring the copied build up to date, which it cannot rebuild, and
# the package's content does not depend on who builds it.
nobody_copy=
run_suite_as_nobody() {
  local build=$1
  nobody_copy=$(mktemp -d "${TMPDIR:-/tmp}/quenvar-nobody.XXXXXX")
  trap 'rm -rf "$nobody_copy"' EXIT
  mkdir "$nobody_copy/source" "$nobody_copy/build" "$nobody_copy/home"
  tar -C "$here" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -C "$nobody_copy/source" -xf -
  tar -C "$build" --exclude='*.o' --exclude='*.a' --exclude=./Testing -cf - . | tar -C "$nobody_copy/build" -xf -
  find "$nobody_copy/build" \( -name "*.cmake" -o -name CMakeCache.txt -o -name DartConfiguration.tcl \) -print0 |
    xargs -0 sed -i -e "s|$build|$nobody_copy/build|g" -e "s|$here|$nobody_copy/source|g"
  chown -R 65534:65534 "$nobody_copy"
  chmod 700 "$nobody_copy/home"
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH="$PATH" HOME="$nobody_copy/home" XDG_RUNTIME_DIR="$nobody_copy/home" LANG="${LANG:-C.UTF-8}" \
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$nobody_copy/build" --label-exclude package --output-on-failure \
    --parallel "$(nproc)" --timeout 600
  rm -rf "$nobody_copy"
  trap - EXIT
}

if [[ "${QUENVAR_SANITIZE:-0}" == 1 ]]; then
  use_sanitizer_build "$here"
  "$here/scripts/setup.sh" -DQUENVAR_WERROR=ON
  run_suite "$QUENVAR_BUILD_DIR"
  exit
fi

gcc_build=${QUENVAR_BUILD_DIR:-"$here/build"}
clang_build=${QUENVAR_CLANG_BUILD_DIR:-"$here/build-clang"}
# build_with COMPILER BUILD_DIR [CMAKE_ARGUMENTS...]: sets up and builds with that compiler,
# warnings as errors. A build folder configured with another compiler starts afresh, since
# CMake would drop every other setting (warnings as errors among them) on changing it.
build_with() {
  local compiler=$1 build=$2 cached
  shift 2
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  if [[ -n $cached && $(readlink -f "$(command -v "$cached")") != $(readlink -f "$(command -v "$compiler")") ]]; then
    echo "$build was configured with $cached: configuring it afresh with $compiler"
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  QUENVAR_BUILD_DIR=$build "$here/scripts/setup.sh" -DQUENVAR_WERROR=ON -DCMAKE_CXX_COMPILER="$compiler" "$@"
}
# run_clang_tidy BUILD_DIR: clang-tidy over every source file of src/, tests/, bench/ and cmake/
# that the build's compile_commands.json compiles, in parallel; fails on any finding (the
# configuration makes every warning an error).
run_clang_tidy() {
  run-clang-tidy -p "$1" -j "$(nproc)" -quiet "^$here/(src|tests|bench|cmake)/"
}
install_missing clang clang-tidy
build_with g++ "$gcc_build"
# The benchmarks are built (not run) in the clang build, so that they keep compiling and are
# checked by clang-tidy with the rest.
build_with clang++ "$clang_build" -DQUENVAR_BUILD_BENCHMARKS=ON

echo "== clang-tidy over the sources"
run_clang_tidy "$clang_build"

echo "== The suite built with GCC, as $(id -un)"
run_suite "$gcc_build"
echo "== The suite built with clang, as $(id -un)"
run_suite "$clang_build"
if [[ $(id -u) -eq 0 ]]; then
  echo "== The suite built with GCC, as the unprivileged user nobody"
  run_suite_as_nobody "$gcc_build"
else
  echo "== Already unprivileged: the runs above were the unprivileged ones"
fi
