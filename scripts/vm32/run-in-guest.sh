#!/usr/bin/env bash
# Runs the 32-bit Windows tests (ctest over the i686 test build, extra arguments passed on) in a
# QEMU guest whose Linux kernel runs 32-bit code, for hosts that cannot. The guest is Debian's own
# kernel with a tiny initramfs (scripts/vm32/init) that uses this host's /usr and /etc read-only,
# so it runs exactly the Wine, Xvfb and ctest installed here. Its pieces are cached in build/vm32
# and made only when missing. Prints the guest's test output as it comes; exits with the tests'
# status. Every wait is bounded: a guest that does not finish is killed and its console shown.
#
# Each cached piece is remade when what made it changes: the kernel and its modules when the kernel
# package or the module list does, the initramfs when they or the init script do, the Wine prefix
# when the kernel, Wine (wine --version) or the prefix's image size do (keys in build/vm32/*.key).
#
# Environment: TRELLUM_VM32_TIMEOUT (s, default 5400) bounds the test run,
# TRELLUM_VM32_PREPARE_TIMEOUT (s, default 2400) the one-time set-up of the Wine prefix,
# TRELLUM_DEADLINE (seconds since the epoch; CI sets it) the end by which every guest run here
# must have stopped and said why: each run's bound is cut to what is left,
# TRELLUM_VM32_ACCEL (tcg, the default, or kvm: a nested /dev/kvm may be present yet hang).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
VM=$ROOT/build/vm32
KERNEL_VERSION=6.1.0-58-amd64   # overridden by what linux-image-amd64 depends on, when apt knows
MODULES=(virtio_pci virtio_blk 9pnet_virtio 9p ext4 crc32c_generic)

say() { echo "vm32: $*" >&2; }
die() { say "$*"; exit 1; }

mkdir -p "$VM"
exec 9>"$VM/lock"
flock -n 9 || die "another guest run uses $VM"

"$ROOT/scripts/install-packages.sh" vm32
# The guest uses this host's locale archive: make sure the Japanese locale is in it.
"$ROOT/scripts/prepare-wine.sh" --locale-only

# --- what made each cached piece ----------------------------------------------------------------
kernel_package() {
  local pkg
  pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n1)
  echo "${pkg:-linux-image-$KERNEL_VERSION}"
}
# The Wine release the guest runs (the host's, shared over 9p); the 64-bit loader answers on any
# x86-64 host, and both loaders come from the same release.
wine_version() {
  /usr/lib/wine/wine64 --version 2>/dev/null || dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null || echo unknown
}
KERNEL_KEY="$(kernel_package) modules: ${MODULES[*]}"
INITRD_KEY="$KERNEL_KEY init: $(sha256sum "$ROOT/scripts/vm32/init" | cut -d' ' -f1)"
# Tests side by side in the guest, each in a Wine session of its own (scripts/wine-session.sh):
# the guest's two CPUs spend much of a test waiting on the program's bounds.
GUEST_JOBS=${TRELLUM_TEST_JOBS:-2}
PREFIX_KEY="$KERNEL_KEY $(wine_version) image: 3G sessions: $GUEST_JOBS"

# key_matches NAME KEY: the piece NAME was made from KEY.
key_matches() { [ -f "$VM/$1.key" ] && [ "$(cat "$VM/$1.key")" = "$2" ]; }
key_store() { printf '%s' "$2" >"$VM/$1.key"; }

# A bound in seconds cut to what is left before TRELLUM_DEADLINE; fails when nothing is left.
bounded() {
  local limit=$1
  if [ -n "${TRELLUM_DEADLINE:-}" ]; then
    local left=$((TRELLUM_DEADLINE - $(date +%s)))
    [ "$left" -lt "$limit" ] && limit=$left
  fi
  [ "$limit" -gt 30 ] || { say "no time is left before the deadline for a guest run"; return 1; }
  echo "$limit"
}

# --- kernel: Debian's own, unpacked (nothing is installed on the host) -----------------------
ensure_kernel() {
  [ -f "$VM/vmlinuz" ] && [ -d "$VM/modules" ] && key_matches kernel "$KERNEL_KEY" && return 0
  local pkg; pkg=$(kernel_package)
  say "fetching the guest kernel ($pkg)"
  local tmp; tmp=$(mktemp -d "$VM/kernel.XXXXXX")
  (cd "$tmp" && apt-get download -q "$pkg" >/dev/null 2>&1) || { rm -rf "$tmp"; die "apt-get download $pkg failed"; }
  dpkg-deb -x "$tmp"/*.deb "$tmp/root"
  rm -rf "$VM/modules"
  mkdir -p "$VM/modules"
  collect_modules "$tmp/root/lib/modules"/*/kernel
  cp "$tmp/root/boot"/vmlinuz-* "$VM/vmlinuz"
  rm -rf "$tmp"
  rm -f "$VM/initrd.img"
  key_store kernel "$KERNEL_KEY"
}

