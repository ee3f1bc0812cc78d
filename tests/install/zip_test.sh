#!/usr/bin/env bash
# The Windows zip as a user gets it: cpack makes it from the build tree (into
# a temporary directory); it unpacks into one directory named for the
# version and the build, which holds the programs, README.md, LICENSE.txt
# (the license) and docs/, and the same files as `cmake --install --prefix`
# makes, each but the programs (stripped in the zip) byte for byte.
#
#   zip_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION BUILD_NAME PROGRAM...
# BUILD_NAME: win64 or win32; PROGRAM...: the programs, without .exe.
cmake=$1 cpack=$2 build=$3 source=$4 version=$5 name=$6
shift 6
source "$(dirname "$0")/packages.sh"

make_packages "$cpack" "$build" ZIP
top=orvmark-$version-$name
zip=$work/packages/$top.zip
[ -f "$zip" ] || { ls "$work/packages"; fail "no $top.zip"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
[ "$(ls "$work/unpacked")" = "$top" ] || fail "the zip unpacks into '$(ls "$work/unpacked" | tr '\n' ' ')', not $top alone"
unpacked=$work/unpacked/$top

expected=("${@/%/.exe}" README.md LICENSE.txt)
for file in $(cd "$source" && find docs -type f \( -name '*.md' -o -name '*.png' \)); do expected+=("$file"); done
for file in "${expected[@]}"; do [ -f "$unpacked/$file" ] || fail "the zip has no $top/$file"; done
cmp -s "$source/LICENSE" "$unpacked/LICENSE.txt" || fail "LICENSE.txt is not LICENSE"
cmp -s "$source/README.md" "$unpacked/README.md" || fail "README.md is not the README"

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
diff <(cd "$prefix" && find . ! -type d | sort) <(cd "$unpacked" && find . ! -type d | sort) ||
  fail "cmake --install (<) and the zip (>) differ"
while read -r path; do
  [[ $path == *.exe ]] && continue
  cmp -s "$prefix/$path" "$unpacked/$path" || fail "$path differs between the install and the zip"
done < <(cd "$prefix" && find . ! -type d)

verdict
