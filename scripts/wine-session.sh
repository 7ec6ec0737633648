# Sourced: the Wine session of a run, the same on the host and in the 32-bit guest.
#   trellum_wine_session_start   prepares the prefix, starts our own Xvfb when there is no display,
#                                starts one persistent wineserver and warms it up
#   trellum_wine_session_stop    ends what the start began (the start arranges it at exit)
# Every wait is bounded: a session that cannot start fails the run instead of hanging it.
TRELLUM_ROOT=${TRELLUM_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TRELLUM_XVFB_PID=

trellum_wine_session_start() {
  "$TRELLUM_ROOT/scripts/prepare-wine.sh"
  source "$TRELLUM_ROOT/scripts/wine-env.sh"
  if [ -z "${DISPLAY:-}" ]; then
    local dfile; dfile=$(mktemp)
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$dfile" 2>/dev/null &
    TRELLUM_XVFB_PID=$!
    # Under CPU emulation Xvfb takes seconds to come up.
    local _
    for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.1; done
    [ -s "$dfile" ] || { echo "Xvfb did not start" >&2; rm -f "$dfile"; return 1; }
    export DISPLAY=":$(head -n1 "$dfile")" TRELLUM_OWN_XVFB=1
    rm -f "$dfile"
  fi
  trap trellum_wine_session_stop EXIT
  wineserver -p >/dev/null 2>&1 </dev/null || true   # already running is fine
  # Start Wine's services now, outside ctest, so that none inherits ctest's pipes. A cold
  # wineserver takes up to a minute under CPU emulation; a hung one must not hang the run.
  local limit=${TRELLUM_WINE_WARMUP_TIMEOUT:-300} status=0
  timeout "$limit" "${TRELLUM_WINE[@]}" cmd /c exit >/dev/null 2>&1 </dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    echo "Wine did not start within $limit s" >&2
    return 1
  fi
  # A first process that gave up waiting for Wine's start-up fails, yet the start-up goes on.
  [ "$status" -eq 0 ] || echo "note: Wine's warm-up command ended with $status" >&2
}

trellum_wine_session_stop() {
  source "$TRELLUM_ROOT/scripts/wine-env.sh"
  timeout 60 "${TRELLUM_WINESERVER[@]}" -k >/dev/null 2>&1 || true
  if [ -n "$TRELLUM_XVFB_PID" ]; then
    kill "$TRELLUM_XVFB_PID" 2>/dev/null || true
    wait "$TRELLUM_XVFB_PID" 2>/dev/null || true
    TRELLUM_XVFB_PID=
  fi
}
