#!/usr/bin/env bash
# ./run bench: the preset loading benchmark.
#
# ./run has built everything and started the Wine session. This script starts the native
# printer emulator with two printers holding the same 255 presets, one answering at once and one
# BENCH_DELAY_MS (default 2) milliseconds after each previous reply, then runs the benchmark
# program (bench/load_bench.cpp) under Wine against them and prints its figures. Everything
# started here is ended before the script returns.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/wine-env.sh"

DELAY_MS=${BENCH_DELAY_MS:-2}
RUNS=${BENCH_RUNS:-3}
EMULATOR=$ROOT/build/native/emulator/emulator
BENCH=$TRELLUM_TEST_BUILD/bench/trellum_bench.exe
WORK=$ROOT/build/bench-run

die() { echo "bench: $*" >&2; exit 1; }
for f in "$EMULATOR" "$BENCH"; do
  [ -e "$f" ] || die "$f is missing; run ./run build"
done

# The path of a host file as Wine programs see it (drive Z: is the host's root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A printer file: the name, both command channels, presets 1..255, and an optional fault.
printer_file() {
  local name=$1 fault=${2:-}
  printf 'printer "%s"\nchannel 0x10010003 1\nchannel 0x10000003 1\n' "$name"
  for i in $(seq 1 255); do
    printf 'preset %d name="Bench preset %d" path=0x%04X state=2\n' "$i" "$i" "$i"
  done
  [ -n "$fault" ] && printf 'fault %s\n' "$fault"
  return 0
}

EMULATOR_PID=
stop_started() {
  if [ -n "$EMULATOR_PID" ]; then
    kill "$EMULATOR_PID" 2>/dev/null || true
    wait "$EMULATOR_PID" 2>/dev/null || true
  fi
}
trap stop_started EXIT

rm -rf "$WORK"
mkdir -p "$WORK"
printer_file BenchFast > "$WORK/fast.txt"
printer_file BenchSlow "delay-ms=$DELAY_MS" > "$WORK/slow.txt"

"$EMULATOR" --port-file "$WORK/port" --ini "$WORK/ZQAPI.ini" --lifetime 600 \
  "$WORK/fast.txt" "$WORK/slow.txt" >"$WORK/emulator.log" 2>&1 &
EMULATOR_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/port" ] && break
  kill -0 "$EMULATOR_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$WORK/port" ] || { cat "$WORK/emulator.log" >&2; die "the printer emulator did not start"; }

echo "Emulator: native, port $(cat "$WORK/port"); Wine $TRELLUM_TEST_ARCH; $(nproc) CPU(s)"
ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") "$WINELOADER" "$BENCH" BenchFast BenchSlow "$DELAY_MS" "$RUNS" \
  </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r'
exit "${PIPESTATUS[0]}"
