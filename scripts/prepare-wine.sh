#!/usr/bin/env bash
# Creates the project's Wine prefix once (Japanese font, Wine's own fonts, font substitute)
# and the host locale Wine needs; quick when all is there. --locale-only: just the locale.
set -euo pipefail
# The locale first: every Wine process runs with it (wine-env.sh).
"$(dirname "$0")/make-locale.sh"
[ "${1:-}" = --locale-only ] && exit 0
source "$(dirname "$0")/wine-env.sh"

# Without a window manager (Xvfb alone), Wine waits about 2 s for the window manager's answer each
# time a window it leaves to one is hidden or closed. Windows that Wine manages itself need no
# answer; everything else about them (positions, focus, activation) is Wine's own, as before.
# Its own marker, so that a prefix made before this setting gets it too.
unmanaged=$WINEPREFIX/.trellum-unmanaged
apply_window_setting() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  # The session's own persistent server starts after this one has gone.
  trellum_wineserver_wait
  touch "$unmanaged"
}

marker=$WINEPREFIX/.trellum-ready
if [ -f "$marker" ]; then
  [ -f "$unmanaged" ] || apply_window_setting
  exit 0
fi

echo "creating the Wine prefix in $WINEPREFIX (once)" >&2
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
# Under CPU emulation the first process may stop waiting for the prefix's set-up (and fail)
# while wineboot goes on: wait for all of Wine to finish, then judge the prefix by what it holds.
wine wineboot -i >/dev/null 2>&1 </dev/null || true
trellum_wineserver_wait 1800
for f in kernel32.dll user32.dll wineboot.exe cmd.exe; do
  [ -f "$WINEPREFIX/drive_c/windows/system32/$f" ] || { echo "the new Wine prefix lacks $f" >&2; exit 1; }
done

fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
cp /usr/share/fonts/opentype/ipafont-gothic/*.ttf "$fonts/" 2>/dev/null || true

# A crashing test program must end, not wait in a crash dialog until the run's time-out.
# The dialogs ask for "ＭＳ Ｐゴシック"; IPAPGothic draws it. regedit takes the file in Shift-JIS.
reg=$(mktemp --suffix=.reg)
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n"ＭＳ ゴシック"="IPAGothic"\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n' \
  | iconv -f UTF-8 -t CP932 > "$reg"
wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 </dev/null
rm -f "$reg"
trellum_wineserver_wait
apply_window_setting
touch "$marker"
