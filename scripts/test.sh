#!/usr/bin/env bash
# Sets Quenvar up (packages and build) and runs the whole test suite on Qt's offscreen platform.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
