# Sourced by the scripts: the environment every Wine process of the project runs with.
#
# The program is a 32-bit Windows program (dist/win32). Where the host kernel cannot run 32-bit
# code (IA-32 emulation off, as on this project's build machines), Wine's 32-bit loader cannot
# start at all; the tests then run the same sources built for x86-64 under the 64-bit Wine.
TRELLUM_ROOT=${TRELLUM_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

trellum_host_runs_i386() {
  [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

if [ -z "${TRELLUM_TEST_ARCH:-}" ]; then
  if trellum_host_runs_i386; then TRELLUM_TEST_ARCH=i686; else TRELLUM_TEST_ARCH=x86_64; fi
fi
export TRELLUM_TEST_ARCH
if [ "$TRELLUM_TEST_ARCH" = i686 ]; then
  export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32
  export TRELLUM_BASE_PREFIX=${TRELLUM_BASE_PREFIX:-${WINEPREFIX:-$TRELLUM_ROOT/build/wine-prefix-win32}}
else
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
  export TRELLUM_BASE_PREFIX=${TRELLUM_BASE_PREFIX:-${WINEPREFIX:-$TRELLUM_ROOT/build/wine-prefix-win64}}
fi
# A run's tests can share the machine's time in several Wine sessions (scripts/wine-session.sh),
# each a prefix with its own Wine server, registry, named objects and X display, so that tests in
# different sessions cannot see each other. Session 1 is the prefix above on the run's display;
# session N is its copy TRELLUM_BASE_PREFIX-N on display TRELLUM_WINE_DISPLAY_N. ctest names a
# test's session in CTEST_RESOURCE_GROUP_0_WINE ("id:N,slots:1"); every Wine process and script
# of the test then runs there.
if [[ "${CTEST_RESOURCE_GROUP_0_WINE:-}" =~ ^id:([0-9]+), ]]; then
  export TRELLUM_WINE_SESSION=${BASH_REMATCH[1]}
fi
if [ "${TRELLUM_WINE_SESSION:-1}" -gt 1 ] 2>/dev/null; then
  export WINEPREFIX=$TRELLUM_BASE_PREFIX-$TRELLUM_WINE_SESSION
  trellum_session_display=TRELLUM_WINE_DISPLAY_$TRELLUM_WINE_SESSION
  [ -n "${!trellum_session_display:-}" ] && export DISPLAY=${!trellum_session_display}
  unset trellum_session_display
else
  export WINEPREFIX=$TRELLUM_BASE_PREFIX
fi
# The build directory whose Windows programs the tests run.
export TRELLUM_TEST_BUILD=$TRELLUM_ROOT/build/test-$TRELLUM_TEST_ARCH
export WINEDEBUG=${WINEDEBUG:--all}
# A real Japanese locale gives the ANSI code page 932 with intact non-ASCII arguments. Wine takes
# the code page from LC_ALL as a process starts: TRELLUM_WINE_LOCALE=C.UTF-8 gives code page
# 1252, as on a Western Windows (the tests that prove the program on any code page). Only Wine's
# processes get it (and the Windows processes they start inherit it): the scripts' own lines,
# apt and the compilers keep the caller's language. Start Wine only through wine, wineserver,
# "${TRELLUM_WINE[@]}" (after timeout or env) or scripts/wine-exec, never "$WINELOADER" bare.
export TRELLUM_WINE_LOCALE=${TRELLUM_WINE_LOCALE:-ja_JP.UTF-8}
TRELLUM_WINE=(env "LC_ALL=$TRELLUM_WINE_LOCALE" "$WINELOADER")
TRELLUM_WINESERVER=(env "LC_ALL=$TRELLUM_WINE_LOCALE" "$WINESERVER")
# No Mono or Gecko installer prompts when the prefix is created.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine() { "${TRELLUM_WINE[@]}" "$@"; }
wineserver() { "${TRELLUM_WINESERVER[@]}" "$@"; }
# Waits for every process of the prefix to end, within a bound (seconds, default 600; Wine's
# first start under CPU emulation takes minutes): a hung Wine fails the script, never hangs it.
trellum_wineserver_wait() {
  local limit=${1:-${TRELLUM_WINESERVER_WAIT:-600}} status=0
  timeout -k 10 "$limit" "${TRELLUM_WINESERVER[@]}" -w || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "Wine's processes did not end within $limit s (wineserver -w)" >&2
  fi
  return "$status"
}
