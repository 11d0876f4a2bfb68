#!/usr/bin/env bash
# Installs what Quenvar needs to build and test on Debian 12, then configures and builds it.
# Safe to run again: packages already present are left alone and the build is incremental.
# Arguments go to CMake's configure step, e.g. -DQUENVAR_BUILD_BENCHMARKS=ON.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUENVAR_BUILD_DIR:-"$here/build"}

packages=(cmake g++ make qt6-base-dev libglib2.0-dev libgl-dev xvfb xauth fontconfig fonts-dejavu-core poppler-utils util-linux
  dpkg-dev desktop-file-utils appstream lintian xdotool)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
  else
    echo "Cannot install packages without root or sudo. Please install: ${missing[*]}" >&2
    exit 1
  fi
  if ! { "${apt_get[@]}" update -qq && DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq "${missing[@]}"; }; then
    echo "Could not install these packages: ${missing[*]}" >&2
    echo "Install them by hand (apt-get install ${missing[*]}) and run this script again." >&2
    exit 1
  fi
fi

cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE="${QUENVAR_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
