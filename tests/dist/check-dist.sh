#!/usr/bin/env bash
# Checks the shipped files in dist/win32: 32-bit PE programs that need no MinGW runtime DLL, carry
# no debug information and state the oldest Windows they run on (Windows 7 SP1: 6.1); a channel
# library that exports exactly the seven functions of its contract, each cleaning its own
# arguments off the stack (__stdcall); and their sizes, each program under 512 KiB (and its room
# under the goal of 480 KiB printed). Neither program imports what only a screen reader or /ALL
# needs.
set -u
# objdump translates its headings; read them in the C locale.
export LC_ALL=C
dist=${1:?usage: check-dist.sh DIST_FOLDER}
objdump=i686-w64-mingw32-objdump
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for f in Trellum.exe TrellumCmd.exe ZQAPI.dll; do
  path=$dist/$f
  [ -f "$path" ] || { fail "$path is missing"; continue; }
  file -b "$path" | grep -q '^PE32 executable.*Intel 80386' || fail "$f is not a 32-bit PE: $(file -b "$path")"
  imports=$($objdump -p "$path" | sed -n 's/^\s*DLL Name: //p')
  echo "$f imports: $(echo $imports)"
  echo "$imports" | grep -qiE '^lib(stdc\+\+|gcc|winpthread)' && fail "$f needs a MinGW runtime DLL"
  # What only a screen reader (COM, Active Accessibility) or /ALL (the spooler) needs is loaded
  # when it is first needed, not with every start.
  late=$(echo "$imports" | grep -iE '^(ole32|oleaut32|oleacc)\.dll$|^winspool\.drv$' | tr '\n' ' ')
  [ -z "$late" ] || fail "$f loads at its start what it needs only later: $late"
  echo "$f: $(stat -c %s "$path") bytes"
  debug=$($objdump -h "$path" | awk '$2 ~ /^\.debug/ {print $2}' | tr '\n' ' ')
  [ -z "$debug" ] || fail "$f carries debug information: $debug"
  # The oldest supported Windows is 7 SP1 (6.1): the loader reads it from these fields.
  header=$($objdump -p "$path")
  for field in MajorOSystemVersion:6 MinorOSystemVersion:1 MajorSubsystemVersion:6 MinorSubsystemVersion:1; do
    value=$(echo "$header" | awk -v k="${field%%:*}" '$1 == k {print $2}')
    [ "$value" = "${field#*:}" ] || fail "$f: $value in ${field%%:*}, expected ${field#*:}"
  done
done
# Each program stays under 512 KiB: a size past that is something new pulled in by the link (a
# part of the C++ runtime, a table) that should be looked at, not waved through. The goal is 480
# KiB, which leaves the next features room under the bound; it is printed, not enforced, so that
# a feature that eats into the room still builds, and the room it leaves shows in every run.
size_bound=524288
size_goal=491520
for f in Trellum.exe TrellumCmd.exe; do
  [ -f "$dist/$f" ] || continue
  size=$(stat -c %s "$dist/$f")
  sections=$($objdump -h "$dist/$f" | awk '$2 ~ /^\./ {print $2, $3}' | while read -r name hex; do
    printf '%s %d, ' "$name" $((16#$hex)); done)
  echo "$f sections: ${sections%, }"
  echo "$f: $size bytes; $((size_goal - size)) bytes under the 480 KiB goal ($size_goal)," \
       "$((size_bound - size)) under the 512 KiB bound ($size_bound)"
  [ "$size" -le "$size_goal" ] || echo "NOTE: $f is over the 480 KiB goal: see README, \"Small shipped programs\""
  [ "$size" -lt "$size_bound" ] || fail "$f is $size bytes, not under 512 KiB ($size_bound bytes)"
done
if [ -f "$dist/Trellum.exe" ]; then
  # The manifest names the same oldest Windows (Windows 7's supportedOS entry).
  grep -q '35138b9a-5d96-4fbd-8e2d-a2440225f93a' "$dist/Trellum.exe" || fail "Trellum.exe's manifest names no Windows 7"
fi

if [ -f "$dist/ZQAPI.dll" ]; then
  exports=$($objdump -p "$dist/ZQAPI.dll" | awk '/Ordinal\/Name Pointer/{t=1; next} t && /^[ \t]*\[/{print $NF} t && /^$/{t=0}' | sort | tr '\n' ' ')
  want="ZQCloseChannel ZQGetAvailableChannel ZQInitialize ZQOpenChannel ZQReceive ZQRelease ZQSend "
  echo "ZQAPI.dll exports: $exports"
  [ "$exports" = "$want" ] || fail "ZQAPI.dll exports '$exports', expected '$want'"

  # Each export pops its own arguments: every ret of the function (from its entry to the padding
  # after its last ret) carries the argument bytes, and a function without arguments a bare ret.
  pe=$($objdump -p "$dist/ZQAPI.dll")
  base=$(echo "$pe" | awk '$1 == "ImageBase" {print $2}')
  for entry in ZQInitialize:0 ZQRelease:0 ZQGetAvailableChannel:16 ZQOpenChannel:12 ZQCloseChannel:4 \
               ZQSend:12 ZQReceive:16; do
    name=${entry%%:*} want=${entry#*:}
    index=$(echo "$pe" | awk -v n="$name" '/Ordinal\/Name Pointer/{t=1; next} t && $NF == n {sub(/^[ \t]*\[ */, ""); print $0 + 0; exit}')
    rva=$(echo "$pe" | awk -v i="$index" '/Export Address Table --/{t=1; next} t && /^[ \t]*\[/ {line = $0; sub(/^[ \t]*\[ */, "", line); if (line + 0 == i) {print $(NF-2); exit}}')
    if [ -z "$index" ] || [ -z "$rva" ]; then fail "no export address for $name"; continue; fi
    start=$(printf '0x%x' $((0x$base + 0x$rva)))
    pops=$($objdump -d --start-address="$start" --stop-address=$(printf '0x%x' $((start + 4096))) "$dist/ZQAPI.dll" |
      awk -F'\t' 'NF >= 3 {
          ins = $3
          if (ins ~ /^ret/) { n = split(ins, p, "[$]"); printf "%s ", (n > 1 ? p[2] : "0"); seen = 1; next }
          if (seen && ins ~ /^(nop|int3|xchg +%ax,%ax|lea +0x0\(|jmp)/) exit
        }')
    echo "$name: its rets pop $pops(expected $want)"
    [ -n "$pops" ] || { fail "$name: no ret found"; continue; }
    for p in $pops; do [ $((p)) -eq "$want" ] || fail "$name pops $((p)) bytes, expected $want"; done
  done
fi

[ $failed -eq 0 ] && echo "dist check passed"
exit $failed
