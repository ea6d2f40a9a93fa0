#!/usr/bin/env bash
# The ZIP a Windows user unpacks: one folder with gridgen.exe, which runs, and
# the Windows guide and the licence as .txt files with CR LF line ends, which
# open with a double click.
#   windows_zip_test.sh BUILD_DIR SOURCE_DIR PACKAGE_NAME
set -euo pipefail
build_dir=$(realpath "$1") source_dir=$(realpath "$2") name=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

cpack --config "$build_dir/CPackConfig.cmake" -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
zip=$scratch/package/$name.zip
unzip -Z1 "$zip" >"$scratch/names"
printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" "$name/gridgen.exe" | diff - "$scratch/names" ||
  fail "the ZIP holds other names than these"
unzip -q "$zip" -d "$scratch/unpacked"
folder=$scratch/unpacked/$name
# The program as unpacked runs (under Wine) and knows its version.
usage=$("$source_dir/tools/wine-run" "$folder/gridgen.exe" '/?' </dev/null) || fail "the unpacked gridgen.exe /? failed"
[[ $usage == "GRIDGEN $(sed -n 's/^project(gridgen VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt"):"* ]] ||
  fail "the unpacked gridgen.exe /? printed: $usage"
for text in packaging/windows/README.TXT:README.txt LICENSE:LICENSE.txt; do
  # The source's lines, each ended by CR LF, and nothing else.
  sed 's/$/\r/' "$source_dir/${text%%:*}" | cmp -s - "$folder/${text#*:}" ||
    fail "${text#*:} is not ${text%%:*} with CR LF line ends"
done
# The guide as Notepad and type show it: plain ASCII, at most 79 columns.
guide=$folder/README.txt
LC_ALL=C grep -qP '[^\r\n -~]' "$guide" && fail "README.txt holds more than plain printable ASCII"
[[ -z $(tr -d '\r' <"$guide" | awk 'length > 79') ]] || fail "README.txt has lines past 79 columns"
[[ $failures -eq 0 ]]
