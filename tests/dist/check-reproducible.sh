#!/usr/bin/env bash
# Builds both shipped programs once more, from a copy of the sources in another folder into a
# build folder of another name, and compares them byte for byte with the ones in DIST_FOLDER:
# the same sources must give the same files wherever they are built.
#   check-reproducible.sh SOURCE_FOLDER DIST_FOLDER
set -euo pipefail
src=$(cd "${1:?usage: check-reproducible.sh SOURCE_FOLDER DIST_FOLDER}" && pwd) dist=${2:?}
for f in Trellum.exe TrellumCmd.exe; do
  [ -f "$dist/$f" ] || { echo "FAIL: $dist/$f is missing (./run build makes it)"; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trellum-again.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/another-checkout/trellum
mkdir -p "$copy"
# The files of the working tree that git would commit: no build output comes along.
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} find {} -maxdepth 0 -type f -print0 |
  tar --null -T - -cf -) | tar -C "$copy" -xf -

echo "building again in $tmp"
start=$SECONDS
cmake -S "$copy" -B "$tmp/b" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-i686-win32.cmake" -DTRELLUM_TESTS=OFF -DTRELLUM_DIST="$tmp/out" >/dev/null
cmake --build "$tmp/b" -j "${JOBS:-2}" --target Trellum TrellumCmd >"$tmp/build.log" 2>&1 || {
  tail -n 30 "$tmp/build.log"; echo "FAIL: the second build failed"; exit 1; }
echo "second build: $((SECONDS - start)) s"

failed=0
for f in Trellum.exe TrellumCmd.exe; do
  a=$dist/$f b=$tmp/out/$f
  if cmp -s "$a" "$b"; then
    echo "$f: identical, sha256 $(sha256sum "$a" | cut -d' ' -f1)"
  else
    failed=1
    echo "FAIL: $f differs: $(stat -c %s "$a") and $(stat -c %s "$b") bytes; $(cmp -l "$a" "$b" | wc -l) bytes differ, first:"
    { cmp -l "$a" "$b" | head -n 8; } || true
    # Where they differ: the PE header's time stamp and check sum, the debug link's check sum
    # (the last 4 bytes: the debug files differ), or the code and data themselves.
    { diff <(LC_ALL=C i686-w64-mingw32-objdump -p "$a") <(LC_ALL=C i686-w64-mingw32-objdump -p "$b") | head -n 20; } || true
  fi
done
[ $failed -eq 0 ] && echo "reproducible build check passed"
exit $failed
