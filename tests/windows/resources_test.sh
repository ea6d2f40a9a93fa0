#!/usr/bin/env bash
# What Windows shows of gridgen.exe, read back under Wine through the calls
# Explorer and the loader use (resources.exe): the version resource, its
# numbers and texts the project's version, and the manifest: no elevation,
# Windows 7 to 11, long paths.
#   resources_test.sh SOURCE_DIR RESOURCES_EXE GRIDGEN_EXE VERSION
set -euo pipefail
source_dir=$(realpath "$1") reader=$(realpath "$2") exe=$(realpath "$3") version=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
shown=$("$source_dir/tools/wine-run" "$reader" "$(winepath -w "$exe" 2>/dev/null)" </dev/null | tr -d '\r') ||
  { echo "resources.exe could not read $exe: $shown" >&2; exit 1; }
value() { sed -n "s/^$1=//p" <<<"$shown"; }
check() {
  [[ $(value "$1") == "$2" ]] || fail "$1 is \"$(value "$1")\", not \"$2\""
}
check FILEVERSION "$version.0"
check PRODUCTVERSION "$version.0"
check FILETYPE application
check FileVersion "$version"
check ProductVersion "$version"
check ProductName gridgen
check OriginalFilename gridgen.exe
[[ $(value FileDescription) == *"random letter grids"* ]] || fail "FileDescription: $(value FileDescription)"
[[ $(value LegalCopyright) == "Copyright 2026 the gridgen developers"* ]] || fail "LegalCopyright: $(value LegalCopyright)"

manifest=$(value MANIFEST)
has() {
  grep -qE "$1" <<<"$manifest" || fail "the manifest lacks $2"
}
has '<requestedExecutionLevel level="asInvoker"' "requestedExecutionLevel asInvoker"
has '<ws2:longPathAware>true</ws2:longPathAware>' "longPathAware"
for os in "7:35138b9a-5d96-4fbd-8e2d-a2440225f93a" "8:4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" \
          "8.1:1f676c76-80e1-4239-95bb-83d0f6d0da78" "10 and 11:8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
  has "<supportedOS Id=\"\\{${os#*:}\\}\"/>" "supportedOS for Windows ${os%%:*}"
done
# The loader takes only well-formed XML; Python's parser stands in for it.
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.argv[1])' "$manifest" ||
  fail "the manifest is not well-formed XML"
[[ $failures -eq 0 ]]
