#!/usr/bin/env bash
# The ZIP of the page as a user unpacks it: one folder with index.html, the
# guide and the licence as texts with CR LF, and the page opened from there runs and saves the
# month, as the page of the build does.
#   web_zip_test.sh BUILD_DIR SOURCE_DIR PACKAGE_NAME
set -euo pipefail
build_dir=$(realpath "$1") source_dir=$(realpath "$2") name=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
zip=$scratch/package/$name.zip
unzip -Z1 "$zip" >"$scratch/names"
printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" "$name/index.html" | diff - "$scratch/names" ||
  { echo "FAIL: the ZIP holds other names than these" >&2; exit 1; }
unzip -q "$zip" -d "$scratch/unpacked"
# The guide and the licence open with a double click anywhere: CR LF.
for text in packaging/web/README.TXT:README.txt LICENSE:LICENSE.txt; do
  sed 's/$/\r/' "$source_dir/${text%%:*}" | cmp -s - "$scratch/unpacked/$name/${text#*:}" ||
    { echo "FAIL: ${text#*:} is not ${text%%:*} with CR LF line ends" >&2; exit 1; }
done
node "$source_dir/tests/browser/page_test.js" "$scratch/unpacked/$name" "$source_dir" month:file
