#!/usr/bin/env bash
# orvmark.exe of the 64-bit Windows build as a program (under Wine), for
# what its host does: a bad command line or a file that cannot be written
# is refused with exit code 2, one line on standard error and nothing
# written; the JSON written to NUL (nothing made), over an existing file
# (replaced whole), over a read-only file (replaced, and read-only still, as
# Linux replaces a file without write permission), under a UTF-8 name;
# its manifest (the UTF-8 code page, long paths);
# standard output closed (the run and its file as ever) and broken (its
# reader gone: one line, exit code 1).
#   orvmark_windows_host.sh WINE_RUN ORVMARK_EXE
set -uo pipefail
wine_run=$1 windows=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/work"
cd "$dir/work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# orvmark.exe ARGUMENTS... in work/, standard output and error into the
# directory above it; sets code (124 where it did not end in two minutes).
orvmark() {
  timeout 120 "$wine_run" "$windows" "$@" </dev/null >../out 2>../err
  code=$?
}

# The work directory's names, one a line, sorted.
names() { ls -A | sort | tr '\n' ' '; }

# Refused: exit 2, this one line on standard error, nothing on standard
# output, nothing made in work/.
refused() {
  local expected=$1
  shift
  orvmark "$@"
  local err
  err=$(tr -d '\r' <../err)
  [ "$code" = 2 ] || fail "$*: exit code $code, not 2"
  [ "$err" = "$expected" ] || fail "$*: told '$err', not '$expected'"
  [ "$(wc -l <../err)" = 1 ] || fail "$*: $(wc -l <../err) lines on standard error, not one"
  [ ! -s ../out ] || fail "$*: standard output has $(wc -c <../out) bytes"
  [ -z "$(names)" ] || fail "$*: left $(names)"
}
refused "orvmark: --threads: 0 is not from 1 to 1024" --threads 0
refused "orvmark: The following argument was not expected: --bogus" --bogus
refused "orvmark: cannot write missing\\r.json: No such file or directory" --json 'missing\r.json'
refused "orvmark: cannot write missing/r.json: No such file or directory" --json missing/r.json
refused "orvmark: cannot write .: Is a directory" --json .
refused "orvmark: --json and --csv name the same file: R.JSON" --json r.json --csv R.JSON
refused "orvmark: cannot read missing.json: No such file or directory" compare missing.json other.json

# Its manifest, read by Windows as it starts: the UTF-8 code page, long paths.
grep -aq '<activeCodePage[^>]*>UTF-8</activeCodePage>' "$windows" || fail "orvmark.exe has no UTF-8 code page in its manifest"
grep -aq '<longPathAware[^>]*>true</longPathAware>' "$windows" || fail "orvmark.exe is not long-path aware in its manifest"

run=(--kernel six-lane --threads 1 --passes 1 --runs 1 --warmup 0)
# A run's JSON, complete and valid.
valid() { tail -c 2 "$1" | grep -q '^}$' && grep -q '^  "valid": true,$' "$1"; }

orvmark "${run[@]}" --json NUL
[ "$code" = 0 ] || fail "--json NUL: exit code $code: $(cat ../err)"
[ -z "$(names)" ] || fail "--json NUL: left $(names)"

echo earlier >r.json
orvmark "${run[@]}" --json r.json
[ "$code" = 0 ] || fail "--json over a file: exit code $code: $(cat ../err)"
valid r.json || fail "--json over a file: r.json is not the run's: $(head -c 200 r.json)"
[ "$(names)" = "r.json " ] || fail "--json over a file: left $(names)"

echo earlier >r.json
chmod a-w r.json
orvmark "${run[@]}" --json r.json
[ "$code" = 0 ] || fail "--json over a read-only file: exit code $code: $(cat ../err)"
valid r.json || fail "--json over a read-only file: r.json is not the run's: $(head -c 200 r.json)"
# Wine keeps the read-only attribute as a mode without write permission.
[ -z "$(stat -c %A r.json | tr -d 'r-')" ] ||
  fail "--json over a read-only file: r.json is $(stat -c %A r.json), no longer read-only"
[ "$(names)" = "r.json " ] || fail "--json over a read-only file: left $(names)"
chmod u+w r.json
rm r.json

name=$'r\xc3\xa9sultat \xc3\x97.json'  # résultat ×.json
orvmark "${run[@]}" --json "$name"
[ "$code" = 0 ] || fail "--json $name: exit code $code: $(cat ../err)"
valid "$name" || fail "--json $name: not written under its name; work/ has $(names)"
rm -f "$name"

# Standard output closed: NUL in its place; the report goes nowhere, the
# JSON file is whole, and it takes no standard handle's place.
timeout 120 "$wine_run" "$windows" "${run[@]}" --json r.json </dev/null >&- 2>../err
code=$?
[ "$code" = 0 ] || fail "standard output closed: exit code $code: $(cat ../err)"
valid r.json || fail "standard output closed: r.json is not the run's"
[ "$(names)" = "r.json " ] || fail "standard output closed: left $(names)"
rm r.json

# Standard output a pipe whose reader is gone: one line, exit code 1, no file.
{ timeout 120 "$wine_run" "$windows" "${run[@]}" --json r.json </dev/null 2>../err; echo $? >../code; } | true
code=$(cat ../code)
err=$(tr -d '\r' <../err)
[ "$code" = 1 ] || fail "standard output broken: exit code $code, not 1: $err"
[ "$err" = "orvmark: cannot write standard output: Broken pipe" ] || fail "standard output broken: told '$err'"
[ -z "$(names)" ] || fail "standard output broken: left $(names)"

[ "$failures" = 0 ] || exit 1
echo "orvmark.exe refuses, writes its files and tells a lost standard output as on Linux"
