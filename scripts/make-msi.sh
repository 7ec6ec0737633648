#!/usr/bin/env bash
# Builds the Windows Installer package of the shipped programs with wixl (Debian's wixl, of
# msitools): installer/Trellum.wxs.
#   make-msi.sh DIST_FOLDER VERSION MANUFACTURER PRODUCT OUTPUT.msi
# DIST_FOLDER holds Trellum.exe, TrellumCmd.exe and Trellum.chm. The product code is derived
# from the upgrade code and the version: the same version is always the same product.
set -euo pipefail
dist=$1 version=$2 manufacturer=$3 product=$4 out=$5
root=$(cd "$(dirname "$0")/.." && pwd)
wxs=$root/installer/Trellum.wxs
upgrade=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$wxs")
[ -n "$upgrade" ] || { echo "make-msi: no upgrade code in $wxs" >&2; exit 1; }
product_code=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
  "$upgrade" "$version")
for f in Trellum.exe TrellumCmd.exe Trellum.chm; do
  [ -f "$dist/$f" ] || { echo "make-msi: $dist/$f is missing" >&2; exit 1; }
done
# wixl takes the files from beside its source: both are staged together.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$wxs" "$dist/Trellum.exe" "$dist/TrellumCmd.exe" "$dist/Trellum.chm" "$stage/"
mkdir -p "$(dirname "$out")"
wixl --arch x86 -D Version="$version" -D Manufacturer="$manufacturer" -D ProductName="$product" \
  -D ProductCode="$product_code" -o "$stage/out.msi" "$stage/Trellum.wxs"
# A per-machine install takes a property from the command line only when it is listed as
# secure; wixl lists only its upgrade properties.
secure=$(msiinfo export "$stage/out.msi" Property | tr -d '\r' | awk -F'\t' '$1 == "SecureCustomProperties" {print $2}')
msibuild "$stage/out.msi" -q "UPDATE \`Property\` SET \`Value\` = '${secure:+$secure;}INSTALLDIR' WHERE \`Property\` = 'SecureCustomProperties'"
mv "$stage/out.msi" "$out"
