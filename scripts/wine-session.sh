# Sourced: the Wine sessions of a run, the same on the host and in the 32-bit guest.
#   trellum_wine_session_start   prepares the prefix, starts our own Xvfb when there is no display,
#                                starts one persistent wineserver and warms it up; with
#                                TRELLUM_WINE_SESSIONS=N (default 1) also sessions 2..N
#                                (scripts/wine-env.sh), each on a fresh copy of the prepared
#                                prefix and an Xvfb of its own
#   trellum_wine_session_stop    ends what the start began (the start arranges it at exit)
# Every wait is bounded: a session that cannot start fails the run instead of hanging it.
TRELLUM_ROOT=${TRELLUM_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TRELLUM_XVFB_PIDS=()

# Starts an Xvfb; its display (":N") goes to TRELLUM_XVFB_DISPLAY, its pid to TRELLUM_XVFB_PIDS.
trellum_start_xvfb() {
  local dfile; dfile=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$dfile" 2>/dev/null &
  TRELLUM_XVFB_PIDS+=($!)
  # Under CPU emulation Xvfb takes seconds to come up.
  local _
  for _ in $(seq 600); do [ -s "$dfile" ] && break; sleep 0.1; done
  [ -s "$dfile" ] || { echo "Xvfb did not start" >&2; rm -f "$dfile"; return 1; }
  TRELLUM_XVFB_DISPLAY=":$(head -n1 "$dfile")"
  rm -f "$dfile"
}

# Starts the persistent wineserver of the current WINEPREFIX and DISPLAY and its services, outside
# ctest, so that none inherits ctest's pipes. A cold wineserver takes up to a minute under CPU
# emulation; a hung one must not hang the run.
trellum_start_wineserver() {
  wineserver -p >/dev/null 2>&1 </dev/null || true   # already running is fine
  local limit=${TRELLUM_WINE_WARMUP_TIMEOUT:-300} status=0
  timeout "$limit" "${TRELLUM_WINE[@]}" cmd /c exit >/dev/null 2>&1 </dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    echo "Wine did not start within $limit s ($WINEPREFIX)" >&2
    return 1
  fi
  # A first process that gave up waiting for Wine's start-up fails, yet the start-up goes on.
  [ "$status" -eq 0 ] || echo "note: Wine's warm-up command ended with $status" >&2
}

# Prepares the prefix and the copies of sessions 2..TRELLUM_WINE_SESSIONS. A copy is made again
# when the prepared prefix has changed since (its markers' times), and kept otherwise, as the
# prefix itself is kept from run to run. Copies are made while no server has the prefix open.
trellum_wine_session_prefixes() {
  "$TRELLUM_ROOT/scripts/prepare-wine.sh"
  source "$TRELLUM_ROOT/scripts/wine-env.sh"
  local n copy made
  made=$(cd "$TRELLUM_BASE_PREFIX" && stat -c '%n %Y' .trellum-ready .trellum-unmanaged 2>/dev/null)
  for n in $(seq 2 "${TRELLUM_WINE_SESSIONS:-1}"); do
    copy=$TRELLUM_BASE_PREFIX-$n
    [ -f "$copy/.trellum-copy" ] && [ "$(cat "$copy/.trellum-copy")" = "$made" ] && continue
    rm -rf "$copy"
    cp -a "$TRELLUM_BASE_PREFIX" "$copy" || { echo "the prefix of Wine session $n could not be made" >&2; return 1; }
    printf '%s' "$made" >"$copy/.trellum-copy"
  done
}

trellum_wine_session_start() {
  trellum_wine_session_prefixes || return 1
  trap trellum_wine_session_stop EXIT
  local sessions=${TRELLUM_WINE_SESSIONS:-1} n
  if [ -z "${DISPLAY:-}" ]; then
    trellum_start_xvfb || return 1
    export DISPLAY=$TRELLUM_XVFB_DISPLAY TRELLUM_OWN_XVFB=1
  fi
  trellum_start_wineserver || return 1
  for n in $(seq 2 "$sessions"); do
    trellum_start_xvfb || return 1
    export "TRELLUM_WINE_DISPLAY_$n=$TRELLUM_XVFB_DISPLAY"
    (export TRELLUM_WINE_SESSION=$n; source "$TRELLUM_ROOT/scripts/wine-env.sh"; trellum_start_wineserver) || return 1
  done
}

# ctest's options that give each Windows test one session of its own while it runs, and run at
# most that many side by side (cmake/Windows.cmake): the sessions listed in FILE as ctest's
# resources of the kind "wine". Sets TRELLUM_SESSION_CTEST_OPTIONS.
trellum_wine_session_ctest_options() {
  local n ids=
  for n in $(seq 1 "${TRELLUM_WINE_SESSIONS:-1}"); do ids+="${ids:+,}{\"id\":\"$n\",\"slots\":1}"; done
  printf '{"version":{"major":1,"minor":0},"local":[{"wine":[%s]}]}\n' "$ids" >"$1"
  TRELLUM_SESSION_CTEST_OPTIONS=(--resource-spec-file "$1")
}

trellum_wine_session_stop() {
  local n
  for n in $(seq "${TRELLUM_WINE_SESSIONS:-1}" -1 1); do
    (export TRELLUM_WINE_SESSION=$n; source "$TRELLUM_ROOT/scripts/wine-env.sh"
      timeout 60 "${TRELLUM_WINESERVER[@]}" -k >/dev/null 2>&1 || true)
  done
  local pid
  for pid in "${TRELLUM_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  TRELLUM_XVFB_PIDS=()
}
