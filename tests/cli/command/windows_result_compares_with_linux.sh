#!/usr/bin/env bash
# The same machine's results of one kernel, one written by orvmark of the
# Linux build and one by orvmark.exe of the 64-bit Windows build (under
# Wine): both valid with the same count, and orvmark compare of each build
# tells the two apart by nothing but their speeds and systems, with no
# warning (same kernel, workload and version), in the same words.
#   windows_result_compares_with_linux.sh WINE_RUN ORVMARK_EXE LINUX_ORVMARK
# Exit 77 (skipped) where the Linux build's orvmark is not there.
set -euo pipefail
wine_run=$1 windows=$2 linux=$3
if [ ! -x "$linux" ]; then
  echo "no orvmark of the Linux build at $linux: skipped"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAILED: $*"; exit 1; }

runs=(--kernel six-lane --passes 1 --runs 3 --threads 2 --warmup 0)
"$linux" "${runs[@]}" --json linux.json >linux.out 2>&1 || fail "the Linux run: $(cat linux.out)"
"$wine_run" "$windows" "${runs[@]}" --json windows.json </dev/null >windows.out 2>&1 ||
  fail "the Windows run: $(cat windows.out)"
for result in linux.json windows.json; do
  grep -q '^  "valid": true,$' $result || fail "$result is not valid"
  grep -q '^  "iterations": 998923940,$' $result || fail "$result does not count 998923940 iterations"
done

"$linux" compare linux.json windows.json >compare.linux 2>&1 || fail "compare on Linux: $(cat compare.linux)"
"$wine_run" "$windows" compare linux.json windows.json </dev/null >compare.windows 2>&1 ||
  fail "compare on Windows: $(cat compare.windows)"
tr -d '\r' <compare.windows >compare.windows.lf
diff compare.linux compare.windows.lf || fail "the two builds' comparisons differ"
cat compare.linux
! grep -q '^   warning:' compare.linux || fail "compare warns of a difference other than speed"
grep -q 'Linux ' compare.linux || fail "the Linux result's system is not told"
grep -q 'Windows ' compare.linux || fail "the Windows result's system is not told"
# The same processor on both sides.
processors=$(grep -c '^   machine:   '"$(sed -n 's/^  "processor": "\(.*\)",$/\1/p' linux.json)"', ' compare.linux)
[ "$processors" = 2 ] || fail "the two results name other processors"
echo "the Linux and the Windows result compare as results of one machine"