# Copies the modules the guest needs, and what they depend on, into $VM/modules with a load order.
collect_modules() {
  local tree=$1 done_list=" "
  add_module() {
    local name=$1 file deps dep
    case "$done_list" in *" $name "*) return 0 ;; esac
    file=$(find "$tree" -name "$name.ko" -print -quit)
    [ -n "$file" ] || file=$(find "$tree" -name "${name//_/-}.ko" -print -quit)
    [ -n "$file" ] || die "kernel module $name not found"
    deps=$(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | head -n1)
    for dep in ${deps//,/ }; do add_module "$dep"; done
    done_list+="$name "
    cp "$file" "$VM/modules/"
    basename "$file" >>"$VM/modules/order"
  }
  local m
  for m in "${MODULES[@]}"; do add_module "$m"; done
}

# --- initramfs: static busybox, the modules, our init ----------------------------------------
ensure_initrd() {
  [ -f "$VM/initrd.img" ] && key_matches initrd "$INITRD_KEY" && return 0
  say "making the guest's initramfs"
  local tmp; tmp=$(mktemp -d "$VM/initrd.XXXXXX")
  mkdir -p "$tmp"/{bb,proc,sys,dev,tmp,run,root,var,job,usr,etc}
  cp /bin/busybox "$tmp/bb/busybox"
  cp -r "$VM/modules" "$tmp/modules"
  install -m 755 "$ROOT/scripts/vm32/init" "$tmp/init"
  # The same merged-/usr links as the host, so that programs find their loaders and libraries.
  local d
  for d in bin sbin lib lib32 lib64 libx32; do
    [ -L "/$d" ] && ln -s "$(readlink "/$d")" "$tmp/$d"
  done
  (cd "$tmp" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1) >"$VM/initrd.img.new"
  mv "$VM/initrd.img.new" "$VM/initrd.img"
  rm -rf "$tmp"
  key_store initrd "$INITRD_KEY"
}

# --- one guest boot -----------------------------------------------------------------------------
accel_options() {
  local accel=${TRELLUM_VM32_ACCEL:-tcg}
  case "$accel" in
    kvm) echo "-accel kvm -cpu host" ;;
    # QEMU 7.2's TCG faults on the guest kernel's 32-bit IRET when SMAP is exposed.
    tcg) echo "-accel tcg,thread=multi -cpu max,smap=off,la57=off" ;;
    *) die "TRELLUM_VM32_ACCEL must be kvm or tcg, not $accel" ;;
  esac
}

# boot_guest COMMAND_FILE TIMEOUT DISK_MODE(snapshot|write): the job's exit status, its output
# streamed to stdout; 125 when the guest gave no status.
boot_guest() {
  local command=$1 limit=$2 mode=$3
  local job=$VM/job console=$VM/console.log
  rm -rf "$job"; mkdir -p "$job"
  printf '%s\n' "$ROOT" >"$job/root"
  cp "$command" "$job/command.sh"
  : >"$job/output.log"; : >"$console"
  local fontconfig=/var/cache/fontconfig
  [ -d "$fontconfig" ] || { fontconfig=$VM/empty; mkdir -p "$fontconfig"; }
  local snapshot=; [ "$mode" = snapshot ] && snapshot=,snapshot=on
  local start=$SECONDS
  # shellcheck disable=SC2046
  timeout -k 15 "$limit" qemu-system-x86_64 -machine pc $(accel_options) -smp 2 -m 4096 \
    -nic none -display none -monitor none -serial "file:$console" -no-reboot \
    -kernel "$VM/vmlinuz" -initrd "$VM/initrd.img" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 mitigations=off tsc=reliable" \
    -virtfs local,path=/usr,mount_tag=usr,security_model=none,readonly=on \
    -virtfs local,path=/etc,mount_tag=etc,security_model=none,readonly=on \
    -virtfs "local,path=$fontconfig,mount_tag=fontconfig,security_model=none,readonly=on" \
    -virtfs "local,path=$ROOT,mount_tag=project,security_model=none" \
    -virtfs "local,path=$job,mount_tag=job,security_model=none" \
    -drive "file=$VM/prefix.img,format=raw,if=virtio,cache=unsafe$snapshot" \
    </dev/null >"$VM/qemu.log" 2>&1 &
  local qemu=$!
  # An interrupted run takes its guest with it.
  trap 'kill "$qemu" 2>/dev/null || true' EXIT INT TERM
  tail -n +1 -F --pid="$qemu" "$job/output.log" 2>/dev/null &
  local tailer=$!
  local qstatus=0
  wait "$qemu" || qstatus=$?
  trap - EXIT INT TERM
  wait "$tailer" 2>/dev/null || true
  say "guest ran $((SECONDS - start)) s"
  if [ -s "$job/status" ]; then
    return "$(cat "$job/status")"
  fi
  if [ "$qstatus" -eq 124 ] || [ "$qstatus" -eq 137 ]; then
    say "the guest did not finish within $limit s and was stopped"
  else
    say "the guest ended without a result (qemu status $qstatus)"
    tail -n 20 "$VM/qemu.log" >&2 || true
  fi
  say "the guest console's last lines:"
  tail -n 40 "$console" >&2 || true
  return 125
}

