#!/usr/bin/env bash
# Installs what Quenvar needs to build and test on Debian 12, then configures and builds it.
# Safe to run again: packages already present are left alone and the build is incremental.
# Arguments go to CMake's configure step, e.g. -DQUENVAR_BUILD_BENCHMARKS=ON.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}
source "$here/scripts/lib/packages.sh"

packages=(cmake g++ make qt6-base-dev libglib2.0-dev libgl-dev xvfb xauth fontconfig fonts-dejavu-core poppler-utils util-linux
  dpkg-dev desktop-file-utils appstream lintian xdotool openbox x11-utils
  binutils man-db shared-mime-info libglib2.0-bin)
# What the screen reader test reads the program with: AT-SPI's registry and the Python client,
# on a private session bus.
packages+=(at-spi2-core python3-pyatspi dbus-daemon dbus-bin)
# The translations: Qt's CMake functions and tools for them, and Qt's own translations.
packages+=(qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)

install_missing "${packages[@]}"

cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE="${QUENVAR_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
