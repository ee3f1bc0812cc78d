#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what lands there: the
# programs and the tool in bin, runnable, orvmark-mpi among them wherever the
# tree built it; the README and docs/ (every .md, every image) in
# share/doc/orvmark, each the same as its source (on Windows both beside the
# programs, in the prefix itself); and every relative link of
# the installed Markdown files resolving inside that directory, to a file
# that is there and, where the link names a heading (#anchor), to a heading
# of that name.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR PROGRAM...
# INSTALL_TEST_EMULATOR, where set, is the command that runs a cross build's
# programs (its words split at blanks). INSTALL_TEST_BINDIR and
# INSTALL_TEST_DOCDIR, where set, are the build's directories of the programs
# and of the README under the prefix (bin and share/doc/orvmark otherwise).
set -euo pipefail
cmake=$1 build=$2 source=$3
read -r -a run <<<"${INSTALL_TEST_EMULATOR:-}"
# The programs' file names end in this (".exe" on Windows).
suffix=${INSTALL_TEST_SUFFIX:-}
bindir=${INSTALL_TEST_BINDIR:-bin}
docdir=${INSTALL_TEST_DOCDIR:-share/doc/orvmark}
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export LC_ALL=C

# The link targets of a Markdown file, [text](target) and ![alt](target), one
# a line; indented code blocks left out.
links() {
  grep -v '^    ' "$1" | grep -o '\]([^)]*)' | sed 's/^](//; s/)$//' || true
}

# The anchors of a Markdown file's headings, as GitHub makes them: lower case,
# punctuation but hyphens and underscores dropped, blanks as hyphens, the
# second of a name with -1 after it, the third with -2.
anchors() {
  grep -v '^    ' "$1" | sed -n 's/^#\{1,6\} \(.*\)$/\1/p' | tr 'A-Z' 'a-z' |
    sed 's/[^a-z0-9 _-]//g; s/ /-/g' | awk '{ n = seen[$0]++; print (n ? $0 "-" n : $0) }'
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

programs=("$@")
# orvmark-mpi is built only where MPI is found; where it is, it is installed.
[ -x "$build/apps/orvmark-mpi$suffix" ] && programs+=(orvmark-mpi)
for program in "${programs[@]}"; do
  [ -x "$prefix/$bindir/$program$suffix" ] || fail "$prefix/$bindir/$program$suffix is missing or not executable"
done
for program in orvmark$suffix orvmark-mpi$suffix; do
  if [ -x "$prefix/$bindir/$program" ] && [ -x "$build/apps/$program" ] &&
     [ "$(timeout 120 "${run[@]}" "$prefix/$bindir/$program" --version)" != \
       "$(timeout 120 "${run[@]}" "$build/apps/$program" --version)" ]; then
    fail "the installed $program is not the one built"
  fi
done

doc=$prefix/$docdir
cmp -s "$source/README.md" "$doc/README.md" || fail "$docdir/README.md is not the README"
documents=$(cd "$source" && find docs -type f \( -name '*.md' -o -name '*.png' \) | sort)
[ -n "$documents" ] || fail "the source has no docs/*.md"
for file in $documents; do
  cmp -s "$source/$file" "$doc/$file" || fail "$docdir/$file is missing or not $file"
done

# Every relative link of the installed README and docs.
root=$(realpath "$doc")
while IFS= read -r -d '' page; do
  where=${page#"$doc"/}
  while IFS= read -r target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
    esac
    path=${target%%#*}
    anchor=
    [[ $target == *'#'* ]] && anchor=${target#*#}
    if [ -z "$path" ]; then
      file=$page
    else
      file=$(dirname "$page")/$path
    fi
    if [ ! -e "$file" ]; then
      fail "$where links to $target, which is not installed"
      continue
    fi
    case $(realpath "$file") in
      "$root" | "$root"/*) ;;
      *) fail "$where links to $target, outside $docdir"; continue ;;
    esac
    if [ -n "$anchor" ] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      fail "$where links to $target: no heading of $path makes #$anchor"
    fi
  done < <(links "$page")
done < <(find "$doc" -name '*.md' -print0)

(cd "$prefix" && find . -type f | sort)
[ "$status" -eq 0 ] && echo PASS
exit "$status"
