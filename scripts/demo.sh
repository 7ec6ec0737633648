#!/usr/bin/env bash
# ./run demo: Trellum for a demo printer served by the printer emulator.
#
# ./run has built everything and started the Wine session. This script installs the program
# with its channel library and the demo driver library into build/demo/bin, registers the demo
# model's profile in the Wine prefix, starts the emulator with the demo printer (its presets
# kept in build/demo/state, so a Save lasts to the next run) and starts Trellum for the printer
# as the status tool would. With a display of the user's, the dialog appears there; when ./run
# started an Xvfb of its own (TRELLUM_OWN_XVFB=1), a picture of the dialog is saved instead and
# its path printed. Before the dialog, the console program TrellumCmd lists the same printer's
# presets, and the commands to try by hand are printed. Everything started here is ended before
# the script returns.
#
# TRELLUM_DEMO_DPI=144 ./run demo shows the program at that DPI: the user's LogPixels value in the
# Wine prefix, which Wine reads when a program starts, is set for the demo and put back after it.
# TRELLUM_DEMO_CONTRAST=1 shows it in a high-contrast colour scheme (white on black, as Windows'
# "High Contrast Black"): the user's colours in the prefix are set the same way and put back.
#
# ./run demo cmd ARGUMENTS runs TrellumCmd with ARGUMENTS against the demo printer instead of the
# dialog (its /P and /M added unless ARGUMENTS name a printer or ask for help or the version): the same installation, prefix and
# emulator, started for the command and ended after it; its exit status is TrellumCmd's.
# TRELLUM_DEMO_DIR chooses another folder than build/demo (the tests use their own).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/wine-env.sh"

PRINTER="ZQ-5000 デモ"
MODEL="ZQ-5000 Demo"
PORT_NAME="LPT1:"
DEMO=${TRELLUM_DEMO_DIR:-$ROOT/build/demo}
BIN=$DEMO/bin
SHOT=$DEMO/trellum-demo.png

# This host may not run 32-bit programs: then the test build's 64-bit program stands in.
if [ "$TRELLUM_TEST_ARCH" = x86_64 ]; then DIST=$TRELLUM_TEST_BUILD/dist; else DIST=$ROOT/dist/win32; fi
EMULATOR=$ROOT/build/native/emulator/emulator
SNAPSHOT=$TRELLUM_TEST_BUILD/tests/e2e/demo_snapshot.exe

die() { echo "demo: $*" >&2; exit 1; }
for f in "$DIST/Trellum.exe" "$DIST/TrellumCmd.exe" "$DIST/ZQAPI.dll" "$DIST/TrellumDemoDriver.dll" "$EMULATOR"; do
  [ -e "$f" ] || die "$f is missing; run ./run build"
done

# The path of a host file as Wine programs see it (drive Z: is the host's root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Text files for Wine programs: Shift-JIS with CR LF.
to_windows_text() { iconv -f UTF-8 -t CP932 "$1" | sed 's/$/\r/'; }

install_program() {
  mkdir -p "$BIN" "$DEMO/state"
  cp "$DIST/Trellum.exe" "$DIST/TrellumCmd.exe" "$DIST/ZQAPI.dll" "$DIST/TrellumDemoDriver.dll" "$BIN/"
  iconv -f UTF-8 -t CP932 "$ROOT/demo/printer.txt" > "$DEMO/printer.txt"
  to_windows_text "$ROOT/demo/profile.ini" > "$DEMO/profile.ini"
}

# The profile store maps the model to its profile file. regedit reads the file in Shift-JIS.
register_profile() {
  local reg=$DEMO/profile.reg value
  value=$(winpath "$DEMO/profile.ini")
  value=${value//\\/\\\\}
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORAV\\ZQPrinter\\Profile]\n"%s"="%s"\n\n' "$MODEL" "$value" \
    | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' > "$reg"
  wine regedit /S "$(winpath "$reg")" >/dev/null 2>&1 </dev/null
}

