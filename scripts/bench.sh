#!/usr/bin/env bash
# ./run bench: the preset loading benchmark.
#
# ./run has built everything and started the Wine session. This script starts the native
# printer emulator with the benchmark's printers (255 presets answered 0, 2 and 10 ms after the
# printer starts on each request, one printer with a single preset, and a fleet of 32 printers of
# 64 presets at 10 ms), runs the benchmark programs (bench/load_bench.cpp, then
# bench/fleet_bench.cpp with TrellumCmd) under Wine against them, prints its figures and draws the chart
# of load time against the number of presets with gnuplot (installed here on first use, so that
# the tests do not pay for it). Between the two it measures the CPU of one TrellumCmd run as whole
# processes from this side, Wine's server included (child_cpu_bench). Everything started here is
# ended, and the fleet's model taken out of the profile store, before the script returns.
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
BARE_CONSOLE=$TRELLUM_TEST_BUILD/bench/trellum_bare_console.exe
BARE_CHANNEL=$TRELLUM_TEST_BUILD/bench/trellum_bare_channel.exe
WORK=$ROOT/build/bench-run
CHART=${BENCH_CHART:-$WORK/load-times.png}

die() { echo "bench: $*" >&2; exit 1; }
for f in "$EMULATOR" "$BENCH" "$FLEET_BENCH" "$TRELLUM_CMD" "$BARE_CONSOLE" "$BARE_CHANNEL"; do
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

# The child's CPU: whole Wine processes, measured from this side. A Windows program cannot see
# what Wine's server spends on its behalf; this prefix's wineserver is the one whose environment
# names this prefix (the machine may run others).
this_wineserver() {
  local p
  for p in $(pgrep '^wineserver'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return 0; }
  done
  return 1
}
# User + system clock ticks of a process or thread (the fields after the parenthesised name).
cpu_ticks() { sed 's/^.*) //' "$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'; }

# Runs a Wine program to its end; prints the CPU ms of its process and of the wineserver
# meanwhile. Fails when the program fails.
cpu_of_run() {
  local before after times status
  before=$(cpu_ticks "/proc/$WINESERVER_PID")
  times=$( { TIMEFORMAT='%3U %3S'; time "${TRELLUM_WINE[@]}" "$@" >/dev/null 2>&1 </dev/null; } 2>&1 ) || return 1
  after=$(cpu_ticks "/proc/$WINESERVER_PID")
  awk -v t="$times" -v b="$before" -v a="$after" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { split(t, x, " "); printf "%.0f %.0f\n", (x[1] + x[2]) * 1000, (a - b) * 1000 / hz }'
}

# The model of the fleet's printers (64 presets) in the profile store while the bench runs.
FLEET_MODEL=BenchFleet64
fleet_model_reg() {
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORAV\\ZQPrinter\\Profile]\r\n"%s"=%s\r\n' "$FLEET_MODEL" "$1"
}

# "median  [smallest .. largest]" of numbers, one a line.
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%.0f  [%.0f .. %.0f]", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
spread_ratio() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f  [%.2f .. %.2f]", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

