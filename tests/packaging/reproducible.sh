#!/usr/bin/env bash
# Every artifact built twice from the commit that is checked out, and
# compared byte for byte: gridgen, its Debian package, gridgen.exe and its
# ZIP, GRIDGEN.COM and its ZIP, the page and its ZIP. Each build is a clone
# of its own, in folders of different names and depths, made one after the
# other with the second on a clock more than a year ahead, in another time
# zone, locale and umask.
# SOURCE_DATE_EPOCH is unset, so the packages must take their times from the
# commit; they are checked for that too.
#   tests/packaging/reproducible.sh [SOURCE_DIR]
set -euo pipefail
source_dir=$(realpath "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}")
version=$(sed -n 's/^project(gridgen VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
architecture=$(dpkg --print-architecture)
artifacts=(
  build/release/gridgen "build/release/gridgen_${version}_${architecture}.deb"
  build/windows/gridgen.exe "build/windows/gridgen-${version}-windows-x64.zip"
  build/dos/GRIDGEN.COM build/dos/gridgen.zip
  build/browser/site/index.html "build/browser/gridgen-${version}-web.zip"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset SOURCE_DATE_EPOCH
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

# A clone of the commit, each artifact's target built and packed, nothing
# else: no tests.
build() {  # build FOLDER
  git clone -q --no-hardlinks "$source_dir" "$1"
  date +%Y >"$1.year"
  local preset package
  for preset in release:deb windows:zip dos:dos browser:web; do
    package=${preset#*:} preset=${preset%%:*}
    (cd "$1" && cmake --preset "$preset" -DGRIDGEN_TESTS=OFF && cmake --build --preset "$preset" &&
       cpack --preset "$package") >>"$1.log" 2>&1 ||
      { cat "$1.log" >&2; exit 1; }
  done
}

first=$scratch/a
second=$scratch/elsewhere/and/deeper/gridgen-second
(umask 022 && TZ=UTC LC_ALL=C build "$first")
# faketime moves the clock of every program of the build, but the kernel
# stamps files with the real time: the build's own view of the time is what
# changes. The first program shows that the clock did move.
faketime_library=/usr/lib/$(gcc -print-multiarch)/faketime/libfaketime.so.1
[[ -f $faketime_library ]] || { echo "no $faketime_library" >&2; exit 1; }
(umask 002 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LD_PRELOAD=$faketime_library FAKETIME=+400d \
   FAKETIME_DISABLE_SHM=1 FAKETIME_DONT_FAKE_MONOTONIC=1 && build "$second")

[[ $(cat "$second.year") -gt $(cat "$first.year") ]] || fail "the second build did not run on a later clock"
for artifact in "${artifacts[@]}"; do
  if [[ ! -f $first/$artifact || ! -f $second/$artifact ]]; then
    fail "$artifact was not built"
  elif ! cmp -s "$first/$artifact" "$second/$artifact"; then
    fail "$artifact differs between the two builds"
    if command -v diffoscope >/dev/null; then diffoscope "$first/$artifact" "$second/$artifact" >&2 || true; fi
  fi
done

# Without SOURCE_DATE_EPOCH the packages carry the commit's time, in UTC
# (ZIP's times go in steps of two seconds).
epoch=$(git -C "$first" log -1 --format=%ct)
deb=$first/${artifacts[1]}
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)
[[ $times == "$(date -u -d "@$epoch" '+%F %T')" ]] || fail "the package's files are not stamped with the commit's time: $times"
# ar shows the minute alone.
ar_times=$(TZ=UTC LC_ALL=C ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u)
[[ $ar_times == "$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%b %e %H:%M %Y' | awk '{ print $1, $2, $3, $4 }')" ]] ||
  fail "the package's members are not stamped with the commit's time: $ar_times"
for zip in "$first/${artifacts[3]}" "$first/${artifacts[5]}" "$first/${artifacts[7]}"; do
  times=$(unzip -Z -T "$zip" | awk '/^[-d]/ { print $7 }' | sort -u)
  [[ $times == "$(date -u -d "@$((epoch - epoch % 2))" '+%Y%m%d.%H%M%S')" ]] ||
    fail "$(basename "$zip") is not stamped with the commit's time: $times"
done

[[ $failures -eq 0 ]]
