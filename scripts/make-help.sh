#!/usr/bin/env bash
# Compiles the help (docs/help, HTML in UTF-8) into Trellum.chm with chmcmd (Debian's fp-utils).
#   make-help.sh HELP_FOLDER RESOURCE_HEADER OUTPUT.chm
# The viewer reads a Japanese help file's pages and contents in Shift-JIS: the sources are
# converted on the way. The dialog's topic is mapped to the help context the dialog asks for,
# worked out from the resource header, so that the two never disagree.
#
# chmcmd 3.2.2 stores a topic's help context under the project's full folder path (it writes
# "/tmp/x/select.html" where the viewer needs "/select.html"). It therefore compiles inside its
# own root: the staged sources with chmcmd and the C library it needs (chroot; for a user other
# than root, in a user namespace).
set -euo pipefail
help=$1 header=$2 out=$3

define() { awk -v n="$1" '$1 == "#define" && $2 == n {print $3}' "$header"; }
base=$(define HID_BASE_RESOURCE) dialog=$(define IDD_SELECT_DIALOG)
[ -n "$base" ] && [ -n "$dialog" ] || { echo "make-help: no help context in $header" >&2; exit 1; }
context=$(printf '0x%X' $((base + dialog)))

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for f in "$help"/*; do
  name=$(basename "$f")
  case "$name" in
    *.html | *.hhc | *.hhk | *.hhp | *.css)
      sed 's/charset=UTF-8/charset=Shift_JIS/' "$f" | iconv -f UTF-8 -t CP932 >"$stage/$name" ;;
    *) cp "$f" "$stage/$name" ;;
  esac
done
project=$(cd "$stage" && ls ./*.hhp)
{
  printf '\r\n[ALIAS]\r\nHIDD_SELECT_DIALOG=select.html\r\n'
  printf '\r\n[MAP]\r\n#define HIDD_SELECT_DIALOG %s\r\n' "$context"
} >>"$stage/$project"
chmcmd=$(command -v chmcmd)
cp "$chmcmd" "$stage/chmcmd"
for lib in $(ldd "$chmcmd" | grep -o '/[^ ]*') /lib/x86_64-linux-gnu/libpthread.so.0; do
  [ -e "$lib" ] || continue
  mkdir -p "$stage$(dirname "$lib")"
  cp -L "$lib" "$stage$lib"
done
enter_root=(chroot); [ "$(id -u)" -eq 0 ] || enter_root=(unshare -r chroot)
"${enter_root[@]}" "$stage" /chmcmd --no-html-scan --verbosity 1 "${project#./}" >"$stage/chmcmd.log" 2>&1 || {
  cat "$stage/chmcmd.log" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$stage/Trellum.chm" "$out.new"
mv "$out.new" "$out"