# 7. One TrellumCmd list of a fleet printer against the bare console program, as whole processes;
# then where one list run's CPU goes, thread by thread. Sets CHILD_CPU_MS (the median).
child_cpu_bench() {
  local r list bare channel line cmd=("$TRELLUM_CMD" list /FORMAT json /P Fleet0 /M "$FLEET_MODEL")
  : >"$WORK/child-cpu.txt"
  for r in $(seq "$RUNS"); do
    bare=$(cpu_of_run "$BARE_CONSOLE") || die "the bare console program failed"
    channel=$(ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") cpu_of_run "$BARE_CHANNEL" Fleet0 64) ||
      die "the bare channel program failed"
    list=$(ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") cpu_of_run "${cmd[@]}") ||
      die "TrellumCmd list of Fleet0 failed"
    echo "$bare $list $channel" >>"$WORK/child-cpu.txt"
  done
  echo
  echo "Child: TrellumCmd list of one fleet printer (64 presets at 10 ms per reply) against a console"
  echo "program that only starts and ends; CPU (user + system) of the whole process and of Wine's server"
  echo "meanwhile, in ms; $RUNS runs side by side."
  echo "7. CPU of TrellumCmd list / CPU of the bare console program            goal <= 2"
  echo "     ratio          $(awk '{ print ($3 + $4) / ($1 + $2) }' "$WORK/child-cpu.txt" | spread_ratio)"
  echo "     TrellumCmd     $(awk '{ print $3 + $4 }' "$WORK/child-cpu.txt" | spread) ms, of which Wine's server $(awk '{ print $4 }' "$WORK/child-cpu.txt" | spread) ms"
  echo "     bare console   $(awk '{ print $1 + $2 }' "$WORK/child-cpu.txt" | spread) ms, of which Wine's server $(awk '{ print $2 }' "$WORK/child-cpu.txt" | spread) ms"
  echo "     the stand-in ZQAPI.dll's own part: a console program that only makes the run's 64 requests"
  echo "     and replies through it costs $(awk '{ print $5 + $6 }' "$WORK/child-cpu.txt" | spread) ms, of which Wine's server $(awk '{ print $6 }' "$WORK/child-cpu.txt" | spread) ms"
  # What the program adds to its library: the part that is TrellumCmd's own to cut.
  echo "     TrellumCmd list / that library run  $(awk '{ print ($3 + $4) / ($5 + $6) }' "$WORK/child-cpu.txt" | spread_ratio);" \
    "the program's own part $(awk '{ print $3 + $4 - $5 - $6 }' "$WORK/child-cpu.txt" | spread) ms"
  CHILD_CPU_MS=$(awk '{ print $3 + $4 }' "$WORK/child-cpu.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')

  # One more run, its threads' CPU sampled until it ends (the last sample of each thread counts).
  ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") "${TRELLUM_WINE[@]}" "${cmd[@]}" >/dev/null 2>&1 </dev/null &
  local pid=$! t
  declare -A ticks=()
  while kill -0 "$pid" 2>/dev/null; do
    for t in /proc/"$pid"/task/*; do
      line=$(cpu_ticks "$t") && [ -n "$line" ] && ticks[${t##*/}]=$line
    done
    sleep 0.01
  done
  wait "$pid" || true
  echo "     one run's threads (user + system ms, busiest first):$(for t in "${!ticks[@]}"; do echo "${ticks[$t]}"; done |
    sort -rn | head -8 | awk -v hz="$(getconf CLK_TCK)" '{ printf " %.0f", $1 * 1000 / hz }')"
}

EMULATOR_PID=
MODEL_REGISTERED=
stop_started() {
  if [ -n "$MODEL_REGISTERED" ]; then
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORAV\\ZQPrinter\\Profile]\r\n"%s"=-\r\n' "$FLEET_MODEL" \
      >"$WORK/fleet-model-off.reg"
    "${TRELLUM_WINE[@]}" regedit /S "$(winpath "$WORK/fleet-model-off.reg")" >/dev/null 2>&1 </dev/null || true
  fi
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
  WINESERVER_PID=$(this_wineserver) || die "this prefix's wineserver was not found"
  printf '[%s]\r\nSlipMax=64\r\n' "$FLEET_MODEL" >"$WORK/fleet-profile.ini"
  fleet_model_reg "\"$(winpath "$WORK/fleet-profile.ini" | sed 's/\\/\\\\/g')\"" >"$WORK/fleet-model.reg"
  MODEL_REGISTERED=1
  "${TRELLUM_WINE[@]}" regedit /S "$(winpath "$WORK/fleet-model.reg")" >/dev/null 2>&1 </dev/null
  child_cpu_bench
  ZQAPI_INI=$(winpath "$WORK/ZQAPI.ini") "${TRELLUM_WINE[@]}" "$FLEET_BENCH" "$RUNS" "$(winpath "$TRELLUM_CMD")" \
    "$CHILD_CPU_MS" "$(nproc)" </dev/null 2>&1 | iconv -f CP932 -t UTF-8 | tr -d '\r'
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
