#!/usr/bin/env bash
# The ZIP of the page as a user unpacks it: one folder with index.html, the
# guide and the licence, and the page opened from there runs and saves the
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
node "$source_dir/tests/browser/page_test.js" "$scratch/unpacked/$name" "$source_dir" month:file
