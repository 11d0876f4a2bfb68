#!/usr/bin/env bash
# Sets Quenvar up (packages and build) and runs the whole test suite on Qt's offscreen platform.
# Warnings are errors here. QUENVAR_SANITIZE=1 builds and runs it with AddressSanitizer (leak
# detection included, Qt's and the system libraries' own leaks suppressed by tests/lsan.supp)
# and UBSan instead (build-asan/).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ "${QUENVAR_SANITIZE:-0}" == 1 ]]; then
  export QUENVAR_BUILD_DIR=${QUENVAR_BUILD_DIR:-"$here/build-asan"}
  export QUENVAR_BUILD_TYPE=Debug
  export CXXFLAGS="${CXXFLAGS:-} -fsanitize=address,undefined -fno-omit-frame-pointer"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh" -DQUENVAR_WERROR=ON
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
