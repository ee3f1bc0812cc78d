#!/bin/sh
# The rooms of cli/ and the one way their includes point: host <- engine <-
# report <- command <- cluster. A file may include from its own room and the
# rooms before it, never from a room after it; every file of cli/ is in a room.
# Usage: room_arrows.sh CLI_DIRECTORY
set -u
cli=$1
rooms="host engine report command cluster"
status=0

# The position of a room in the order, or nothing for one that is not a room.
position() {
  n=0
  for r in $rooms; do
    n=$((n + 1))
    if [ "$r" = "$1" ]; then echo $n; return; fi
  done
}

files=$(cd "$cli" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort)
[ -n "$files" ] || { echo "no source files under $cli"; exit 1; }
for file in $files; do
  room=${file%%/*}
  own=$(position "$room")
  if [ "$room" = "$file" ] || [ -z "$own" ]; then
    echo "$file: outside the rooms ($rooms)"
    status=1
    continue
  fi
  # Every include of cli/ROOM/..., quoted, with its line number.
  grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"cli/' "$cli/$file" |
    sed 's#^\([0-9]*\):.*"cli/\([^"]*\)".*#\1 \2#' > "${TMPDIR:-/tmp}/room_arrows.$$"
  while read -r line target; do
    to=${target%%/*}
    other=$(position "$to")
    if [ "$to" = "$target" ] || [ -z "$other" ]; then
      echo "cli/$file:$line: includes cli/$target, which is in no room"
      status=1
    elif [ "$other" -gt "$own" ]; then
      echo "cli/$file:$line: $room includes cli/$target from $to, a room after it"
      status=1
    fi
  done < "${TMPDIR:-/tmp}/room_arrows.$$"
  rm -f "${TMPDIR:-/tmp}/room_arrows.$$"
done
[ $status -eq 0 ] && echo "every include of cli/ points from a room to itself or a room before it"
exit $status
