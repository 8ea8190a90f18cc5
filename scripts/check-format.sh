#!/usr/bin/env bash
# Checks that C++ files agree with the tree's .clang-format (clang-format --dry-run
# --Werror), and so do the ```cpp samples of docs/*.md.
#
#   scripts/check-format.sh            the files changed since the merge base named by
#                                      QUILVANE_FORMAT_BASE or by the CI's variables
#                                      (CI_MERGE_REQUEST_DIFF_BASE_SHA, GITHUB_BASE_REF),
#                                      or the whole tree when no base is known
#   scripts/check-format.sh main       the files changed since the merge base with main
#   scripts/check-format.sh --all      every C++ file of the tree
#
# Files changed means committed since the base, changed in the working tree, or new and
# not ignored. Fails naming each file that differs; `clang-format -i <file>` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  ./scripts/deps.sh
fi

base=""
all=false
if [ $# -gt 0 ]; then
  if [ "$1" = "--all" ]; then all=true; else base="$1"; fi
elif [ -n "${QUILVANE_FORMAT_BASE:-}" ]; then
  base="$QUILVANE_FORMAT_BASE"
elif [ -n "${CI_MERGE_REQUEST_DIFF_BASE_SHA:-}" ]; then
  base="$CI_MERGE_REQUEST_DIFF_BASE_SHA"
elif [ -n "${GITHUB_BASE_REF:-}" ]; then
  base="origin/$GITHUB_BASE_REF"
else
  all=true
fi

is_cxx() { grep -E '\.(cpp|h|inc)$' || true; }

files=()
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  # Not a checkout (an unpacked tarball): the whole tree.
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o -type f -print |
    sed 's|^\./||' | is_cxx | sort)
elif $all; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard | is_cxx)
else
  if ! merge_base=$(git merge-base "$base" HEAD 2>/dev/null); then
    echo "check-format: no merge base with '$base'" >&2
    exit 1
  fi
  mapfile -t files < <({
    git diff --name-only --diff-filter=d "$merge_base"
    git ls-files --others --exclude-standard
  } | is_cxx | sort -u)
fi

failed=0
if [ ${#files[@]} -gt 0 ]; then
  if ! printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>/tmp/check-format.$$; then
    grep -E '^[^ ].*: error:' /tmp/check-format.$$ | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u |
      sed 's/^/check-format: not formatted: /' >&2
    failed=1
  fi
  rm -f /tmp/check-format.$$
fi

# The samples of the documentation, each formatted on its own.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for md in docs/*.md; do
  [ -f "$md" ] || continue
  awk -v dir="$tmp" -v md="$(basename "$md" .md)" '
    !inblock && /^[ ]*```cpp[ ]*$/ { inblock = 1; n++; indent = index($0, "`") - 1;
                                     out = sprintf("%s/%s_%d.cpp", dir, md, NR + 1); next }
    inblock && /^[ ]*```[ ]*$/     { inblock = 0; close(out); next }
    inblock                         { print substr($0, indent + 1) > out }
  ' "$md"
  for sample in "$tmp/$(basename "$md" .md)"_*.cpp; do
    [ -f "$sample" ] || continue
    line=${sample##*_}
    line=${line%.cpp}
    if ! clang-format --style=file:.clang-format "$sample" | diff -u "$sample" - >"$tmp/diff" 2>&1; then
      echo "check-format: the sample of $md at line $line is not formatted:" >&2
      sed 's/^/  /' "$tmp/diff" >&2
      failed=1
    fi
  done
done

if [ $failed -ne 0 ]; then
  echo "check-format: run clang-format -i on the files named (samples: format them as a .cpp file)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files and the documentation's samples agree with .clang-format"
