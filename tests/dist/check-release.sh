#!/usr/bin/env bash
# Checks what ./run build ships besides the programs' code: one version everywhere (the file
# VERSION, both programs' version resources, the installer), each program's own identity and
# manifest, the installer's contents and properties, the help file's topic for the dialog's help
# context, and dist/SHA256SUMS.
#   check-release.sh SOURCE_FOLDER DIST_FOLDER
set -u
src=${1:?usage: check-release.sh SOURCE_FOLDER DIST_FOLDER} dist=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }
expect() {  # expect WHAT ACTUAL WANTED
  if [ "$2" = "$3" ]; then echo "$1: $2"; else fail "$1 is '$2', expected '$3'"; fi
}
field() { sed -n "s/^$1=//p" <<<"$2" | head -n1; }

version=$(head -n1 "$src/VERSION")
echo "VERSION: $version"

# --- the programs: version resource and manifest, each its own --------------------------------
declare -A company product
for name in Trellum TrellumCmd; do
  exe=$dist/win32/$name.exe
  [ -f "$exe" ] || { fail "$exe is missing"; continue; }
  info=$(python3 "$here/pe_resources.py" "$exe" version) || { fail "$name.exe: no version resource"; continue; }
  expect "$name.exe fixed file version" "$(field FixedFileVersion "$info")" "$version.0"
  expect "$name.exe fixed product version" "$(field FixedProductVersion "$info")" "$version.0"
  expect "$name.exe FileVersion" "$(field FileVersion "$info")" "$version"
  expect "$name.exe ProductVersion" "$(field ProductVersion "$info")" "$version"
  expect "$name.exe OriginalFilename" "$(field OriginalFilename "$info")" "$name.exe"
  expect "$name.exe InternalName" "$(field InternalName "$info")" "$name"
  company[$name]=$(field CompanyName "$info")
  product[$name]=$(field ProductName "$info")
  manifest=$(python3 "$here/pe_resources.py" "$exe" manifest)
  grep -q "name=\"MORAV.$name\"" <<<"$manifest" || fail "$name.exe's manifest does not name MORAV.$name"
  manifest_version=$(sed -n "s/.*<assemblyIdentity[^>]*name=\"MORAV.$name\"[^>]*version=\"\([^\"]*\)\".*/\1/p" <<<"$manifest")
  expect "$name.exe manifest version" "$manifest_version" "$version.0"
done
expect "TrellumCmd.exe CompanyName" "${company[TrellumCmd]:-}" "${company[Trellum]:-}"
expect "TrellumCmd.exe ProductName" "${product[TrellumCmd]:-}" "${product[Trellum]:-}"
cmd_manifest=$(python3 "$here/pe_resources.py" "$dist/win32/TrellumCmd.exe" manifest 2>/dev/null)
grep -q 'Common-Controls' <<<"$cmd_manifest" && fail "TrellumCmd.exe's manifest asks for the dialog's common controls"
grep -q 'dpiAware' <<<"$cmd_manifest" && fail "TrellumCmd.exe's manifest carries the dialog's DPI settings"

# --- the installer --------------------------------------------------------------------------------
msi=$dist/Trellum-$version.msi
if [ ! -f "$msi" ]; then
  fail "$msi is missing"
else
  properties=$(msiinfo export "$msi" Property | tr -d '\r')
  prop() { awk -F'\t' -v k="$1" '$1 == k {print $2}' <<<"$properties"; }
  expect "installer ProductVersion" "$(prop ProductVersion)" "$version"
  expect "installer Manufacturer" "$(prop Manufacturer)" "${company[Trellum]:-}"
  expect "installer ProductName" "$(prop ProductName)" "${product[Trellum]:-}"
  expect "installer ALLUSERS (per machine)" "$(prop ALLUSERS)" "1"
  [ -n "$(prop UpgradeCode)" ] || fail "the installer has no upgrade code"
  files=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' 'NR > 3 {sub(/.*\|/, "", $3); print $3}' | sort | tr '\n' ' ')
  expect "installed files" "$files" "Trellum.chm Trellum.exe TrellumCmd.exe "
  summary=$(msiinfo suminfo "$msi")
  grep -q 'Template: Intel;' <<<"$summary" || fail "the installer is not a 32-bit Japanese package: $summary"
fi

# --- the help file: the dialog's topic under its help context -------------------------------------
define() { awk -v n="$1" '$1 == "#define" && $2 == n {print $3}' "$src/res/resource.h"; }
context=$(( $(define HID_BASE_RESOURCE) + $(define IDD_SELECT_DIALOG) ))
chm=$dist/win32/Trellum.chm
if [ ! -f "$chm" ]; then
  fail "$chm is missing"
else
  tmp=$(mktemp -d)
  cp "$chm" "$tmp/"
  (cd "$tmp" && chmls extractalias Trellum.chm >/dev/null 2>&1)
  topic=$(sed -n "s/^helpid$context=//p" "$tmp/Trellum.ali" 2>/dev/null | tr -d '\r')
  expect "help topic of context $context" "$topic" "/select.html"
  chmls -n list "$chm" 2>/dev/null | grep -qx '/select.html' || fail "Trellum.chm holds no /select.html"
  (cd "$tmp" && chmls extract Trellum.chm /select.html select.html >/dev/null 2>&1)
  iconv -f CP932 -t UTF-8 "$tmp/select.html" 2>/dev/null | grep -q '用紙選択' ||
    fail "the dialog's topic is not the Japanese page of the dialog"
  rm -rf "$tmp"
fi

# --- the check sums --------------------------------------------------------------------------------
if [ -f "$dist/SHA256SUMS" ]; then
  (cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "dist/SHA256SUMS does not match the files"
  grep -q ' win32/Trellum.exe$' "$dist/SHA256SUMS" && grep -q ' win32/TrellumCmd.exe$' "$dist/SHA256SUMS" ||
    fail "dist/SHA256SUMS does not name both programs"
else
  fail "dist/SHA256SUMS is missing"
fi

[ $failed -eq 0 ] && echo "release check passed"
exit $failed
