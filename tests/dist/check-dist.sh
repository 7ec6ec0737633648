#!/usr/bin/env bash
# Checks the shipped files in dist/win32: 32-bit PE programs that need no MinGW runtime DLL, and a
# channel library that exports exactly the seven functions of its contract.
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
done

if [ -f "$dist/ZQAPI.dll" ]; then
  exports=$($objdump -p "$dist/ZQAPI.dll" | awk '/Ordinal\/Name Pointer/{t=1; next} t && /^[ \t]*\[/{print $NF} t && /^$/{t=0}' | sort | tr '\n' ' ')
  want="ZQCloseChannel ZQGetAvailableChannel ZQInitialize ZQOpenChannel ZQReceive ZQRelease ZQSend "
  echo "ZQAPI.dll exports: $exports"
  [ "$exports" = "$want" ] || fail "ZQAPI.dll exports '$exports', expected '$want'"
fi

[ $failed -eq 0 ] && echo "dist check passed"
exit $failed
