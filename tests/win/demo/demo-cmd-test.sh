#!/usr/bin/env bash
# The commands ./run demo prints ("./run demo cmd ..."), each as printed: scripts/demo.sh cmd is
# what ./run demo cmd runs once the build is done. In a demo folder of the test's own, so that a
# user's demo keeps its state; in order, since the select changes the printer.
#   demo-cmd-test.sh SOURCE_FOLDER WORK_FOLDER
set -u
root=${1:?usage: demo-cmd-test.sh SOURCE_FOLDER WORK_FOLDER} work=${2:?}
rm -rf "$work"
export TRELLUM_DEMO_DIR=$work
failed=0

# ARGUMENTS | what the output must hold (extended regular expressions, all of them)
cases=(
  "list|^ +1 +available +1 納品書 +前トラクタ$|^ +2 +current +2 請求書 +カット紙$|^ +3 +available +3 出荷伝票 +後トラクタ$|^ +5 +unavailable +5 宛名ラベル +ロール紙$"
  "select /N 3 /YES|^Preset 3 出荷伝票: the select command was sent to \"ZQ-5000 デモ\" and accepted\\.$"
  "current /FORMAT json|\"number\": 3, \"name\": \"出荷伝票\", \"state\": \"current\""
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a parts <<<"$entry"
  arguments=${parts[0]}
  grep -qF "./run demo cmd $arguments\"" "$root/scripts/demo.sh" ||
    grep -qF "./run demo cmd $arguments " "$root/scripts/demo.sh" ||
    { echo "FAIL: ./run demo no longer prints ./run demo cmd $arguments (update this test)"; failed=1; }
  status=0
  # shellcheck disable=SC2086
  output=$("$root/scripts/demo.sh" cmd $arguments </dev/null 2>&1) || status=$?
  echo "\$ ./run demo cmd $arguments  (status $status)"
  echo "$output"
  [ "$status" -eq 0 ] || { echo "FAIL: ./run demo cmd $arguments ended with $status"; failed=1; }
  for pattern in "${parts[@]:1}"; do
    grep -qE "$pattern" <<<"$output" || { echo "FAIL: ./run demo cmd $arguments: no line matches $pattern"; failed=1; }
  done
done
# The emulator was ended with each command.
if [ -s "$work/port" ] && pgrep -f -- "--port-file $work/port" >/dev/null; then
  echo "FAIL: an emulator of the demo still runs"; failed=1
fi
[ "$failed" -eq 0 ] && echo "passed"
exit "$failed"
