#!/usr/bin/env bash
# Runs a program with no display to reach and holds what it prints against
# the exact form of its message: the caption on one line, then the text.
#
#   headless_program_test.sh result PROGRAM CAPTION
#   headless_program_test.sh refuse PROGRAM CAPTION
#
# result: the text is the speed label and a figure with three decimals (or
# the single 0) followed by two blanks. refuse: the text is the refusal.
# Either way nothing on standard error and exit code 0.
set -u
mode=$1 program=$2 caption=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- standard output:"; cat "$work/out"
  echo "--- standard error:"; cat "$work/err"
  exit 1
}

env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/out" 2>"$work/err"
rc=$?
cat "$work/out"
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ ! -s "$work/err" ] || fail "something on standard error"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "not exactly two lines"
[ "$(sed -n 1p "$work/out")" = "$caption" ] || fail "the first line is not the caption \"$caption\""
text=$(sed -n 2p "$work/out")
if [ "$mode" = refuse ]; then
  [ "$text" = "Sorry, your CPU does not support SSE2..." ] || fail "the second line is not the refusal"
else
  [[ "$text" =~ ^Speed\ \[Million\ Iterations\ /\ Second\]\ :\ (0|(0|[1-9][0-9]*)\.[0-9]{3})\ \ $ ]] ||
    fail "the second line is not the speed with three decimals and two blanks"
fi
echo "PASS"
