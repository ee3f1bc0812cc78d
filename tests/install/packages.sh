# What package_test.sh and zip_test.sh share, sourced by both: a temporary
# directory of the test's own ($work, removed at the end), failures told and
# counted (fail), the packages made into $work/packages (make_packages), and
# the verdict (verdict).
set -euo pipefail
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# make_packages CPACK BUILD_DIR GENERATOR: the build tree's packages of
# GENERATOR (DEB, ZIP), by its cpack configuration; the test ends where
# cpack fails.
make_packages() {
  "$1" --config "$2/CPackConfig.cmake" -G "$3" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G $3 failed"; exit 1; }
}

verdict() {
  [ "$status" -eq 0 ] && echo PASS
  exit "$status"
}
