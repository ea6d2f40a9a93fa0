#!/usr/bin/env bash
# gridgen as a user gets it: installed with cmake --install into a prefix,
# and from its Debian package unpacked with dpkg-deb. Each installed program
# runs once at a fixed clock reading and must write that reading's month;
# each installed manual page must render without a warning and hold its
# sections; the package must carry what Debian asks of it, and its program
# Debian's hardening.
#
# install_test.sh BUILD_DIR SOURCE_DIR VERSION FAKETIME_LIBRARY BUILT_GRIDGEN
set -euo pipefail
build_dir=$(realpath "$1") source_dir=$(realpath "$2") version=$3
faketime_library=$(realpath "$4") built_gridgen=$(realpath "$5")
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The month of one clock reading, as a sha256: from the checked-in table when
# it has the reading, otherwise from the program in the build tree.
clock=21:09:36.55
table=$source_dir/tests/reference/months.tsv
expected=
if [[ -f $table ]]; then
  expected=$(awk -F'\t' -v clock="$clock" '$1 == clock { print $2 }' "$table")
  if [[ -z $expected ]]; then
    clock=$(awk -F'\t' 'NR == 1 { print $1 }' "$table")
    expected=$(awk -F'\t' 'NR == 1 { print $2 }' "$table")
  fi
fi
set_frozen_clock "$clock"

