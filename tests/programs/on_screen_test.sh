#!/usr/bin/env bash
# Runs a program on the virtual X screen that xvfb-run gives it, watches its
# windows and its screen, and dismisses its message box.
#
#   on_screen_test.sh run PROGRAM CAPTION product|additions SCREEN_CHECK
#   on_screen_test.sh run-without-threads PROGRAM CAPTION product|additions SCREEN_CHECK SHIM
#   on_screen_test.sh refuse PROGRAM CAPTION
#
# run: the window "ORV Benchmark" covers the screen from (0,0); screenshots
# taken while it renders show scene images in the centred frame (the part of
# it on the screen, where the screen is smaller) and black everywhere else
# (SCREEN_CHECK judges them); then a message box with the caption appears, and
# beside it the screen shows scene 0 whole, the last one rendered; the box is
# dismissed with Return, and the program exits 0 without printing anything.
# The program is held to one processor so that the run lasts long enough to
# be photographed: its sixteen workers share it. ON_SCREEN_PROCESSORS=N holds
# it to N processors instead (fewer where fewer are allowed), for a program
# whose run on one would last far longer than its photographs need. They are
# the last processors the test may use: the other tests' runs of orvmark on
# one or two threads take the first ones.
# run-without-threads: as run, with SHIM preloaded into the program, a library
# that refuses every new thread: the program runs on its main thread alone,
# with no presenter and no workers of their own, so nothing is shown during
# the run; afterwards the same box, scene 0 and exit code 0.
# refuse: only a message box with the caption appears, no window and no
# change of the screen; dismissed, the program exits 0 without output.
set -u
mode=$1 program=$2 caption=$3 rule=${4:-} checker=${5:-} shim=${6:-}
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  # What the program said: on a display it could not open it runs without
  # one and prints its message instead.
  [ ! -s "$work/out" ] || { echo "--- its standard output:"; cat "$work/out"; }
  [ ! -s "$work/err" ] || { echo "--- its standard error:"; cat "$work/err"; }
  exit 1
}

# Whether the program still runs: a program that has ended stays a zombie
# until it is waited for, and kill -0 would still find it.
alive() {
  local state
  state=$(ps -o stat= -p "$pid" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}
screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }
# The id of the top-level window whose name is exactly $1.
window_named() { xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) {print $1; exit}'; }
# Its size and place: WxH+X+Y relative, then +X+Y absolute.
window_geometry() {
  xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) {print $(NF-1), $NF; exit}'
}
wait_for_window() {  # name, seconds
  local tries=$(($2 * 20))
  while [ "$tries" -gt 0 ]; do
    [ -n "$(window_named "$1")" ] && return 0
    alive || return 1
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

# The last processors this test may use, for the program to be held to.
processors=${ON_SCREEN_PROCESSORS:-1}
allowed=()
for range in $(taskset -pc $$ | awk '{print $NF}' | tr , ' '); do
  for ((p = ${range%-*}; p <= ${range#*-}; p++)); do allowed+=("$p"); done
done
((processors <= ${#allowed[@]})) || processors=${#allowed[@]}
cpu=$(IFS=,; echo "${allowed[*]: -$processors}")

# Run as root, the program's workers take nice -20, and on a loaded machine
# they would starve this script, its screenshots and the X server: these get
# the same priority. The server's pid is in its display's lock file.
if [ "$(id -u)" -eq 0 ]; then
  display=${DISPLAY#*:}
  server=$(tr -d ' ' <"/tmp/.X${display%%.*}-lock" 2>/dev/null)
  renice -n -20 -p $$ ${server:+"$server"} >/dev/null || fail "cannot raise the priority of the test and its X server"
fi

size_before=$(screen_size)
echo "X server $DISPLAY (Xvfb), screen $size_before; the program asks SDL for its x11 video driver by name"

if [ "$mode" = run ] || [ "$mode" = run-without-threads ]; then
  if [ "$mode" = run ]; then
    taskset -c "$cpu" "$program" >"$work/out" 2>"$work/err" &
  else
    taskset -c "$cpu" env LD_PRELOAD="$shim" "$program" >"$work/out" 2>"$work/err" &
  fi
  pid=$!
  wait_for_window "ORV Benchmark" 60 || fail "no window \"ORV Benchmark\""
  geometry=$(window_geometry "ORV Benchmark")
  echo "video driver x11: window \"ORV Benchmark\" $geometry"
  [ "$geometry" = "${size_before}+0+0 +0+0" ] || fail "the window does not cover the $size_before screen from (0,0)"
fi

if [ "$mode" = run-without-threads ]; then
  # The run is under way once the frame is locked; from then on it has
  # nothing but its main thread, with the shim in it.
  sleep 1
  alive || fail "the program ended during its run"
  grep -qF "$shim" "/proc/$pid/maps" || fail "the shim is not loaded into the program"
  threads=$(ps -o nlwp= -p "$pid" | tr -d ' ')
  echo "during the run: $threads thread(s), every new one refused by $(basename "$shim")"
  [ "$threads" = 1 ] || fail "the program runs $threads threads, not its main thread alone"
fi

if [ "$mode" = run ]; then
  # Screenshots while it renders; a shot after which the box is there may
  # show the box, and is dropped.
  shots=0
  while alive && [ "$shots" -lt 40 ]; do
    import -window root -depth 8 "$work/shot$shots.ppm"
    if [ -n "$(window_named "$caption")" ]; then
      rm -f "$work/shot$shots.ppm"
      break
    fi
    shots=$((shots + 1))
    sleep 0.3
  done
  echo "$shots screenshots during the run"
  [ "$shots" -gt 0 ] || fail "the run ended before a screenshot"
  "$checker" "$rule" "$work"/shot*.ppm || fail "the screen did not show the scenes in the centred frame"
elif [ "$mode" = refuse ]; then
  taskset -c "$cpu" "$program" >"$work/out" 2>"$work/err" &
  pid=$!
fi

# Generous: orvmark-fpu held to one processor runs about a minute here, and a
# loaded two-core machine shares its processors with other tests.
wait_for_window "$caption" 600 || fail "no message box with the caption \"$caption\""
box=$(window_named "$caption")
# The box is listed once it has its name, which can be before it is mapped;
# focus set on a window not yet viewable fails and the key would be lost.
for _ in $(seq 100); do
  xwininfo -id "$box" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  sleep 0.05
done
box_geometry=$(window_geometry "$caption")
echo "message box \"$caption\" $box_geometry"
if [ "$mode" != refuse ]; then
  # Beside the box, the frame as the run left it.
  import -window root -depth 8 "$work/final.ppm"
  "$checker" "$rule" --final "${box_geometry%% *}" "$work/final.ppm" ||
    fail "beside the message box the screen does not show scene 0 in the centred frame"
fi
if [ "$mode" = refuse ]; then
  [ -z "$(window_named "ORV Benchmark")" ] || fail "the refusal opened the benchmark window"
  [ "$(screen_size)" = "$size_before" ] || fail "the screen changed to $(screen_size)"
fi
xdotool windowfocus "$box"
xdotool key Return
for _ in $(seq 100); do
  alive || break
  sleep 0.05
done
alive && fail "the program did not end when its message box was dismissed"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ ! -s "$work/out" ] || fail "printed on standard output: $(cat "$work/out")"
[ "$(screen_size)" = "$size_before" ] || fail "the screen is $(screen_size) after the run"
if [ -s "$work/err" ]; then
  echo "standard error:"
  cat "$work/err"
fi
echo "PASS: exit code 0"
