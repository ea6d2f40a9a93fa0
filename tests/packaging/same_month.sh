#!/usr/bin/env bash
# The same month from every build: runs the gridgen of each build folder
# (build/*/gridgen, build/*/gridgen.exe, the page build/*/site/index.html) at
# every clock reading of tests/reference/months.tsv and compares the SHA-256
# of its DAILY.DAT with the table's. Builds nothing: a build folder without a
# program is passed over. x86-64 Linux programs run as they are, arm64 ones
# under qemu-user, Windows ones under Wine; faketime fixes the clock of each.
# The page runs in headless Chromium with its clock frozen at each reading.
#   tests/packaging/same_month.sh [BUILD_DIR...]
set -uo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
table=$source_dir/tests/reference/months.tsv
source "$source_dir/tests/support/harness.sh"
host_faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
arm64_faketime=/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1

work=$(mktemp -d /tmp/gridgen-same-month-XXXXXX)
trap 'rm -rf "$work"' EXIT

# What the program is, from its first bytes: x86-64, aarch64, windows-x64,
# or nothing this check can run.
kind_of() {
  local header
  header=$(od -An -tx1 -N20 "$1" | tr -d ' \n')
  case $header in
    7f454c46*3e00) echo x86-64 ;;
    7f454c46*b700) echo aarch64 ;;
    4d5a*)
      local pe
      pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
      [[ $(od -An -tx1 -j"$pe" -N6 "$1" | tr -d ' \n') == 504500006486 ]] && echo windows-x64
      ;;
  esac
}

# Runs program in the current directory at a reading; standard output and
# error are dropped.
run_at() {  # run_at KIND PROGRAM HH:MM:SS.hh
  set_frozen_clock "$3"
  local clock=("${frozen_clock[@]}" ASAN_OPTIONS=verify_asan_link_order=0)
  case $1 in
    x86-64) timeout 60 env "${clock[@]}" "LD_PRELOAD=$host_faketime" "$2" ;;
    aarch64) timeout 60 env "${clock[@]}" qemu-aarch64 -L / -E "LD_PRELOAD=$arm64_faketime" "$2" ;;
    windows-x64) timeout 60 env "${clock[@]}" "LD_PRELOAD=$host_faketime" "$source_dir/tools/wine-run" "$2" ;;
  esac </dev/null >/dev/null 2>&1
}

builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=("$source_dir"/build/*/)
failures=0
checked=0
for build in "${builds[@]}"; do
  if [[ -f $build/site/index.html ]]; then
    site=$(realpath "$build/site")
    timeout 600 node "$source_dir/tests/browser/months.js" "$site" $(cut -f1 "$table") >"$work/page.tsv"
    code=$?
    wrong=0
    while IFS=$'\t' read -r reading expected actual; do
      if [[ $actual != "$expected" ]]; then
        echo "FAILED: $site/index.html at $reading: month ${actual:-missing}"
        wrong=$((wrong + 1))
      fi
    done < <(LC_ALL=C join -t $'\t' -a 1 "$table" "$work/page.tsv")
    [[ $code -eq 0 ]] || { echo "FAILED: the page's runs ended with $code"; wrong=$((wrong + 1)); }
    echo "$site/index.html (page): $(($(wc -l <"$table") - wrong)) of $(wc -l <"$table") readings give the month of the table"
    failures=$((failures + wrong))
    checked=$((checked + 1))
  fi
  for program in "$build"/gridgen "$build"/gridgen.exe; do
    [[ -f $program ]] || continue
    program=$(realpath "$program")
    kind=$(kind_of "$program")
    if [[ -z $kind ]]; then
      echo "skipped $program: not a program this check runs"
      continue
    fi
    wrong=0
    while IFS=$'\t' read -r reading expected; do
      dir=$work/$kind-$checked-$reading
      mkdir "$dir"
      (cd "$dir" && run_at "$kind" "$program" "$reading")
      code=$?
      actual=$( [[ -f $dir/DAILY.DAT ]] && sha256sum "$dir/DAILY.DAT" | cut -d' ' -f1)
      if [[ $code -ne 0 || $actual != "$expected" ]]; then
        echo "FAILED: $program ($kind) at $reading: exit code $code, month ${actual:-missing}"
        wrong=$((wrong + 1))
      fi
    done <"$table"
    echo "$program ($kind): $(($(wc -l <"$table") - wrong)) of $(wc -l <"$table") readings give the month of the table"
    failures=$((failures + wrong))
    checked=$((checked + 1))
  done
done
if [[ $checked -eq 0 ]]; then
  echo "FAILED: no built gridgen found"
  exit 1
fi
exit $((failures > 0))
