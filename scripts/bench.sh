#!/usr/bin/env bash
# ./run bench: the preset loading benchmark.
#
# ./run has built everything and started the Wine session. This script starts the native
# printer emulator with the benchmark's printers (255 presets answered 0, 2 and 10 ms after the
# printer starts on each request, one printer with a single preset, and a fleet of 32 printers of
# 64 presets at 10 ms), runs the benchmark programs (bench/load_bench.cpp, then
# bench/fleet_bench.cpp with TrellumCmd) under Wine against them, prints its figures and draws the chart
# of load time against the number of presets with gnuplot (installed here on first use, so that
# the tests do not pay for it). Everything started here is ended before the script returns.
#
#   BENCH_RUNS   runs, each measuring every figure once (default and least 5: a median of fewer
#                says little on a shared machine)
#   BENCH_CHART  where the chart goes (default build/bench-run/load-times.png)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/wine-env.sh"

RUNS=${BENCH_RUNS:-5}
[ "$RUNS" -ge 5 ] 2>/dev/null || RUNS=5
EMULATOR=$ROOT/build/native/emulator/emulator
BENCH=$TRELLUM_TEST_BUILD/bench/trellum_bench.exe
FLEET_BENCH=$TRELLUM_TEST_BUILD/bench/trellum_fleet_bench.exe
TRELLUM_CMD=$TRELLUM_TEST_BUILD/dist/TrellumCmd.exe
WORK=$ROOT/build/bench-run
CHART=${BENCH_CHART:-$WORK/load-times.png}

die() { echo "bench: $*" >&2; exit 1; }
for f in "$EMULATOR" "$BENCH" "$FLEET_BENCH" "$TRELLUM_CMD"; do
  [ -e "$f" ] || die "$f is missing; run ./run build"
done

# gnuplot draws the chart; only the benchmark needs it.
ensure_gnuplot() {
  command -v gnuplot >/dev/null && return 0
  local sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "bench: installing gnuplot-nox for the chart" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox >&2 ||
    { $sudo apt-get update -q >&2 &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox >&2; }
}

# The path of a host file as Wine programs see it (drive Z: is the host's root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A printer file: the name, both command channels, presets 1..count, and an optional fault.
printer_file() {
  local name=$1 count=$2 fault=${3:-}
  printf 'printer "%s"\nchannel 0x10010003 1\nchannel 0x10000003 1\n' "$name"
  for i in $(seq 1 "$count"); do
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

ensure_gnuplot
rm -rf "$WORK"
mkdir -p "$WORK"
printer_file Bench0 255 > "$WORK/bench0.txt"
printer_file Bench2 255 delay-ms=2 > "$WORK/bench2.txt"
printer_file Bench10 255 delay-ms=10 > "$WORK/bench10.txt"
printer_file BenchOne 1 > "$WORK/one.txt"
# The fleet: 32 printers of 64 presets, each answering 10 ms after it starts on a request.
fleet_files=()
for n in $(seq 0 31); do
  fleet_files+=("$WORK/fleet$n.txt")
  printer_file "Fleet$n" 64 delay-ms=10 > "$WORK/fleet$n.txt"
done

"$EMULATOR" --port-file "$WORK/port" --ini "$WORK/ZQAPI.ini" --lifetime 3600 \
  "$WORK/bench0.txt" "$WORK/bench2.txt" "$WORK/bench10.txt" "$WORK/one.txt" "${fleet_files[@]}" \
  >"$WORK/emulator.log" 2>&1 &
EMULATOR_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/port" ] && break
  kill -0 "$EMULATOR_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$WORK/port" ] || { cat "$WORK/emulator.log" >&2; die "the printer emulator did not start"; }

echo "Emulator: native, port $(cat "$WORK/port"); Wine $TRELLUM_TEST_ARCH; $(nproc) CPU(s); load average $(cut -d' ' -f1-3 /proc/loadavg)"
set +e
ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") wine "$BENCH" "$RUNS" "$(winpath "$WORK/load-times.dat")" \
  </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r'
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ]; then
  ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") wine "$FLEET_BENCH" "$RUNS" "$(winpath "$TRELLUM_CMD")" \
    </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r'
  status=${PIPESTATUS[0]}
fi
set -e
echo "Load average afterwards: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$status" -eq 0 ] || exit "$status"

gnuplot <<GNUPLOT
set terminal pngcairo size 800,500 font "sans,10"
set output "$CHART"
set title "Loading presets from the emulator: load time against presets"
set xlabel "presets read"
set ylabel "load time (ms)"
set key top left
set grid
plot "$WORK/load-times.dat" using 1:2 with linespoints lw 2 title "printer delay 0 ms", \
     "" using 1:3 with linespoints lw 2 title "printer delay 2 ms", \
     "" using 1:4 with linespoints lw 2 title "printer delay 10 ms", \
     "" using 1:5 with lines dt 2 lc rgb "gray40" title "limit, 2 ms: round trip + n x 2 ms", \
     "" using 1:6 with lines dt 3 lc rgb "gray20" title "limit, 10 ms: round trip + n x 10 ms"
GNUPLOT
echo "Chart: $CHART"
