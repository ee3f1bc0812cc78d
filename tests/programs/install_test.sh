#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what lands there: the
# programs and the tool in bin, runnable, and the README in share/doc/orvmark.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR PROGRAM...
# INSTALL_TEST_EMULATOR, where set, is the command that runs a cross build's
# programs (its words split at blanks).
set -euo pipefail
cmake=$1 build=$2 source=$3
read -r -a run <<<"${INSTALL_TEST_EMULATOR:-}"
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
status=0
for program in "$@"; do
  if [ ! -x "$prefix/bin/$program" ]; then
    echo "FAIL: $prefix/bin/$program is missing or not executable"
    status=1
  fi
done
if ! cmp -s "$source/README.md" "$prefix/share/doc/orvmark/README.md"; then
  echo "FAIL: share/doc/orvmark/README.md is not the README"
  status=1
fi
if [ -x "$prefix/bin/orvmark" ] &&
   [ "$("${run[@]}" "$prefix/bin/orvmark" --version)" != "$("${run[@]}" "$build/apps/orvmark" --version)" ]; then
  echo "FAIL: the installed orvmark is not the one built"
  status=1
fi
(cd "$prefix" && find . -type f | sort)
[ "$status" -eq 0 ] && echo PASS
exit "$status"
