#!/usr/bin/env bash
# Installs what is missing, builds and runs the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build="${QUILVANE_BUILD_DIR:-$here/build}"
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display: running under Xvfb."
  exec xvfb-run -a "$build/bin/Quilvane"
fi
exec "$build/bin/Quilvane"
