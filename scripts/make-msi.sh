#!/usr/bin/env bash
# Builds the Windows Installer package of the shipped programs with wixl (Debian's wixl, of
# msitools): installer/Trellum.wxs.
#   make-msi.sh DIST_FOLDER VERSION MANUFACTURER PRODUCT OUTPUT.msi
# DIST_FOLDER holds Trellum.exe, TrellumCmd.exe and Trellum.chm. The product code is derived
# from the upgrade code, the version and the files' contents: the same files of the same version
# are always the same product (and the same package), and changed files under an unchanged
# version are another product, which replaces the installed one in place (installer/Trellum.wxs).
set -euo pipefail
dist=$1 version=$2 manufacturer=$3 product=$4 out=$5
root=$(cd "$(dirname "$0")/.." && pwd)
wxs=$root/installer/Trellum.wxs
upgrade=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$wxs")
[ -n "$upgrade" ] || { echo "make-msi: no upgrade code in $wxs" >&2; exit 1; }
for f in Trellum.exe TrellumCmd.exe Trellum.chm; do
  [ -f "$dist/$f" ] || { echo "make-msi: $dist/$f is missing" >&2; exit 1; }
done
contents=$(cd "$dist" && sha256sum Trellum.exe TrellumCmd.exe Trellum.chm | sha256sum | cut -d' ' -f1)
uuid_of() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$@"; }
product_code=$(uuid_of "$upgrade" "$version $contents")
# Windows Installer refuses a package of an installed product under another package code
# (1638): the same product is always the same package.
package_code=$(uuid_of "$product_code" package)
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
# wixl leaves out IncludeMaximum: the installed version itself (a rebuild of the same version) is
# upgraded too, as Trellum.wxs says (minimum and maximum inclusive: 0x100 | 0x200). The
# attributes are part of the row's key: the row is written anew.
msibuild "$stage/out.msi" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'OLDERVERSIONBEINGUPGRADED'"
msibuild "$stage/out.msi" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('{$upgrade}', '0.0.0', '$version', 768, 'OLDERVERSIONBEINGUPGRADED')"
# wixl draws a new package code each time; the summary's other fields are written back as wixl
# wrote them.
summary=$(msiinfo suminfo "$stage/out.msi")
field() { sed -n "s/^$1: //p" <<<"$summary"; }
msibuild "$stage/out.msi" -s "$(field Subject)" "$(field Author)" "$(field Template)" "{$package_code}"
mv "$stage/out.msi" "$out"
