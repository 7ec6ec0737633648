#!/usr/bin/env bash
# The installer that ./run build makes (dist/Trellum-VERSION.msi), under Wine's msiexec in the
# test prefix: a silent install puts both programs and the help in place with the version of the
# file VERSION and nothing else, TrellumCmd runs from there, the same package again changes
# nothing, a rebuild of the same version with a changed file (built here with another help file)
# replaces it in place, a raised version (built here from the same programs) replaces it in place,
# an older one is refused, INSTALLDIR chooses the folder (kept by an upgrade, moved by an upgrade
# that names another), and uninstalling leaves no file, folder or registry key of ours while the
# user's column widths stay.
#   test-installer.sh SOURCE_FOLDER DIST_FOLDER
set -u
root=${1:?usage: test-installer.sh SOURCE_FOLDER DIST_FOLDER} dist=${2:?}
source "$root/scripts/wine-env.sh"
pe=$root/tests/dist/pe_resources.py
version=$(head -n1 "$root/VERSION")
msi=$dist/Trellum-$version.msi
failed=0
fail() { echo "FAIL: $*"; failed=1; }
note() { echo "-- $*"; }
[ -f "$msi" ] || { echo "FAIL: $msi is missing (./run build makes it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/trellum-msi.XXXXXX")
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
run_wine() { timeout -k 10 120 "${TRELLUM_WINE[@]}" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
msiexec() { timeout -k 10 300 "${TRELLUM_WINE[@]}" msiexec "$@" </dev/null >/dev/null 2>&1; }
reg_has() { run_wine reg query "$1" /reg:32 >/dev/null; }
reg_value() { run_wine reg query "$1" /v "$2" /reg:32 | awk -v n="$2" '$1 == n {print $NF}'; }
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v k="$2" '$1 == k {print $2}'; }
uninstall_key() { echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"; }

# A raised version of the same programs: the next release as far as the installer can tell.
IFS=. read -r major minor patch <<<"$version"
raised=$major.$minor.$((patch + 1))
info=$(python3 "$pe" "$dist/win32/Trellum.exe" version)
company=$(sed -n 's/^CompanyName=//p' <<<"$info") product=$(sed -n 's/^ProductName=//p' <<<"$info")
"$root/scripts/make-msi.sh" "$dist/win32" "$raised" "$company" "$product" "$work/Trellum-$raised.msi" 2>/dev/null ||
  { echo "FAIL: no installer of version $raised could be built"; exit 1; }
"$root/scripts/make-msi.sh" "$dist/win32" "$version" "$company" "$product" "$work/again.msi" 2>/dev/null
# The same version built again with a fixed help file and nothing else changed.
mkdir -p "$work/fixed"
cp "$dist/win32/Trellum.exe" "$dist/win32/TrellumCmd.exe" "$dist/win32/Trellum.chm" "$work/fixed/"
printf 'fixed' >>"$work/fixed/Trellum.chm"
"$root/scripts/make-msi.sh" "$work/fixed" "$version" "$company" "$product" "$work/rebuilt.msi" 2>/dev/null ||
  { echo "FAIL: no rebuilt installer of version $version could be built"; exit 1; }
msi_raised=$work/Trellum-$raised.msi msi_rebuilt=$work/rebuilt.msi
code=$(property "$msi" ProductCode) code_raised=$(property "$msi_raised" ProductCode)
code_rebuilt=$(property "$msi_rebuilt" ProductCode)
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
[ "$(property "$work/again.msi" ProductCode)" = "$code" ] ||
  fail "a package of the same files and version built again is another product"
[ "$(package_code "$work/again.msi")" = "$(package_code "$msi")" ] ||
  fail "a package of the same files and version built again is another package"
[ "$code" != "$code_raised" ] || fail "versions $version and $raised have the same product code"
[ "$code" != "$code_rebuilt" ] || fail "a package of version $version with a changed file has the same product code"

# The user's column widths, which an uninstall leaves alone; put back at the end.
settings='HKCU\Software\MORAV\ZQPrinter\Trellum'
old_width=$(reg_value "$settings" Column0)
cleanup() {
  msiexec /x "$code_raised" /qn; msiexec /x "$code_rebuilt" /qn; msiexec /x "$code" /qn
  if [ -n "$old_width" ]; then
    run_wine reg add "$settings" /v Column0 /t REG_DWORD /d "$((old_width))" /f /reg:32 >/dev/null
  else
    run_wine reg delete "$settings" /v Column0 /f /reg:32 >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Left over from an interrupted run.
msiexec /x "$code_raised" /qn; msiexec /x "$code_rebuilt" /qn; msiexec /x "$code" /qn
run_wine reg add "$settings" /v Column0 /t REG_DWORD /d 123 /f /reg:32 >/dev/null

installed_files() { (cd "$1" 2>/dev/null && find . -type f | sort | tr '\n' ' '); }
check_installed() {  # check_installed FOLDER PRODUCT_CODE VERSION_SHOWN
  local folder=$1
  [ "$(installed_files "$folder")" = "./Trellum.chm ./Trellum.exe ./TrellumCmd.exe " ] ||
    fail "$folder holds '$(installed_files "$folder")', expected the two programs and the help only"
  local exe
  for exe in Trellum TrellumCmd; do
    [ -f "$folder/$exe.exe" ] || continue
    cmp -s "$folder/$exe.exe" "$dist/win32/$exe.exe" || fail "the installed $exe.exe is not the built one"
    [ "$(python3 "$pe" "$folder/$exe.exe" version | sed -n 's/^FixedFileVersion=//p')" = "$version.0" ] ||
      fail "the installed $exe.exe is not version $version"
  done
  reg_has "$(uninstall_key "$2")" || fail "product $2 is not registered"
  [ "$(reg_value "$(uninstall_key "$2")" DisplayVersion)" = "$3" ] || fail "product $2 is not registered as $3"
}
check_gone() {  # check_gone FOLDER
  [ -e "$1" ] && fail "$1 is left after the uninstall: $(installed_files "$1")"
  local c
  for c in "$code" "$code_rebuilt" "$code_raised"; do reg_has "$(uninstall_key "$c")" && fail "product $c is still registered"; done
  reg_has 'HKLM\Software\MORAV\Trellum' && fail "HKLM\\Software\\MORAV\\Trellum is left after the uninstall"
  [ "$(reg_value "$settings" Column0)" = 0x7b ] || fail "the user's column width is gone"
}

# --- into Program Files ----------------------------------------------------------------------------
note "silent install of $version"
msiexec /i "$(winpath "$msi")" /qn || fail "msiexec /i $msi /qn ended with $?"
folder=
for d in "$WINEPREFIX/drive_c/Program Files (x86)/Trellum" "$WINEPREFIX/drive_c/Program Files/Trellum"; do
  [ -d "$d" ] && { folder=$d; break; }
done
[ -n "$folder" ] || fail "nothing was installed under Program Files"
if [ -n "$folder" ]; then
  note "installed in $folder"
  check_installed "$folder" "$code" "$version"
  if [ "$WINEARCH" = win32 ] || trellum_host_runs_i386; then
    out=$(cd "$folder" && run_wine "$(winpath "$folder")\\TrellumCmd.exe" /?) || fail "TrellumCmd /? from $folder ended with $?"
    grep -q "^TrellumCmd $version\$" <<<"$out" || fail "TrellumCmd /? from $folder printed: $out"
    out=$(cd "$folder" && run_wine "$(winpath "$folder")\\TrellumCmd.exe" /VERSION)
    [ "$out" = "TrellumCmd $version" ] || fail "TrellumCmd /VERSION from $folder printed: $out"
  else
    note "this host runs no 32-bit code: TrellumCmd is not started from the installed folder"
  fi

  note "the same version again"
  before=$(cd "$folder" && stat -c '%n %y %s' ./*)
  msiexec /i "$(winpath "$msi")" /qn || fail "installing $version twice ended with $?"
  [ "$(cd "$folder" && stat -c '%n %y %s' ./*)" = "$before" ] || fail "installing $version twice changed the files"

  note "a rebuild of $version with a fixed help file"
  msiexec /i "$(winpath "$msi_rebuilt")" /qn || fail "installing the rebuilt $version over the first ended with $?"
  cmp -s "$folder/Trellum.chm" "$work/fixed/Trellum.chm" || fail "the rebuilt package's help file was not installed"
  reg_has "$(uninstall_key "$code_rebuilt")" || fail "the rebuilt $version is not registered"
  reg_has "$(uninstall_key "$code")" && fail "the first $version is still registered beside the rebuilt one"
  [ "$(installed_files "$folder")" = "./Trellum.chm ./Trellum.exe ./TrellumCmd.exe " ] ||
    fail "$folder holds '$(installed_files "$folder")' after the rebuild"

  note "upgrade to $raised"
  msiexec /i "$(winpath "$msi_raised")" /qn || fail "the upgrade to $raised ended with $?"
  check_installed "$folder" "$code_raised" "$raised"
  reg_has "$(uninstall_key "$code")" && fail "version $version is still registered beside $raised"

  note "an older version is refused"
  msiexec /i "$(winpath "$msi")" /qn && fail "version $version was installed over $raised"
  reg_has "$(uninstall_key "$code_raised")" || fail "the refused downgrade removed $raised"

  note "uninstall"
  msiexec /x "$(winpath "$msi_raised")" /qn || fail "msiexec /x ended with $?"
  check_gone "$folder"
fi

# --- into a folder of the administrator's choice ---------------------------------------------------
chosen="C:\\trellum-installdir-$$"
chosen_unix="$WINEPREFIX/drive_c/trellum-installdir-$$"
note "silent install into INSTALLDIR=$chosen"
msiexec /i "$(winpath "$msi")" /qn "INSTALLDIR=$chosen" || fail "msiexec /i with INSTALLDIR ended with $?"
check_installed "$chosen_unix" "$code" "$version"
[ -n "$folder" ] && [ -e "$folder" ] && fail "INSTALLDIR was not taken: $folder exists"
msiexec /i "$(winpath "$msi_raised")" /qn || fail "the upgrade to $raised ended with $?"
check_installed "$chosen_unix" "$code_raised" "$raised"
msiexec /x "$(winpath "$msi_raised")" /qn || fail "msiexec /x ended with $?"
check_gone "$chosen_unix"

# --- an upgrade that names another folder: the command line wins ----------------------------------
moved="C:\\trellum-moved-$$"
moved_unix="$WINEPREFIX/drive_c/trellum-moved-$$"
note "install into $chosen, then upgrade with INSTALLDIR=$moved"
msiexec /i "$(winpath "$msi")" /qn "INSTALLDIR=$chosen" || fail "msiexec /i with INSTALLDIR ended with $?"
msiexec /i "$(winpath "$msi_raised")" /qn "INSTALLDIR=$moved" || fail "the upgrade into $moved ended with $?"
check_installed "$moved_unix" "$code_raised" "$raised"
[ -e "$chosen_unix" ] && fail "the upgrade into $moved left $chosen: $(installed_files "$chosen_unix")"
[ "$(reg_value 'HKLM\Software\MORAV\Trellum' InstallDir)" = "$moved\\" ] ||
  fail "the remembered folder is '$(reg_value 'HKLM\Software\MORAV\Trellum' InstallDir)', not $moved"
msiexec /x "$(winpath "$msi_raised")" /qn || fail "msiexec /x ended with $?"
check_gone "$moved_unix"

[ $failed -eq 0 ] && echo "installer test passed"
exit $failed
