#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints the median and spread of its
# interleaved A/B ratios against its target. The size-taking benchmarks run at
# three sizes to show growth (QUILVANE_BENCH_SIZES="small medium large" for
# the row counts, QUILVANE_BENCH_PAIRS for the number of pairs).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh"
build="${QUILVANE_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
read -r -a sizes <<< "${QUILVANE_BENCH_SIZES:-}"
# A benchmark that misses its target (or fails) does not stop the others: each
# prints its figures, and the run ends with the list of those that did not pass.
missed=()
run() {
  local label="$1"
  shift
  echo "== $label"
  "$@" || missed+=("$label")
}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  name="$(basename "$b")"
  [ "$name" = bench_startup ] && continue
  # The sizes are words of their own: a quoted default would be one word, and
  # the benchmark would run once with the first size alone.
  case "$name" in
    bench_spreadsheet) default_sizes="12500 25000 50000" ;;
    bench_dataset) default_sizes="25000 50000 100000" ;;
    bench_remote) default_sizes="100 300 1000" ;;
    *) default_sizes="" ;;
  esac
  set_sizes=()
  if [ -n "$default_sizes" ]; then
    if [ ${#sizes[@]} -gt 0 ] && [ "$name" != bench_remote ]; then
      set_sizes=("${sizes[@]}")
    else
      read -r -a set_sizes <<< "$default_sizes"
    fi
  fi
  if [ ${#set_sizes[@]} -eq 0 ]; then
    run "$name" "$b" "$@"
  else
    for n in "${set_sizes[@]}"; do
      run "$name --size=$n" "$b" --size="$n" "$@"
    done
  fi
done

# Start-up: the client, copied beside settings of its own, against an
# application server started here on QUILVANE_BENCH_HTTP_PORT (1313).
work="$(mktemp -d)"
port="${QUILVANE_BENCH_HTTP_PORT:-1313}"
ds_password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
"$build/bin/quilvane-appserver" --host 127.0.0.1 --port "$port" --tcp-port -1 --db "$work/bench.db" --demo \
  --user quilvane --password "$ds_password" >"$work/appserver.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
cp "$build/bin/Quilvane" "$work/Quilvane"
cat >"$work/CONFIG.INI" <<EOF
[SERVIDOR]
HOST=127.0.0.1
PROTOCOLO=http
PORTA=211
PORTAHTTP=$port

[CLIENTE]
CODIGO=1
EOF
QUILVANE_DATASNAP_USUARIO=quilvane QUILVANE_DATASNAP_SENHA="$ds_password" TEMP="$work" \
  run bench_startup "$build/bench/bench_startup" "$work/Quilvane"
if [ ${#missed[@]} -gt 0 ]; then
  echo "== not met or failed: ${missed[*]}"
  exit 1
fi
