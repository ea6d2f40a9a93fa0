# What the shell tests of gridgen share, sourced by each: the clock a run is
# given, the lines the program writes, and the count of failed checks.

# The variables that fix the clock at a local time of day on 1 March 2026,
# in the array frozen_clock; the caller preloads faketime, each host its own.
# The reading is given as a user would give it: faketime reads the fraction
# as a binary number, and .17 can come out a few nanoseconds short; the
# program must still see the hundredth that was meant. No shared memory:
# faketime leaves nothing in /dev/shm.
set_frozen_clock() {  # set_frozen_clock HH:MM:SS.hh
  frozen_clock=(TZ=UTC "FAKETIME=2026-03-01 $1" FAKETIME_DONT_RESET=1 FAKETIME_DISABLE_SHM=1)
}

# A progress line, without its line end, as a screen row shows it.
progress_line() {  # progress_line DAY
  printf 'Generating letters for Day %s' "$1"
}

# The progress lines of days 1 to DAYS as redirected output gets them.
progress_lines() {  # progress_lines [DAYS]
  local day
  for ((day = 1; day <= ${1:-31}; day++)); do printf '%s\r\n' "$(progress_line "$day")"; done
}

# A run-time error report line, without line ends, for MESSAGE at the call
# site OFFSET.
report_line() {  # report_line MESSAGE OFFSET
  printf '%s in module GRIDGEN  at address 0001:%s' "$1" "$2"
}

# The report as redirected output gets it.
report() {  # report MESSAGE OFFSET
  printf '\r\n%s\r\n' "$(report_line "$1" "$2")"
}

# A check that failed: said on standard error and counted; a script ends
# with [[ $failures -eq 0 ]].
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
