#!/usr/bin/env bash
# Checks that Windows executables import no DLL beyond the system's own: a
# lost static link of the C++ run-time would make them need libstdc++-6.dll,
# libgcc_s_dw2-1.dll or libwinpthread-1.dll, which a Windows machine lacks.
#
#   check_imports.sh OBJDUMP EXE...
set -euo pipefail
objdump=$1
shift
system_dlls=" kernel32.dll user32.dll gdi32.dll ddraw.dll msvcrt.dll "
status=0
for exe in "$@"; do
  imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}')
  [ -n "$imports" ] || { echo "FAIL: $(basename "$exe") imports nothing, or is no PE file"; status=1; }
  for dll in $imports; do
    [[ $system_dlls == *" $dll "* ]] || { echo "FAIL: $(basename "$exe") needs $dll"; status=1; }
  done
  echo "$(basename "$exe"): "$imports
done
exit "$status"
