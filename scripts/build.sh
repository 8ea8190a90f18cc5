#!/usr/bin/env bash
# Configures and builds the whole tree in ./build (or $QUILVANE_BUILD_DIR) with
# every core, through ccache when it is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILVANE_BUILD_DIR:-$here/build}"
jobs="${QUILVANE_JOBS:-$(nproc)}"
# A warning in our code stops the build in CI (CI set in the environment, as CI
# runners do, or QUILVANE_WERROR=ON); local builds only warn unless asked.
# QUILVANE_WERROR=OFF turns it off anywhere.
asked=1
if [ -n "${QUILVANE_WERROR:-}" ]; then
  werror="$QUILVANE_WERROR"
elif [ -n "${CI:-}" ]; then
  werror=ON
else
  werror=OFF
  asked=0
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Optimised, with assertions kept and without debug information: the build is
  # what CI waits for on two cores. QUILVANE_BUILD_TYPE=Debug (or RelWithDebInfo)
  # for a debugging build.
  type="${QUILVANE_BUILD_TYPE:-Release}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2" -DQUILVANE_WERROR="$werror" "$@"
elif [ "$asked" = 1 ] && ! grep -qx "QUILVANE_WERROR:BOOL=$werror" "$build/CMakeCache.txt"; then
  # An existing build folder follows a setting asked for in this run.
  cmake -B "$build" -DQUILVANE_WERROR="$werror" >/dev/null
fi
cmake --build "$build" -j "$jobs"
