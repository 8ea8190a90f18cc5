#!/usr/bin/env bash
# Configures and builds the whole tree in ./build (or $QUILVANE_BUILD_DIR) with
# every core, through ccache when it is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILVANE_BUILD_DIR:-$here/build}"
jobs="${QUILVANE_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" -j "$jobs"
