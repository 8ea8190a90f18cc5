#!/usr/bin/env bash
# Configures and builds the whole tree in ./build (or $QUILVANE_BUILD_DIR) with
# every core, through ccache when it is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILVANE_BUILD_DIR:-$here/build}"
jobs="${QUILVANE_JOBS:-$(nproc)}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Optimised, with assertions kept and without debug information: the build is
  # what CI waits for on two cores. QUILVANE_BUILD_TYPE=Debug (or RelWithDebInfo)
  # for a debugging build.
  type="${QUILVANE_BUILD_TYPE:-Release}"
  # QUILVANE_WERROR=ON makes a warning in our code stop the build. It stays off
  # in CI until the code that arrived with the latest merges is warning-free.
  werror="${QUILVANE_WERROR:-OFF}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2" -DQUILVANE_WERROR="$werror" "$@"
fi
cmake --build "$build" -j "$jobs"