DESKTOP_KEY='HKCU\Control Panel\Desktop'
DEMO_DPI=${TRELLUM_DEMO_DPI:-}
SAVED_DPI=
DPI_SET=
set_demo_dpi() {
  [ -n "$DEMO_DPI" ] || return 0
  [[ $DEMO_DPI =~ ^[0-9]+$ ]] || die "TRELLUM_DEMO_DPI must be a number of dots per inch"
  SAVED_DPI=$(wine reg query "$DESKTOP_KEY" /v LogPixels 2>/dev/null </dev/null | tr -d '\r' \
    | awk '$1 == "LogPixels" { print $3 }') || true
  wine reg add "$DESKTOP_KEY" /v LogPixels /t REG_DWORD /d "$DEMO_DPI" /f >/dev/null 2>&1 </dev/null
  DPI_SET=1
}
restore_dpi() {
  [ -n "$DPI_SET" ] || return 0
  if [ -n "$SAVED_DPI" ]; then
    wine reg add "$DESKTOP_KEY" /v LogPixels /t REG_DWORD /d "$((SAVED_DPI))" /f >/dev/null 2>&1 </dev/null
  else
    wine reg delete "$DESKTOP_KEY" /v LogPixels /f >/dev/null 2>&1 </dev/null
  fi
}