# Runs a gridgen in a fresh directory at the reading; prints the sha256 of
# its DAILY.DAT, or fails.
run_at_reading() {
  local program=$1 dir
  dir=$(mktemp -d "$scratch/run.XXXX")
  local status=0
  (cd "$dir" && env "${frozen_clock[@]}" ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$faketime_library" \
     "$program" >"$dir/output" 2>"$dir/errors" </dev/null) || status=$?
  if [[ $status -ne 0 ]]; then
    fail "$program ended with $status: $(cat "$dir/errors")"
    return
  fi
  local lines
  lines=$(tr -d '\r' <"$dir/output" | grep -c "^$(progress_line '[0-9]*')\$" || true)
  [[ $lines -eq 31 ]] || fail "$program wrote $lines progress lines, not 31"
  [[ $(stat -c %s "$dir/DAILY.DAT") -eq 5487 ]] || fail "$program wrote a DAILY.DAT of the wrong size"
  sha256sum <"$dir/DAILY.DAT" | cut -d' ' -f1
}

if [[ -z $expected ]]; then
  expected=$(run_at_reading "$built_gridgen")
fi
[[ -n $expected ]] || fail "no expected month for $clock"

# A manual page must render without a warning, to text holding every
# section a user looks for.
check_manual() {
  local page=$1 text warnings
  warnings=$( { zcat -f "$page" | groff -ww -z -man; } 2>&1)
  [[ -z $warnings ]] || fail "groff warns about $page: $warnings"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$scratch/man.errors" | col -b) ||
    fail "man cannot render $page"
  [[ ! -s $scratch/man.errors ]] || fail "man warns about $page: $(cat "$scratch/man.errors")"
  local section
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
    grep -qx "$section" <<<"$text" || fail "$page has no section $section"
  done
  grep -q "gridgen $version" <<<"$text" || fail "$page does not name version $version"
  grep -q 'DAILY.DAT' <<<"$text" || fail "$page does not describe DAILY.DAT"
}

# cmake --install into a prefix.
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for file in bin/gridgen share/man/man1/gridgen.1 share/doc/gridgen/README.md share/doc/gridgen/copyright \
            share/doc/gridgen/LICENSE; do
  [[ -f $prefix/$file ]] || fail "cmake --install did not put $file"
done
[[ -x $prefix/bin/gridgen ]] && [[ $(run_at_reading "$prefix/bin/gridgen") == "$expected" ]] ||
  fail "the installed gridgen does not write the month of $clock"
check_manual "$prefix/share/man/man1/gridgen.1"

# The Debian package.
architecture=$(dpkg --print-architecture)
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
package=$scratch/package/gridgen_${version}_${architecture}.deb
[[ -f $package ]] || { fail "cpack did not write $(basename "$package")"; exit 1; }
root=$scratch/root
dpkg-deb -x "$package" "$root"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "the package does not carry version $version"
[[ $(dpkg-deb -f "$package" Depends) == *libc6* ]] || fail "the package's dependencies lack libc6"
[[ $(run_at_reading "$root/usr/bin/gridgen") == "$expected" ]] ||
  fail "the packaged gridgen does not write the month of $clock"
# The packaged gridgen as a monthly cron job meets it: a bare environment, no
# terminal, input from /dev/null, the job's output into a log, here on a
# full disk. The run fails on its first progress line, before the first
# block of the new month, and last month's file must stay as it was.
cron_dir=$(mktemp -d "$scratch/cron.XXXX")
(cd "$cron_dir" && env "${frozen_clock[@]}" ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$faketime_library" \
   "$root/usr/bin/gridgen" >/dev/null 2>&1 </dev/null) ||
  fail "the packaged gridgen did not write last month"
cp "$cron_dir/DAILY.DAT" "$scratch/last-month"
status=0
env -i HOME="$cron_dir" LOGNAME=nobody SHELL=/bin/sh PATH=/usr/bin:/bin \
  setsid /bin/sh -c "cd \"\$HOME\" && '$root/usr/bin/gridgen' >>/dev/full 2>&1" </dev/null >/dev/null 2>&1 ||
  status=$?
[[ $status -eq 255 ]] || fail "the cron job with a full log ended with $status, not 255"
cmp -s "$cron_dir/DAILY.DAT" "$scratch/last-month" || fail "the failed cron job lost last month's DAILY.DAT"

for file in usr/share/doc/gridgen/copyright usr/share/doc/gridgen/README.md.gz \
            usr/share/doc/gridgen/changelog.gz usr/share/man/man1/gridgen.1.gz; do
  [[ -f $root/$file ]] || fail "the package lacks /$file"
done
for file in usr/share/man/man1/gridgen.1 usr/share/doc/gridgen/README.md; do
  [[ ! -e $root/$file ]] || fail "the package carries /$file uncompressed"
done
# The licence is in the copyright file, in Debian's form, and only there.
[[ ! -e $root/usr/share/doc/gridgen/LICENSE ]] || fail "the package carries LICENSE beside the copyright file"
grep -q '^License: Expat$' "$root/usr/share/doc/gridgen/copyright" &&
  grep -q 'Permission is hereby granted, free of charge' "$root/usr/share/doc/gridgen/copyright" ||
  fail "the package's copyright file does not carry the licence"
# gzip -9n: no file name (flag bit 3) and no time stamp (bytes 4 to 7) in the
# header, the best compression (2 in byte 8); and the text itself inside.
for file in man/gridgen.1:usr/share/man/man1/gridgen.1.gz packaging/changelog:usr/share/doc/gridgen/changelog.gz \
            README.md:usr/share/doc/gridgen/README.md.gz; do
  packed=$root/${file#*:}
  header=$(od -An -tx1 -N9 "$packed" | tr -d ' \n')
  [[ ${header:0:6} == 1f8b08 && $(( 0x${header:6:2} & 8 )) -eq 0 && ${header:8:8} == 00000000 && ${header:16:2} == 02 ]] ||
    fail "$packed is not compressed with gzip -9n"
  zcat "$packed" | cmp -s - "$source_dir/${file%%:*}" || fail "$packed does not hold ${file%%:*}"
done
check_manual "$root/usr/share/man/man1/gridgen.1.gz"
lint=$(zcat "$root/usr/share/man/man1/gridgen.1.gz" | mandoc -Tlint -W warning 2>&1) || fail "mandoc -Tlint: $lint"
# Not a tag of lintian's at any level, pedantic and experimental ones
# included.
lintian -I -E --pedantic --fail-on error,warning,info,pedantic,experimental "$package" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$scratch/lintian.log")"

# Debian's hardening, in the packaged program: hardening-check fails on a
# missing stack protector, fortified calls, read-only relocations or
# immediate binding. The control-flow marks are there in every function of
# ours (endbr64), but not in the program's note: Debian 12's C start-up
# files (Scrt1.o, crti.o, crtn.o) carry none, and the linker keeps the note
# only when every object has it, so the check of the note is left out.
packaged=$root/usr/bin/gridgen
checks=()
[[ $architecture == amd64 ]] && checks+=(--nocfprotection)
hardening-check "${checks[@]}" "$packaged" >"$scratch/hardening.log" 2>&1 ||
  fail "hardening-check: $(cat "$scratch/hardening.log")"
if [[ $architecture == amd64 ]]; then
  [[ $(objdump -d --no-show-raw-insn "$packaged" | grep -c 'endbr64') -gt 10 ]] ||
    fail "the packaged gridgen has no control-flow marks (endbr64)"
fi
readelf -S -W "$packaged" | grep -q '\.comment' && fail "the packaged gridgen keeps its .comment section"

[[ $failures -eq 0 ]]
