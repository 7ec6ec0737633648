#!/usr/bin/env bash
# Runs a Windows test program on a desk of two monitors side by side:
#   two-monitors.sh program.exe [arguments]
# Xvfb puts all its screens at the origin, so this starts an X server of its own, Xorg with the
# dummy video driver and two screens joined by Xinerama: a 1024x768 primary and an 800x600
# screen on its right. Wine's desktop stays on the display its server started on, and one
# server serves the prefix, so the session's Wine is ended, the prefix's Wine runs on this
# display for the program, and the session's Wine is started again on its own display after it.
# Wine 8's desktop process aborts in its XF86VidMode code on this server ("free(): invalid
# pointer") and then lists the primary alone: UseXVidMode=N is set in the prefix for the run.
# Every wait is bounded; the X server ends with the run. Exit 77 (skipped) only when the X
# server cannot run on this machine.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
source "$ROOT/scripts/wine-env.sh"

XORG=/usr/lib/xorg/Xorg
DUMMY=/usr/lib/xorg/modules/drivers/dummy_drv.so
if [ ! -x "$XORG" ] || [ ! -f "$DUMMY" ]; then
  echo "SKIPPED: no Xorg with the dummy video driver (Debian's xserver-xorg-video-dummy;" \
    "scripts/install-packages.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
xorg_pid=
session_display=${DISPLAY:-}

X11_KEY='HKCU\Software\Wine\X11 Driver'
moved=0

# The session's Wine again as the session started it: persistent, warmed up with no pipe of
# ctest's open, on the session's display.
restore() {
  if [ "$moved" = 1 ]; then
    timeout 60 "${TRELLUM_WINE[@]}" reg delete "$X11_KEY" /v UseXVidMode /f >/dev/null 2>&1 </dev/null
    timeout 60 "${TRELLUM_WINESERVER[@]}" -k >/dev/null 2>&1 </dev/null
  fi
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$xorg_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xorg_pid" 2>/dev/null
    wait "$xorg_pid" 2>/dev/null
  fi
  if [ "$moved" = 1 ] && [ -n "$session_display" ]; then
    export DISPLAY=$session_display
    "${TRELLUM_WINESERVER[@]}" -p >/dev/null 2>&1 </dev/null
    timeout "${TRELLUM_WINE_WARMUP_TIMEOUT:-300}" "${TRELLUM_WINE[@]}" cmd /c exit >/dev/null 2>&1 </dev/null
  fi
  rm -rf "$work"
}
trap restore EXIT
trap 'exit 143' TERM INT

cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "Xinerama" "true"
EndSection
Section "Device"
  Identifier "card0"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Device"
  Identifier "card1"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
EndSection
Section "Monitor"
  Identifier "monitor1"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "800x600" 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen0"
  Device "card0"
  Monitor "monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 1024 768
  EndSubSection
EndSection
Section "Screen"
  Identifier "screen1"
  Device "card1"
  Monitor "monitor1"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "800x600"
    Virtual 800 600
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "two monitors"
  Screen 0 "screen0" 0 0
  Screen 1 "screen1" RightOf "screen0"
EndSection
CONF
mkdir -p "$work/conf.d"

"$XORG" -config "$work/xorg.conf" -configdir "$work/conf.d" -logfile "$work/xorg.log" -displayfd 3 \
  -noreset -nolisten tcp -novtswitch -sharevts 3>"$work/display" >/dev/null 2>&1 </dev/null &
xorg_pid=$!
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xorg_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "SKIPPED: the X server with the dummy video driver did not start here; its log:"
  tail -n 20 "$work/xorg.log" 2>/dev/null
  exit 77
fi
display=":$(head -n1 "$work/display")"
echo "two monitors on $display"

# The session's Wine ends; the prefix's Wine starts on the two-monitor display, its desktop
# process reading the setting as it starts.
timeout 60 "${TRELLUM_WINESERVER[@]}" -k >/dev/null 2>&1 </dev/null
export DISPLAY=$display
moved=1
timeout 120 "${TRELLUM_WINE[@]}" reg add "$X11_KEY" /v UseXVidMode /d N /f >/dev/null 2>&1 </dev/null
timeout 60 "${TRELLUM_WINESERVER[@]}" -w >/dev/null 2>&1 </dev/null
"${TRELLUM_WINESERVER[@]}" -p >/dev/null 2>&1 </dev/null
if ! timeout "${TRELLUM_WINE_WARMUP_TIMEOUT:-300}" "${TRELLUM_WINE[@]}" cmd /c exit >/dev/null 2>&1 </dev/null; then
  echo "note: Wine's warm-up on $display did not end cleanly" >&2
fi

# Within ctest's time-out, so that this script, not ctest, ends the X server.
timeout "${TRELLUM_MONITORS_TIMEOUT:-480}" "${TRELLUM_WINE[@]}" "$@"
status=$?
exit $status
