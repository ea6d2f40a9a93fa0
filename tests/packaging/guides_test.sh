#!/usr/bin/env bash
# The user's guides against their one source and against the program: each
# guide in the tree is what docs/reference/gridgen.md gives (tools/make-guides
# --check), is plain ASCII with LF line ends in the tree (the ZIPs get CR LF,
# which their own tests check) and fits its width; the manual page passes
# mandoc's lint; every message and call site the program has is in the
# source; and each guide names no message or tool its system's user cannot
# meet.
#   guides_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
cd "$source_dir"

tools/make-guides --check 2>/dev/null || { tools/make-guides --check >/dev/null || true; fail "a guide differs from its source"; }

man=man/gridgen.1 readme=README.md windows=packaging/windows/README.TXT dos=packaging/dos/README.TXT
web=packaging/web/README.TXT
reference=docs/reference/gridgen.md
for file in "$reference" "$man" "$readme" "$windows" "$dos" "$web"; do
  LC_ALL=C grep -qP '[^\t\n -~]' "$file" && fail "$file holds more than plain printable ASCII: $(LC_ALL=C grep -nP '[^\t\n -~]' "$file" | head -n 3)"
  grep -q $'\r' "$file" && fail "$file has CR in the tree"
  [[ -z $(tail -c 1 "$file") ]] || fail "$file does not end with a line end"
done
# Plain texts read in a console of 80 columns, Markdown in an editor of 80.
for file in "$readme" "$windows" "$dos" "$web"; do
  long=$(awk 'length > 79 { print FILENAME ":" FNR ": " length }' "$file")
  [[ -z $long ]] || fail "lines past 79 columns: $long"
done
rendered=$(MANWIDTH=80 LC_ALL=C man --warnings -l "$man" 2>&1 | col -bx)
long=$(awk 'length > 80 { print FNR ": " $0 }' <<<"$rendered")
[[ -z $long ]] || fail "the manual page at 80 columns has longer lines: $long"
lint=$(mandoc -Tlint -W warning "$man" 2>&1) || fail "mandoc -Tlint: $lint"

# What the program says is in the source: every message of its catalogue
# that a run can meet, every text of its reports and prompts, and the
# address of every call site.
messages=$(sed -n 's/^ *{ERR_[A-Z_]*, "\([^"]*\)"},$/\1/p' src/runtime/run_time_errors.h)
texts=$(sed -n 's/^inline constexpr Text [A-Z_0-9]* = "\([^"]*\)";$/\1/p' src/runtime/run_time_errors.h)
[[ -n $messages && -n $texts ]] || fail "no message read from src/runtime/run_time_errors.h"
while IFS= read -r text; do
  case $text in
    # No run can meet these: the channel's buffer and the texts of the run
    # are fixed tables, and a number without a text is never raised.
    "Out of memory" | "Out of string space" | "Unprintable error") continue ;;
    # The pieces of a report, which the example report holds whole.
    " in " | "module " | " at address " | "GRIDGEN ") continue ;;
  esac
  grep -qF -- "$text" "$reference" || fail "the reference does not name \"$text\""
done <<<"$messages"$'\n'"$texts"
grep -qF "$(report_line "Disk full" 0050)" "$reference" || fail "the reference has no whole report"
for site in $(sed -n 's/^ *[a-z_]* = 0x\([0-9A-F]*\),$/\1/p' src/generator/daily_run.cpp); do
  [[ $site == 0000 ]] && continue
  grep -qF "0001:$site" "$reference" || fail "the reference does not name the call site 0001:$site"
done

# Each guide names what its user can meet, and no more.
names() {
  local file=$1 should=$2
  shift 2
  local word
  for word in "$@"; do
    if grep -qF -- "$word" "$file"; then
      [[ $should == yes ]] || fail "$file names \"$word\""
    else
      [[ $should == no ]] || fail "$file does not name \"$word\""
    fi
  done
}
# DOS reports these call sites (its BIOS screen and clock cannot fail), and
# the start-up failures a DOS too old or too short of memory meets.
names "$dos" yes 0001:0020 0001:0040 0001:0050 0001:0060 "run-time error R6004" "- DOS 2.10 or later required" \
  "Out of stack space" "Far heap corrupt" "DOS memory-arena error" "Feature unavailable" "Out of paper" \
  "Disk-media error" "Hit any key to return to system" ERRORLEVEL "GRIDGEN /?" NO87
names "$dos" no 0001:0010 0001:0030 0001:0070 terminfo TERM Windows PowerShell /dev/ "--help"
names "$windows" yes 0001:0010 0001:0020 0001:0030 0001:0040 0001:0050 0001:0060 0001:0070 cmd PowerShell \
  Explorer '\\server\share' "gridgen /?" "attrib -r DAILY.DAT" "Permission denied" "Path/File access error" \
  "Out of paper" %ERRORLEVEL% '$LASTEXITCODE' NO87
names "$windows" no R6004 "Feature unavailable" "Far heap corrupt" terminfo TERM /dev/ "apt install" cron systemd cmake \
  "--help" Linux
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The page as read, its lines joined, since a phrase may break anywhere.
tr -s ' \t\n' '   ' <<<"$rendered" >"$scratch/gridgen.1.txt"
for file in "$scratch/gridgen.1.txt" "$readme"; do
  names "$file" yes 0001:0010 0001:0020 0001:0040 0001:0050 0001:0060 0001:0070 terminfo TZ "DOS memory-arena error"
  names "$file" no 0001:0030 R6004 "Feature unavailable" "Far heap corrupt" "Out of stack space" "Out of paper" \
    ERRORLEVEL
done
# The Windows guide travels alone in its ZIP: it points at nothing beside it
# but the licence.
names "$windows" no http .md docs/ "man gridgen"
# The page's guide: the page's own controls and the two failures a folder
# meets, and nothing of a program started from a command line.
names "$web" yes index.html "Run again" "Save DAILY.DAT" "Choose a folder" "Permission denied" "Device unavailable" \
  "Hit any key to return to system" LICENSE.txt
names "$web" no http .md docs/ 0001:00 ERRORLEVEL "exit code" terminfo TERM cmd /dev/ "--help" "/?"
# The README is the user's guide: the two commands and a way to the
# developers' pages, no building and no insides.
names "$readme" yes ./run-gridgen ./run-tests docs/building.md
names "$readme" no F_OFD_SETLK /proc/self O_PATH mmap "DOS 3.30" "cmake --preset" install-deps

[[ $failures -eq 0 ]]
