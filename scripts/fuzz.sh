#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs each for a
# while.
#
#   scripts/fuzz.sh [seconds per target (default 300)] [target ...]
#
# Targets: every quilvane_fuzzer(...) of fuzz/CMakeLists.txt (all when none is
# named). Findings (crash-*,
# leak-*, timeout-*, oom-*) are written to build-fuzz/findings/<target>/, and
# the script exits non-zero when there is any; the corpus grows in
# build-fuzz/corpus/<target>/ from the seeds of fuzz/seeds/<target>/. Replay a
# finding with build-fuzz/fuzz/<target> <file>. A target that does not build
# is named and skipped, the others still run, and the exit status is non-zero.
# QUILVANE_FUZZ_JOBS sets the build jobs (default 4), QUILVANE_FUZZ_BUILD_DIR
# the build folder. `ctest --test-dir build-fuzz/fuzz` replays each target's
# seeds once, with the leak checker, without fuzzing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUILVANE_FUZZ_BUILD_DIR:-$here/build-fuzz}"
jobs="${QUILVANE_FUZZ_JOBS:-4}"
seconds="${1:-300}"
[ $# -gt 0 ] && shift
# Every target fuzz/CMakeLists.txt declares, so a new one is run without being
# listed twice.
mapfile -t all < <(sed -nE 's/^[[:space:]]*quilvane_fuzzer\(([A-Za-z0-9_]+).*/\1/p' "$here/fuzz/CMakeLists.txt")
[ ${#all[@]} -gt 0 ] || { echo "fuzz.sh: no quilvane_fuzzer(...) in fuzz/CMakeLists.txt" >&2; exit 1; }
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

# The fuzzers need clang and its libFuzzer runtime besides what the normal
# build installs.
"$here/scripts/deps.sh"
need=()
command -v clang++ >/dev/null || need+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILVANE_BUILD_FUZZERS=ON -DQUILVANE_BUILD_TESTS=OFF -DQUILVANE_BUILD_BENCH=OFF
fi
# Each target is built on its own, so one that does not compile is named and
# skipped while the others still build and run; the script then exits non-zero.
status=0
built=()
for t in "${targets[@]}"; do
  if cmake --build "$build" -j "$jobs" --target "$t"; then
    built+=("$t")
  else
    echo "== $t: does not build; skipped" >&2
    status=1
  fi
done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
for t in ${built[@]+"${built[@]}"}; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$here/fuzz/seeds/$t" ] && seeds+=("$here/fuzz/seeds/$t")
  echo "== $t: ${seconds}s"
  # One child process at a time; a finding is written out and the run goes on,
  # so one known fault does not hide the next.
  "$build/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" > "$build/findings/$t.log" 2>&1 || true
  grep -E "^#[0-9]+" "$build/findings/$t.log" | tail -1 | sed 's/^/   /' || true
  found=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  if [ "$found" -gt 0 ]; then
    echo "   $found finding(s) in $findings/ (log: $build/findings/$t.log)"
    status=1
  fi
done
exit $status