# --- the Wine prefix on its own disk image, made once in the guest ---------------------------
guest_environment() {
  cat <<GUEST
set -euo pipefail
export TRELLUM_ROOT=$(printf '%q' "$ROOT") TRELLUM_TEST_ARCH=i686
# The emulated CPU is many times slower: the end-to-end tests' hang checks wait longer.
export TRELLUM_TEST_TIME_SCALE=\${TRELLUM_TEST_TIME_SCALE:-4}
export TRELLUM_WINE_SESSIONS=$GUEST_JOBS
export WINEPREFIX=/var/lib/trellum/wine-prefix-win32
cd "\$TRELLUM_ROOT"
GUEST
}

ensure_prefix() {
  [ -f "$VM/prefix.img" ] && [ -f "$VM/prefix.ready" ] && key_matches prefix "$PREFIX_KEY" && return 0
  say "making the guest's Wine prefix (once; minutes under emulation)"
  rm -f "$VM/prefix.img" "$VM/prefix.ready" "$VM/prefix.key"
  mkfs.ext4 -q -F -O ^has_journal "$VM/prefix.img" 3G
  local cmd="$VM/prepare.sh"
  { guest_environment; echo 'bash -x scripts/prepare-wine.sh'
    echo 'source scripts/wine-session.sh && trellum_wine_session_prefixes'; } >"$cmd"
  local status=0 limit
  limit=$(bounded "${TRELLUM_VM32_PREPARE_TIMEOUT:-2400}") || exit 124
  boot_guest "$cmd" "$limit" write || status=$?
  [ "$status" -eq 0 ] || die "the guest could not make its Wine prefix (status $status)"
  touch "$VM/prefix.ready"
  key_store prefix "$PREFIX_KEY"
}

ensure_kernel
ensure_initrd
if [ "${1:-}" = --job ]; then
  # A developer's probe: run one bash command file in the guest (after the same environment).
  [ -n "${2:-}" ] || die "usage: run-in-guest.sh --job FILE"
  [ -f "$VM/prefix.img" ] || mkfs.ext4 -q -F -O ^has_journal "$VM/prefix.img" 3G
  { guest_environment; cat "$2"; } >"$VM/probe.sh"
  status=0
  limit=$(bounded "${TRELLUM_VM32_TIMEOUT:-5400}") || exit 124
  boot_guest "$VM/probe.sh" "$limit" snapshot || status=$?
  exit "$status"
fi
ensure_prefix

cmd=$VM/tests.sh
{
  guest_environment
  # Settings added to the prefix since the image was made reach it here (quick when none).
  echo 'source scripts/wine-session.sh'
  echo 'trellum_wine_session_start'
  echo 'trellum_wine_session_ctest_options /tmp/wine-sessions.json'
  echo 'echo "vm32: the guest was ready for the tests after $SECONDS s"'
  # GUEST_JOBS tests side by side, each Windows test in a session of its own; each test's time for
  # the lane's summary; a stop time a minute before the deadline, so that ctest names the test it
  # stopped before the guest itself is stopped.
  printf 'ctest --test-dir build/test-i686 --output-on-failure --timeout 1500 -j %q "${TRELLUM_SESSION_CTEST_OPTIONS[@]}" --output-junit %q' \
    "$GUEST_JOBS" "$ROOT/build/times-test32.xml"
  if [ -n "${TRELLUM_DEADLINE:-}" ]; then
    printf ' --stop-time %q' "$(date -d "@$((TRELLUM_DEADLINE - 60))" +%H:%M:%S)"
  fi
  printf ' %q' "$@"
  echo
} >"$cmd"
rm -f "$ROOT/build/times-test32.xml"
status=0
limit=$(bounded "${TRELLUM_VM32_TIMEOUT:-5400}") || exit 124
boot_guest "$cmd" "$limit" snapshot || status=$?
exit "$status"
