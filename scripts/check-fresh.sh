#!/usr/bin/env bash
# Proves that scripts/deps.sh is enough on a machine that has nothing else:
# makes a clean Debian 12 root (minbase) in a temporary folder, copies this tree
# in, runs scripts/deps.sh there, checks the formatting, then configures the build,
# builds one small library and one test executable, and runs that test. Says which
# step failed.
#
# Needs root (it uses chroot and mounts /proc and /dev in the new root) and
# Debian's package archive; it takes several minutes. Not part of the tests.
#
# Environment: QUILVANE_FRESH_MIRROR (Debian archive, http://deb.debian.org/debian),
# QUILVANE_FRESH_SECURITY (http://deb.debian.org/debian-security),
# QUILVANE_FRESH_KEEP=1 keeps the root afterwards, QUILVANE_FRESH_TARGET and
# QUILVANE_FRESH_TEST name the two targets built (platform_sys, test_platform_sys).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mirror="${QUILVANE_FRESH_MIRROR:-http://deb.debian.org/debian}"
security="${QUILVANE_FRESH_SECURITY:-http://deb.debian.org/debian-security}"
target="${QUILVANE_FRESH_TARGET:-platform_sys}"
test_target="${QUILVANE_FRESH_TEST:-test_platform_sys}"
jobs="${QUILVANE_JOBS:-2}"

step="start"
fail() {
  echo "check-fresh: FAILED at step: $step" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- last lines of $log ---" >&2; tail -n 40 "$log" >&2; }
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh: must run as root (chroot and mounts)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quilvane-fresh.XXXXXX")"
root="$work/root"
log="$work/step.log"
mounted=()
cleanup() {
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m="${mounted[$i]}"
    umount -l "$m" 2>/dev/null || true
  done
  if [ "${QUILVANE_FRESH_KEEP:-0}" = "1" ]; then
    echo "check-fresh: root kept in $root"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap fail ERR

run_step() {
  step="$1"
  shift
  echo "check-fresh: $step"
  : >"$log"
  "$@" >"$log" 2>&1 || fail
}

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CCACHE_DISABLE=1 QT_QPA_PLATFORM=offscreen \
    /bin/bash -c "$1"
}

# 1. The tool that makes the root, from Debian's own packages.
if ! command -v mmdebstrap >/dev/null; then
  run_step "install mmdebstrap on this machine" \
    bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap"
fi

# 2. A minimal Debian 12: essential packages and apt only.
make_root() {
  mmdebstrap --mode=root --variant=minbase bookworm "$root" \
    "deb $mirror bookworm main" \
    "deb $mirror bookworm-updates main" \
    "deb $security bookworm-security main"
}
run_step "make a clean Debian 12 root" make_root

# 3. Name resolution and the pseudo file systems the build and tests use.
prepare_root() {
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  local d
  for d in proc dev dev/pts sys; do
    mkdir -p "$root/$d"
    case "$d" in
      proc) mount -t proc proc "$root/proc" ;;
      sys) mount -t sysfs sysfs "$root/sys" ;;
      *) mount --bind "/$d" "$root/$d" ;;
    esac
    mounted+=("$root/$d")
  done
}
step="prepare the root (resolv.conf, /proc, /dev, /sys)"
echo "check-fresh: $step"
prepare_root >"$log" 2>&1 || fail

# 4. The tree, as tracked by git plus files not yet committed, without builds.
copy_tree() {
  mkdir -p "$root/src/quilvane"
  if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Files deleted but not yet committed are skipped (--ignore-failed-read).
    (cd "$here" && git ls-files -z --cached --others --exclude-standard |
      tar --null -T - --ignore-failed-read -cf -) | tar -C "$root/src/quilvane" -xf -
  else
    tar -C "$here" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$root/src/quilvane" -xf -
  fi
}
run_step "copy the tree into the root" copy_tree

# 5. The dependencies, exactly as a new user installs them.
run_step "scripts/deps.sh" in_root "cd /src/quilvane && ./scripts/deps.sh"

# The format check needs nothing but what deps.sh installs (clang-format).
run_step "scripts/check-format.sh" in_root "cd /src/quilvane && ./scripts/check-format.sh --all"

# 6. Configure the whole tree (every find_package and pkg-config check).
run_step "configure (cmake)" in_root \
  "cd /src/quilvane && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1"

# 7. One small library, then one test executable and its cases.
run_step "build $target" in_root "cd /src/quilvane && cmake --build build -j $jobs --target $target"
run_step "build $test_target" in_root "cd /src/quilvane && cmake --build build -j $jobs --target $test_target"
run_step "run $test_target" in_root "cd /src/quilvane/build && ./tests/$test_target"

trap - ERR
echo "check-fresh: passed (deps.sh, format check, configure, $target, $test_target)"
