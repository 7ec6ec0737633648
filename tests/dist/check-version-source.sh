#!/usr/bin/env bash
# Checks that the file VERSION alone names the version in what the programs say about themselves:
# a copy of the sources with another VERSION compiles both programs' resources, and their version
# resources and manifests carry that version (the manifests' as VERSION.0), with no earlier one left.
#   check-version-source.sh SOURCE_FOLDER
set -euo pipefail
src=$(cd "${1:?usage: check-version-source.sh SOURCE_FOLDER}" && pwd)
version=9.8.7

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trellum-version.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/trellum
mkdir -p "$copy"
# The files of the working tree that git would commit: no build output comes along.
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} find {} -maxdepth 0 -type f -print0 |
  tar --null -T - -cf -) | tar -C "$copy" -xf -
[ "$(head -n1 "$copy/VERSION")" != "$version" ] || { echo "FAIL: VERSION is $version already; choose another"; exit 1; }
echo "$version" >"$copy/VERSION"

cmake -S "$copy" -B "$tmp/b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-i686-win32.cmake" -DTRELLUM_TESTS=OFF \
  -DTRELLUM_DIST="$tmp/out" >"$tmp/configure.log" 2>&1 || { tail -n 20 "$tmp/configure.log"; echo "FAIL: configure"; exit 1; }
resources=(CMakeFiles/Trellum.dir/res/Trellum.rc.res CMakeFiles/TrellumCmd.dir/res/TrellumCmd.rc.res)
cmake --build "$tmp/b" --target "${resources[@]}" >"$tmp/build.log" 2>&1 || { tail -n 20 "$tmp/build.log"; echo "FAIL: windres"; exit 1; }

failed=0
for name in Trellum TrellumCmd; do
  res=$tmp/b/CMakeFiles/$name.dir/res/$name.rc.res
  # The manifest is stored as its UTF-8 text; the version resource's strings as UTF-16.
  manifest=$(grep -ao "<assemblyIdentity[^>]*name=\"MORAV.$name\"[^>]*>" "$res" | grep -o 'version="[^"]*"' || true)
  strings=$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().count(sys.argv[2].encode("utf-16-le")))' \
    "$res" "$version")
  echo "$name: manifest $manifest, version resource: $strings strings of $version"
  [ "$manifest" = "version=\"$version.0\"" ] || { echo "FAIL: $name's manifest says $manifest, not version=\"$version.0\""; failed=1; }
  # FileVersion and ProductVersion.
  [ "$strings" -ge 2 ] || { echo "FAIL: $name's version resource does not say $version"; failed=1; }
done
[ $failed -eq 0 ] && echo "version source check passed"
exit $failed