COLORS_KEY='HKCU\Control Panel\Colors'
COLORS_SAVED=$DEMO/colors-saved.reg
CONTRAST_SET=
# The system colours of Windows' "High Contrast Black" scheme that a dialog and a list view use.
HIGH_CONTRAST_COLORS=(
  Background "0 0 0" Window "0 0 0" WindowText "255 255 255" WindowFrame "255 255 255"
  ButtonFace "0 0 0" ButtonText "255 255 255" ButtonShadow "128 128 128" ButtonHilight "255 255 255"
  ButtonDkShadow "255 255 255" ButtonLight "255 255 255" GrayText "63 242 63" Hilight "26 235 255"
  HilightText "0 0 0" HotTrackingColor "255 255 0" InfoWindow "0 0 0" InfoText "255 255 255"
  ActiveTitle "0 0 0" TitleText "255 255 255" ActiveBorder "255 255 255" InactiveTitle "0 0 0"
  InactiveTitleText "0 255 0" Menu "0 0 0" MenuText "255 255 255" Scrollbar "0 0 0"
  GradientActiveCaption "0 0 0" GradientInactiveCaption "0 0 0"
)
set_demo_contrast() {
  [ "${TRELLUM_DEMO_CONTRAST:-}" = 1 ] || return 0
  mkdir -p "$DEMO"
  rm -f "$COLORS_SAVED"
  wine reg export "$COLORS_KEY" "$(winpath "$COLORS_SAVED")" >/dev/null 2>&1 </dev/null || true
  CONTRAST_SET=1
  local i
  for ((i = 0; i < ${#HIGH_CONTRAST_COLORS[@]}; i += 2)); do
    wine reg add "$COLORS_KEY" /v "${HIGH_CONTRAST_COLORS[i]}" /t REG_SZ /d "${HIGH_CONTRAST_COLORS[i + 1]}" /f \
      >/dev/null 2>&1 </dev/null
  done
}
restore_contrast() {
  [ -n "$CONTRAST_SET" ] || return 0
  wine reg delete "$COLORS_KEY" /f >/dev/null 2>&1 </dev/null || true
  [ -s "$COLORS_SAVED" ] && wine regedit /S "$(winpath "$COLORS_SAVED")" >/dev/null 2>&1 </dev/null
  rm -f "$COLORS_SAVED"
}

EMULATOR_PID=
EXPLORER_PID=
stop_started() {
  [ -n "$EXPLORER_PID" ] && kill "$EXPLORER_PID" 2>/dev/null || true
  [ -n "$EMULATOR_PID" ] && kill "$EMULATOR_PID" 2>/dev/null || true
  [ -n "$EMULATOR_PID" ] && wait "$EMULATOR_PID" 2>/dev/null || true
  restore_dpi || true
  restore_contrast || true
}
trap stop_started EXIT

# The emulator writes the ZQAPI.ini beside our ZQAPI.dll that leads it to the printer.
start_emulator() {
  rm -f "$DEMO/port" "$BIN/ZQAPI.ini"
  "$EMULATOR" --port-file "$DEMO/port" --ini "$BIN/ZQAPI.ini" --state-dir "$DEMO/state" \
    --lifetime 3600 "$DEMO/printer.txt" >"$DEMO/emulator.log" 2>&1 &
  EMULATOR_PID=$!
  for _ in $(seq 100); do
    [ -s "$DEMO/port" ] && return 0
    kill -0 "$EMULATOR_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$DEMO/emulator.log" >&2
  die "the printer emulator did not start"
}

# Own Xvfb: no window manager draws title bars there, so the dialog runs on a Wine desktop of
# its own, which does; the snapshot program takes the picture and ends Trellum.
take_snapshot() {
  [ -e "$SNAPSHOT" ] || die "$SNAPSHOT is missing; run ./run build"
  rm -f "$SHOT"
  wine explorer /desktop=TrellumDemo,640x480 "$(winpath "$SNAPSHOT")" "$(winpath "$SHOT")" \
    "$(winpath "$BIN/Trellum.exe")" /P "$PRINTER" /O "$PORT_NAME" /M "$MODEL" >"$DEMO/snapshot.log" 2>&1 </dev/null &
  EXPLORER_PID=$!
  for _ in $(seq 900); do
    [ -s "$SHOT" ] && break
    kill -0 "$EXPLORER_PID" 2>/dev/null || break
    sleep 0.1
  done
  # The snapshot program ends Trellum after the picture; give it that moment.
  for _ in $(seq 100); do kill -0 "$EXPLORER_PID" 2>/dev/null || break; sleep 0.1; done
  if [ ! -s "$SHOT" ]; then
    cat "$DEMO/snapshot.log" >&2
    die "no picture of the dialog was taken"
  fi
  echo "The paper selection dialog for \"$PRINTER\" was saved to:"
  echo "  $SHOT"
}

show_dialog() {
  echo "Trellum for \"$PRINTER\" runs on $DISPLAY. Choose a preset and press 保存 (Save) to make it the"
  echo "printer's current one: the next ./run demo shows it chosen. ｷｬﾝｾﾙ (Cancel) ends the demo."
  (cd "$BIN" && wine "$BIN/Trellum.exe" /P "$PRINTER" /O "$PORT_NAME" /M "$MODEL" </dev/null) || true
}

# The console program on the same printer: its list, and the commands to try by hand. Into a
# pipe TrellumCmd writes UTF-8 with CR LF.
show_command() {
  echo "TrellumCmd, the console program, lists the same presets:"
  echo "  \$ ./run demo cmd list      (TrellumCmd list /P \"$PRINTER\" /M \"$MODEL\")"
  run_command list </dev/null 2>&1 | sed 's/^/  /' || true
  echo "More, each with the emulator started for it and ended after it:"
  echo "  ./run demo cmd '/?'"
  echo "  ./run demo cmd current /FORMAT json"
  echo "  ./run demo cmd select /N 3 /YES"
  echo
}

# TrellumCmd ARGUMENTS on the demo printer (/P and /M added unless the arguments name a printer
# or ask for no printer), without the carriage returns it writes into a pipe; its exit status.
# Its standard error comes after its output, through a file: the 32-bit guest has no /dev/fd.
run_command() {
  local arg own= status=0
  for arg in "$@"; do
    case "${arg^^}" in /P | /F | /INVENTORY | /ALL | '/?' | /VERSION) own=1 ;; esac
  done
  [ -n "$own" ] || set -- "$@" /P "$PRINTER" /M "$MODEL"
  (cd "$BIN" && wine "$BIN/TrellumCmd.exe" "$@") 2>"$DEMO/cmd-errors.txt" | tr -d '\r' || status=${PIPESTATUS[0]}
  tr -d '\r' <"$DEMO/cmd-errors.txt" >&2
  return "$status"
}

install_program
register_profile
unset ZQAPI_INI
if [ "${1:-}" = cmd ]; then
  shift
  start_emulator
  status=0
  run_command "$@" || status=$?
  exit "$status"
fi
set_demo_dpi
set_demo_contrast
start_emulator
show_command
if [ "${TRELLUM_OWN_XVFB:-}" = 1 ]; then take_snapshot; else show_dialog; fi
