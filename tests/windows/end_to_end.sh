#!/usr/bin/env bash
# Runs one of the Windows programs under Wine in an Xvfb of its own and
# checks what a person would see: the message box's caption and text, the
# screen while the box is shown, and the exit code.
#
#   end_to_end.sh WORKDIR SCREEN PROGRAM CAPTION result product|additions|- PROBE CHECK
#   end_to_end.sh WORKDIR SCREEN PROGRAM CAPTION refusal - PROBE CHECK
#
# SCREEN is the Xvfb screen, 800x600x24 for the program's own mode. The
# result run expects the result box, the benchmark's window minimised and,
# with the rule product or additions, a screen that holds scene 0 in columns
# 100..699 with black margins. The rule - leaves the screen unjudged: on a
# screen Wine cannot switch to 800 x 600 the frame is not shown.
# The refusal run expects the refusal box, no window of the benchmark's class
# and a screen of 800 x 600 on which nothing but the box has been drawn.
#
# PROBE and CHECK are the test suite's message_box_probe.exe and
# screenshot_check.exe. WORKDIR receives the Wine prefix (unless WINEPREFIX names
# one), Wine's output, the box's report and the screenshot, and is kept for a
# look after a failure.
set -euo pipefail

if [ -z "${ORVMARK_INSIDE_XVFB:-}" ]; then
  # A display number of our own, at the size asked for.
  ORVMARK_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 $2" "$0" "$@"
fi

work=$1 program=$3 caption=$4 expect=$5 rule=$6 probe=$7 check=$8
mkdir -p "$work"
cd "$work"
rm -f report.txt shot.png shot.rgb ./*.out ./*.err

export WINEPREFIX=${WINEPREFIX:-$work/wineprefix} WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's output goes to files: its server would hold a pipe open.
wine wineboot --init >wineboot.out 2>wineboot.err
fail() {
  echo "FAIL: $*" >&2
  wineserver -k >/dev/null 2>&1 || true
  exit 1
}

echo "screen: $(xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2}') on display $DISPLAY"
start=$(date +%s)
wine "$program" >program.out 2>program.err &
program_pid=$!

wine "$probe" wait 240 report.txt >probe-wait.out 2>probe-wait.err &
probe_pid=$!
# A program that ends without a box fails at once rather than at the time-out.
while kill -0 "$probe_pid" 2>/dev/null; do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    sleep 3
    if kill -0 "$probe_pid" 2>/dev/null; then
      kill "$probe_pid"
      code=0
      wait "$program_pid" || code=$?
      fail "the program ended (exit code $code) without a message box"
    fi
  fi
  sleep 0.2
done
wait "$probe_pid" || fail "no message box appeared: $(cat probe-wait.err)"
read -r left top right bottom <<<"$(sed -n 's/^box=//p' report.txt)"

# The screen while the box is shown, judged by CHECK against what it should
# hold (scene 0, or nothing but the box). Wine puts the frame on the screen
# at the unlock, and on a loaded machine a shot taken soon after has caught it
# with its last rows still missing: shots are taken until one passes or ten
# seconds have gone, and the last one is judged. The rule - takes none.
case $expect in
  result) screen_rule=$rule ;;
  *) screen_rule=blank ;;
esac
screen_ok=false
[ "$screen_rule" = - ] && screen_ok=true && echo "screen: not judged" >check.out
for _ in $(seq 20); do
  $screen_ok && break
  sleep 0.5
  import -window root shot.png
  convert shot.png -depth 8 rgb:shot.rgb
  if wine "$check" shot.rgb "$screen_rule" "$left" "$top" "$right" "$bottom" >check.out 2>check.err; then
    screen_ok=true
    break
  fi
done
wine "$probe" press >probe-press.out 2>probe-press.err || fail "could not press OK"

code=0
wait "$program_pid" || code=$?
echo "program ran $(($(date +%s) - start)) s, exit code $code"
cat report.txt

shown_caption=$(sed -n 's/^caption=//p' report.txt)
text=$(sed -n 's/^text=//p' report.txt)
window=$(sed -n 's/^window=//p' report.txt)

[ "$shown_caption" = "$caption" ] || fail "caption \"$shown_caption\", expected \"$caption\""
[ "$code" -eq 0 ] || fail "exit code $code"
case $expect in
  result)
    [[ $text =~ ^Speed\ \[Million\ Iterations\ /\ Second\]\ :\ [0-9]+\.[0-9]{3}\ \ $ ]] ||
      fail "result text \"$text\""
    [ "$window" = minimised ] || fail "the window is $window while the result is shown, not minimised"
    $screen_ok || fail "screen: $(cat check.out check.err)"
    cat check.out
    ;;
  refusal)
    [ "$text" = "Sorry, your CPU does not support SSE2..." ] || fail "refusal text \"$text\""
    [ "$window" = absent ] || fail "a window was created before the refusal"
    # Nothing but the box has been drawn.
    $screen_ok || fail "screen: $(cat check.out check.err)"
    cat check.out
    ;;
  *) fail "unknown expectation $expect" ;;
esac
wineserver -k >/dev/null 2>&1 || true
echo PASS
