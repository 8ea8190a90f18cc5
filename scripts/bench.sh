#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its ratios against its baseline.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
build="${QUILVANE_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
