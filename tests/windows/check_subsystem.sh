#!/usr/bin/env bash
# Checks the subsystem field of Windows executables' PE optional header, the
# field that decides whether Windows gives a program a console: 2 (Windows
# GUI) starts it without one; 3 (Windows CUI) opens a console window for it
# when started from Explorer, and Ctrl+C, Ctrl+Break or closing that console
# ends the process.
#
#   check_subsystem.sh OBJDUMP gui|console EXE... [-- gui|console EXE...]
set -euo pipefail
objdump=$1
shift
usage() {
  echo "usage: check_subsystem.sh OBJDUMP gui|console EXE... [-- gui|console EXE...]" >&2
  exit 2
}
status=0
kind_next=true
for arg in "$@"; do
  if [ "$arg" = -- ]; then
    kind_next=true
    continue
  fi
  if $kind_next; then
    case $arg in
      gui) expected=2 ;;
      console) expected=3 ;;
      *) usage ;;
    esac
    kind_next=false
    continue
  fi
  # objdump -p prints the field as "Subsystem  00000002  (Windows GUI)".
  line=$("$objdump" -p "$arg" | awk '$1 == "Subsystem" && !seen++')
  name=$(basename "$arg")
  if [ -z "$line" ]; then
    echo "FAIL: $name has no subsystem field, or is no PE file"
    status=1
    continue
  fi
  read -r _ hex description <<<"$line"
  if [ "$((16#$hex))" -eq "$expected" ]; then
    echo "$name: subsystem $((16#$hex)) $description"
  else
    echo "FAIL: $name: subsystem $((16#$hex)) $description, expected $expected"
    status=1
  fi
done
$kind_next && usage
exit "$status"
