#!/usr/bin/env bash
# gridgen.exe as a user meets it, run under Wine: real files, a fixed clock,
# a second run at the same time, a full disk, the console in a terminal.
#   wine_process_test.sh CASE GRIDGEN_EXE WINE_RUN FAKETIME_LIBRARY REFERENCE_DIR START_IN_FOLDER CONSOLE_PARENT
#   SEND_CTRL_EVENT
# Each case prints what went wrong and exits 1, or exits 0; 77 when the host
# cannot make the case.
set -uo pipefail
case_name=$1 exe=$2 wine_run=$3 faketime_library=$4 reference=$5 start_in_folder=${6:-} console_parent=${7:-} send_ctrl_event=${8:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

work=$(mktemp -d /tmp/gridgen-wine-XXXXXX)
mounted=""
socket=""
mapping=""
cleanup() {
  [[ -n $socket ]] && tmux -L "$socket" kill-server 2>/dev/null
  [[ -n $mapping ]] && rm -f "$mapping"
  [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [[ $2 != "$3" ]]; then
    printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# The command that runs gridgen.exe at a fixed local time of day.
gridgen_at() {  # gridgen_at HH:MM:SS.hh
  set_frozen_clock "$1"
  printf '%s\0' timeout 60 env "${frozen_clock[@]}" "LD_PRELOAD=$faketime_library" "$wine_run" "$exe"
}

# Runs gridgen.exe in directory at a clock reading, standard output to out.
run_in() {  # run_in DIRECTORY READING OUT
  local command
  mapfile -d '' command < <(gridgen_at "$2")
  (cd "$1" && "${command[@]}" </dev/null >"$3" 2>/dev/null)
}

digest_of_reading() { awk -F'\t' -v r="$1" '$1 == r { print $2 }' "$reference/months.tsv"; }
digest() { sha256sum "$1" | cut -d' ' -f1; }

# tmux, with one pane running a script, 80 by 24 unless told.
start_pane() {  # start_pane SCRIPT [COLUMNS ROWS]
  socket=gridgen-wine-$$
  tmux -L "$socket" new-session -d -x "${2:-80}" -y "${3:-24}" "sh $1"
}
wait_for_file() {  # wait_for_file PATH: up to 60 s
  local i
  for ((i = 0; i < 600; i++)); do [[ -e $1 ]] && return 0; sleep 0.1; done
  return 1
}
pane_rows() { tmux -L "$socket" capture-pane -p; }
pane_shows() {  # pane_shows TEXT: waits up to 30 s for a row that reads TEXT
  local i
  for ((i = 0; i < 300; i++)); do pane_rows | grep -qxF -- "$1" && return 0; sleep 0.1; done
  return 1
}
# The screen does not depend on the clock, and Wine's console, which would
# inherit a frozen one, would never see a key.
pane_script() {  # pane_script DIRECTORY SETUP: runs gridgen.exe in a pane, notes its exit code
  {
    printf 'cd %q || exit 1\n%s\n' "$1" "$2"
    printf 'TERM=screen timeout --foreground 60 %q %q' "$wine_run" "$exe"
    printf '\necho $? > rc.part; mv rc.part rc; sleep 600\n'
  } >"$1/script"
}

# "yes" once FILE is held open for good, as by a run that waits to write
# into a full pipe: Wine's server holds the open file, and the create's own
# handle is closed again at once. One find over every process's
# descriptors, not a readlink each: on a busy machine with thousands of
# descriptors a fork apiece took minutes. Up to 120 s.
held_for_good() {  # held_for_good FILE
  local deadline=$((SECONDS + 120))
  held_open() { [[ -n $(find /proc/[0-9]*/fd -maxdepth 1 -lname "$1" -print -quit 2>/dev/null) ]]; }
  while ((SECONDS < deadline)); do
    if held_open "$1"; then
      sleep 0.5
      held_open "$1" && echo yes && return
    fi
    sleep 0.1
  done
}

# Starts gridgen.exe at 12:34:56.78 with standard output a full pipe, and
# waits until it holds DAILY.DAT open, waiting to write its first progress
# line; the process is held_run.
start_held_run() {
  rm -f "$work/pipe"
  mkfifo "$work/pipe"
  exec 3<>"$work/pipe"
  head -c 65536 /dev/zero >&3
  mapfile -d '' command < <(gridgen_at 12:34:56.78)
  (cd "$work" && exec "${command[@]}" </dev/null >&3 2>/dev/null) &
  held_run=$!
  check "the run holds the file and waits" yes "$(held_for_good "$work/DAILY.DAT")"
}
# Lets the held run go on, and gives its exit code in held_code.
release_held_run() {
  cat <&3 >/dev/null &
  local reader=$!
  wait "$held_run"
  held_code=$?
  kill "$reader" 2>/dev/null
  exec 3>&-
}

case $case_name in
  warm_prefix)
    # Makes the prefix if need be and opens its first console, on the real
    # clock; the other cases wait for this one.
    "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
    check "the prefix made" 0 "$?"
    pane_script "$work" ""
    start_pane "$work/script"
    wait_for_file "$work/rc"
    check "exit code at the first console" 0 "$(cat "$work/rc" 2>/dev/null)"
    ;;
  month)
    # A few readings of the table, the first and last among them, and
    # 03:34:39.17, which faketime hands over a few nanoseconds short.
    while IFS=$'\t' read -r reading expected; do
      dir=$work/$reading
      mkdir "$dir"
      run_in "$dir" "$reading" "$dir/out.txt"
      check "exit code at $reading" 0 "$?"
      check "month at $reading" "$expected" "$(digest "$dir/DAILY.DAT")"
      check "size at $reading" 5487 "$(stat -c %s "$dir/DAILY.DAT")"
      check "redirected output at $reading" "$(progress_lines | od -c)" "$(od -c <"$dir/out.txt")"
    done < <(sed -n '1p;5p;7p;12p;$p' "$reference/months.tsv")
    ;;
  longer_file)
    head -c 20000 /dev/zero | tr '\0' x >"$work/DAILY.DAT"
    run_in "$work" 12:34:56.78 "$work/out.txt"
    check "exit code" 0 "$?"
    check "the month, old bytes gone" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$work/DAILY.DAT")"
    ;;
  output_to_nul)
    # NUL is a character device but not the console: the lines go there.
    run_in "$work" 12:34:56.78 /dev/null
    check "exit code" 0 "$?"
    check "month" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$work/DAILY.DAT")"
    ;;
  read_only)
    printf 'old content' >"$work/DAILY.DAT"
    chmod 444 "$work/DAILY.DAT"
    run_in "$work" 12:34:56.78 "$work/out.txt"
    check "exit code" 255 "$?"
    check "report" "$(report "Path/File access error" 0020 | od -c)" "$(od -c <"$work/out.txt")"
    check "file unchanged" "old content" "$(cat "$work/DAILY.DAT")"
    ;;
  directory)
    mkdir "$work/DAILY.DAT"
    run_in "$work" 12:34:56.78 "$work/out.txt"
    check "exit code" 255 "$?"
    check "report" "$(report "Path/File access error" 0020 | od -c)" "$(od -c <"$work/out.txt")"
    ;;
  no87)
    # The entry is matched exactly: "no87=" is another name.
    mkdir "$work/upper" "$work/lower"
    (cd "$work/upper" && NO87="  hello" run_in . 12:34:56.78 out.txt)
    check "value echoed" "$( (printf 'hello\r\n'; progress_lines) | od -c)" "$(od -c <"$work/upper/out.txt")"
    (cd "$work/lower" && no87="hello" run_in . 12:34:56.78 out.txt)
    check "lower case ignored" "$(progress_lines | od -c)" "$(od -c <"$work/lower/out.txt")"
    ;;
  help)
    # /? alone answers and leaves the folder's month alone; with anything
    # beside it, and --help (not Windows' way), the month is written.
    mapfile -d '' command < <(gridgen_at 12:34:56.78)
    for arguments in "/?" "/? x" "--help"; do
      dir=$work/${arguments//[^a-z]/_}
      mkdir "$dir"
      printf 'an old month\r\n' >"$dir/DAILY.DAT"
      read -r -a words <<<"$arguments"
      (cd "$dir" && "${command[@]}" "${words[@]}" </dev/null >"$dir/out.txt" 2>/dev/null)
      check "exit code of gridgen $arguments" 0 "$?"
      if [[ $arguments == "/?" ]]; then
        check "usage" "GRIDGEN 1.0.0:" "$(head -c 14 "$dir/out.txt")"
        check "usage names the file" 1 "$(grep -c 'DAILY.DAT in the current directory' "$dir/out.txt")"
        check "usage in CR LF lines" "$(wc -l <"$dir/out.txt")" "$(grep -c $'\r$' "$dir/out.txt")"
        check "month untouched" "an old month" "$(tr -d '\r' <"$dir/DAILY.DAT")"
      else
        check "progress of gridgen $arguments" "$(progress_lines | od -c)" "$(od -c <"$dir/out.txt")"
        check "month of gridgen $arguments" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$dir/DAILY.DAT")"
      fi
    done
    # Blanks and tabs around /? in its one argument ask for help too.
    for argument in "/? " " /?" $'\t/?\t'; do
      dir=$work/blanks
      rm -rf "$dir" && mkdir "$dir"
      printf 'an old month\r\n' >"$dir/DAILY.DAT"
      (cd "$dir" && "${command[@]}" "$argument" </dev/null >"$dir/out.txt" 2>/dev/null)
      check "exit code of gridgen '$argument'" 0 "$?"
      check "usage of gridgen '$argument'" "GRIDGEN 1.0.0:" "$(head -c 14 "$dir/out.txt")"
      check "month untouched by '$argument'" "an old month" "$(tr -d '\r' <"$dir/DAILY.DAT")"
    done
    ;;
  odd_handles)
    # Standard handles as a Unix parent hands them to Wine: closed, read-only,
    # appending, a pipe whose reader has gone, a full device; the run and
    # help. A handle that takes no write is a failed progress line (or help
    # that is no success), the report on standard error. On the real clock:
    # faketime, preloaded into Wine, would take a closed handle.
    command=(timeout 60 "$wine_run" "$exe")
    no_write=$(report "Path/File access error" 0040 | od -c)
    nothing=$(od -c </dev/null)
    while IFS='|' read -r what arguments redirection code err month; do
      dir=$work/${what//[^a-z]/_}
      mkdir "$dir" && : >"$dir/out.txt" && : >"$dir/err.txt"
      read -r -a words <<<"$arguments"
      if [[ $redirection == pipe ]]; then
        (cd "$dir" && "${command[@]}" "${words[@]}" </dev/null 2>err.txt | (exec 0<&-; sleep 2); exit "${PIPESTATUS[0]}")
      else
        (cd "$dir" && eval 'exec "${command[@]}" "${words[@]}" '"$redirection")
      fi
      check "exit code, $what" "$code" "$?"
      case $err in
        none) expected=$nothing ;;
        no_write) expected=$no_write ;;
        *) expected=$(report "$err" 0040 | od -c) ;;
      esac
      check "standard error, $what" "$expected" "$(od -c <"$dir/err.txt")"
      case $month in
        whole) check "month, $what" 31 "$(grep -c $'^[A-Z]\{175\}\r$' "$dir/DAILY.DAT")" ;;
        empty) check "month, $what" 0 "$(stat -c %s "$dir/DAILY.DAT")" ;;
        none) check "no month, $what" false "$([[ -e $dir/DAILY.DAT ]] && echo true || echo false)" ;;
      esac
    done <<'CASES'
output closed||>&- 2>err.txt </dev/null|255|no_write|empty
error closed||>out.txt 2>&- </dev/null|0|none|whole
input closed||>out.txt 2>err.txt <&-|0|none|whole
output read-only||1<out.txt 2>err.txt </dev/null|255|no_write|empty
output appended||>>out.txt 2>err.txt </dev/null|0|none|whole
output full||>/dev/full 2>err.txt </dev/null|255|Disk full|empty
output into a pipe gone||pipe|255|Device fault|empty
help into a pipe gone|/?|pipe|255|none|none
help into a closed output|/?|>&- 2>err.txt </dev/null|255|none|none
help into a full device|/?|>/dev/full 2>err.txt </dev/null|255|none|none
CASES
    ;;
  help_onto_daily_dat)
    # Help whose standard output is DAILY.DAT, through cmd: nothing goes
    # there and it ends with 255, the month kept; with only standard error
    # DAILY.DAT the help is shown.
    cp "$exe" "$work/gridgen.exe"
    cp "$reference/month-12-34-56.78.dat" "$work/month.dat"
    for redirection in '>> DAILY.DAT' '>> DAILY.DAT 2>&1' '2>> DAILY.DAT'; do
      cp "$work/month.dat" "$work/DAILY.DAT"
      (cd "$work" && timeout 60 "$wine_run" cmd /c "gridgen.exe /? $redirection" </dev/null >out.txt 2>err.txt)
      code=$?
      check "month with /? $redirection" "$(digest "$work/month.dat")" "$(digest "$work/DAILY.DAT")"
      if [[ $redirection == '2>> DAILY.DAT' ]]; then
        check "exit code with /? $redirection" 0 "$code"
        check "usage with /? $redirection" "GRIDGEN 1.0.0:" "$(head -c 14 "$work/out.txt")"
      else
        check "exit code with /? $redirection" 255 "$code"
        check "nothing shown with /? $redirection" "" "$(cat "$work/out.txt" "$work/err.txt")"
      fi
    done
    ;;
  tz_ignored)
    # A TZ set in cmd changes nothing: the month is that of the system
    # zone's reading.
    cp "$exe" "$work/gridgen.exe"
    set_frozen_clock 12:34:56.78
    for zone in EST5EDT JST-9 UTC; do
      rm -f "$work/DAILY.DAT"
      (cd "$work" && timeout 60 env "${frozen_clock[@]}" "LD_PRELOAD=$faketime_library" "$wine_run" cmd /c \
        "set TZ=$zone& gridgen.exe" </dev/null >out.txt 2>/dev/null)
      check "exit code with TZ=$zone" 0 "$?"
      check "month with TZ=$zone" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$work/DAILY.DAT")"
    done
    ;;
  second_run)
    # The first run holds DAILY.DAT open while it waits to write its first
    # progress line into a full pipe; the second meets the sharing violation.
    start_held_run
    mkdir "$work/second"
    run_in "$work" 12:34:56.78 "$work/second/out.txt"
    check "second run's exit code" 255 "$?"
    check "second run's report" "$(report "Permission denied" 0020 | od -c)" "$(od -c <"$work/second/out.txt")"
    release_held_run
    check "first run's exit code" 0 "$held_code"
    check "first run's month" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$work/DAILY.DAT")"
    ;;
  ctrl_c)
    # Ctrl-C, which reaches a program under Wine as SIGINT, while the run
    # waits: it changes nothing, and the run completes.
    start_held_run
    # timeout's one child is gridgen.exe itself.
    program=$(pgrep -P "$held_run")
    check "gridgen.exe found" yes "$(grep -qa 'gridgen.exe' "/proc/$program/cmdline" 2>/dev/null && echo yes)"
    kill -INT "$program"
    sleep 1  # the handler runs in a thread of its own, while the run waits
    release_held_run
    check "exit code after Ctrl-C" 0 "$held_code"
    check "month after Ctrl-C" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$work/DAILY.DAT")"
    ;;
  window_closed)
    # The console window closed, or the session ended, while the run waits:
    # the system starts a thread in the process at CtrlRoutine with the
    # event, as send_ctrl_event does. The run stops at the next day line:
    # DAILY.DAT holds the month's first whole day lines, and the process
    # ends as the system ends one whose window closed (STATUS_CONTROL_C_EXIT,
    # whose low byte Wine gives: 0x3A).
    month=$reference/month-12-34-56.78.dat
    for event in 2 5 6; do  # CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      rm -f "$work/DAILY.DAT"
      start_held_run
      timeout 60 "$wine_run" "$send_ctrl_event" "$event" gridgen.exe </dev/null >/dev/null 2>&1
      check "event $event sent" 0 "$?"
      sleep 2  # the handler runs in a thread of its own, while the run waits
      release_held_run
      check "exit code after event $event" 58 "$held_code"
      size=$(stat -c %s "$work/DAILY.DAT")
      check "whole day lines after event $event" "yes" "$( ((size % 177 == 0 && size < 5487)) && echo yes)"
      check "the month's first lines after event $event" "$(head -c "$size" "$month" | digest -)" "$(digest "$work/DAILY.DAT")"
    done
    ;;
  full_disk)
    # A file system of 4,096 bytes: the 24th block of 175 goes in part.
    mkdir "$work/small"
    if ! mount -t tmpfs -o size=4k gridgen-small "$work/small" 2>/dev/null; then
      echo "no tmpfs can be mounted here: skipped"
      exit 77
    fi
    mounted=$work/small
    run_in "$work/small" 12:34:56.78 "$work/out.txt"
    check "exit code" 255 "$?"
    check "progress and report" "$( (progress_lines 24; report "Disk full" 0050) | od -c)" "$(od -c <"$work/out.txt")"
    check "the blocks that fitted" "$(head -c 4096 "$reference/month-12-34-56.78.dat" | sha256sum)" \
      "$(sha256sum <"$work/small/DAILY.DAT")"
    ;;
  console)
    # Wine draws its console on the terminal it runs in. Its screen buffer
    # starts blank, whatever the terminal showed.
    pane_script "$work" ""
    start_pane "$work/script"
    wait_for_file "$work/rc"
    check "exit code" 0 "$(cat "$work/rc")"
    expected=$(printf '\n\n\n   %s' "$(progress_line 31)"; printf '\n%.0s' {1..20})
    check "text window" "$expected" "$(pane_rows | head -n 23)"
    check "cursor" "0,4" "$(tmux -L "$socket" display-message -p '#{cursor_x},#{cursor_y}')"
    ;;
  console_scroll)
    # Five rows: the text window of four scrolls, the bottom row stays.
    pane_script "$work" ""
    start_pane "$work/script" 40 5
    wait_for_file "$work/rc"
    check "exit code" 0 "$(cat "$work/rc")"
    expected=$(for day in 29 30 31; do printf '   %s\n' "$(progress_line "$day")"; done)
    check "text window" "$expected" "$(pane_rows | head -n 4)"
    check "cursor" "0,3" "$(tmux -L "$socket" display-message -p '#{cursor_x},#{cursor_y}')"
    ;;
  console_prompt)
    # The report, an empty line, the prompt; Ctrl-C there is a key.
    pane_script "$work" "mkdir DAILY.DAT"
    start_pane "$work/script"
    if pane_shows "Hit any key to return to system"; then
      expected=$(printf '\n%s\n\nHit any key to return to system' "$(report_line "Path/File access error" 0020)")
      check "report and prompt" "$expected" "$(pane_rows | head -n 4)"
      sleep 0.5  # the prompt's pause, whose keys are thrown away
      check "still waiting" "" "$(cat "$work/rc" 2>/dev/null)"
      tmux -L "$socket" send-keys x
      wait_for_file "$work/rc"
      check "exit code" 255 "$(cat "$work/rc")"
    else
      check "prompt shown" "Hit any key to return to system" "$(pane_rows)"
    fi
    ;;
  console_parent)
    # Started from a parent in its console, as from cmd, every row of the
    # window full of the parent's text and colours: a completed run, one
    # that ends at the key prompt, where the parent sends what a keyboard
    # sends besides keys before it sends a key, and one whose standard output
    # is the console opened for reading only, which refuses the clearing of
    # the window: a device that cannot take the write. The text window is
    # cleared in the colours of new text, the bottom row stays as it was, and
    # the console's modes and cursor shape are put back.
    bottom="$(printf 'X%.0s' {1..80}) |left"
    blank=" |text"
    for run in month prompt refused; do
      dir=$work/$run
      mkdir "$dir"
      refused=""
      case $run in
        month)
          rows=("$blank" "$blank" "$blank" "   $(progress_line 31) |text")
          expected="exit code 0"$'\n'"prompt: none" ;;
        prompt)
          mkdir "$dir/DAILY.DAT"
          rows=("$blank" "$(report_line "Path/File access error" 0020) |text" "$blank" "Hit any key to return to system |text")
          expected="exit code 255"$'\n'"prompt: waits past what is no key" ;;
        refused)
          refused=refused rows=()
          for letter in {A..W}; do rows+=("$(printf "$letter%.0s" {1..80}) |left"); done
          expected="exit code 255"$'\n'"prompt: waits past what is no key" ;;
      esac
      for ((row = ${#rows[@]}; row < 23; row++)); do rows+=("$blank"); done
      expected+=$'\n'"output mode put back: yes"$'\n'"input mode put back: yes"$'\n'"cursor put back: yes"
      expected+=$'\n'"cursor at 0,$([[ $run == refused ]] && echo 0 || echo 4)"$'\n'"$(printf '%s\n' "${rows[@]}" "$bottom")"
      printf 'cd %q || exit 1\nTERM=screen timeout --foreground 60 %q %q %q report.txt %s\necho $? > rc.part; mv rc.part rc; sleep 600\n' \
        "$dir" "$wine_run" "$console_parent" "Z:${exe//\//\\}" "$refused" >"$dir/script"
      start_pane "$dir/script"
      wait_for_file "$dir/rc"
      check "console_parent's exit code, $run" 0 "$(cat "$dir/rc")"
      check "what gridgen.exe left, $run" "$expected" "$(cat "$dir/report.txt" 2>/dev/null)"
      [[ $run == refused ]] && check "report of a console that refuses" "$(report "Device fault" 0010 | od -c)" "$(od -c <"$dir/err.txt")"
      tmux -L "$socket" kill-server 2>/dev/null
    done
    ;;
  imports)
    # Every name reaches the system as UTF-16: no ANSI call that takes or
    # gives a name. The C run time's start-up asks for the window settings
    # through GetStartupInfoA, which names no file.
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" |
      awk '/DLL Name:/ { dll = 1; next } dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print $3 }')
    check "import table read" yes "$(grep -qx CreateFileW <<<"$imports" && echo yes)"
    check "ANSI calls" "" "$(grep -E 'A$|^GetEnvironmentStrings$' <<<"$imports" | grep -vx GetStartupInfoA)"
    # Without its manifest saying so, Windows starts no program in a folder
    # past 260 characters.
    check "manifest for long paths" 1 "$(grep -a -c '<ws2:longPathAware>true</ws2:longPathAware>' "$exe")"
    ;;
  folder_names)
    # Names beyond the ANSI code page, alone and beside the folder whose
    # name their best-fit ANSI form gives (Ōsaka: Osaka), whose DAILY.DAT
    # stays as it was. Cyrillic, Greek and Japanese letters come out of that
    # form as "?", which no folder name holds; nor do names beyond 16 bits
    # (𝄞, 𐐷, 😀), which UTF-16 writes as pairs of surrogates.
    month=$(digest "$reference/month-12-34-56.78.dat")
    n=0
    for name in Ōsaka:Osaka Čas:Cas Часы: Ελλάδα: 日本語: 'Łódź Straße:Lódz Straße' 𝄞𐐷😀:; do
      folder=${name%%:*} look_alike=${name#*:}
      for beside in alone with; do
        [[ $beside == with && -z $look_alike ]] && continue
        n=$((n + 1))
        dir=$work/$beside-$n
        mkdir -p "$dir/$folder"
        if [[ $beside == with ]]; then
          mkdir "$dir/$look_alike"
          printf 'not this one' >"$dir/$look_alike/DAILY.DAT"
        fi
        run_in "$dir/$folder" 12:34:56.78 "$dir/out.txt"
        check "exit code in $folder ($beside)" 0 "$?"
        check "month in $folder ($beside)" "$month" "$(digest "$dir/$folder/DAILY.DAT")"
        [[ $beside == with ]] && check "$look_alike untouched" "not this one" "$(head -c 40 "$dir/$look_alike/DAILY.DAT")"
      done
    done
    ;;
  long_folder)
    # The longest folder a process can start in under Wine (Z: and the Unix
    # path, 258 characters): DAILY.DAT's full name passes 260.
    dir=$work/$(printf 'folder-%.0s' {1..20})
    dir=$dir/$(printf 'x%.0s' $(seq $((256 - ${#dir} - 1))))
    mkdir -p "$dir"
    check "folder of 258 characters" 258 "$(( ${#dir} + 2 ))"
    run_in "$dir" 12:34:56.78 "$work/out.txt"
    check "exit code" 0 "$?"
    check "month" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$dir/DAILY.DAT")"
    ;;
  onto_daily_dat | no87_onto_daily_dat)
    # Standard output or error is DAILY.DAT itself, through cmd: the open is
    # refused as for a file in use, and nothing of the run lands in the
    # file, not even the NO87 line written before the open; the report takes
    # the other stream.
    cp "$exe" "$work/gridgen.exe"
    cp "$reference/month-12-34-56.78.dat" "$work/month.dat"
    nothing=$(od -c </dev/null)
    setting="" echoed=""
    [[ $case_name == no87_* ]] && setting="set NO87=hello& " echoed=$'hello\r\n'
    for redirection in '>> DAILY.DAT' '> DAILY.DAT' '2>> DAILY.DAT' '>> DAILY.DAT 2>&1'; do
      cp "$work/month.dat" "$work/DAILY.DAT"
      (cd "$work" && timeout 60 "$wine_run" cmd /c "${setting}gridgen.exe $redirection" </dev/null >out.txt 2>err.txt)
      check "exit code with $redirection" 255 "$?"
      case $redirection in
        '> DAILY.DAT') check "DAILY.DAT with $redirection" 0 "$(stat -c %s "$work/DAILY.DAT")" ;;
        *) check "DAILY.DAT with $redirection" "$(digest "$work/month.dat")" "$(digest "$work/DAILY.DAT")" ;;
      esac
      case $redirection in
        '2>> DAILY.DAT') expected_out=$( (printf '%s' "$echoed"; report "Permission denied" 0020) | od -c) expected_err=$nothing ;;
        '>> DAILY.DAT 2>&1') expected_out=$nothing expected_err=$nothing ;;
        *) expected_out=$nothing expected_err=$(report "Permission denied" 0020 | od -c) ;;
      esac
      check "standard output with $redirection" "$expected_out" "$(od -c <"$work/out.txt")"
      check "standard error with $redirection" "$expected_err" "$(od -c <"$work/err.txt")"
    done
    ;;
  racing_create)
    # Runs started together where there is no DAILY.DAT: each completes, or
    # finds the file in use at the open or at the create and says
    # "Permission denied". Either way the file holds one whole month. (The
    # real clock: faketime's own start-up can fail when many start at once.)
    losers=0
    for ((round = 1; round <= ${ROUNDS:-60}; round++)); do
      rm -f "$work/DAILY.DAT"
      for run in 1 2 3 4 5 6; do
        (cd "$work" && timeout 60 "$wine_run" "$exe" </dev/null >"$work/out$run.txt" 2>"$work/err$run.txt"
         echo $? >"$work/rc$run") &
      done
      wait
      completed=0
      for run in 1 2 3 4 5 6; do
        code=$(cat "$work/rc$run")
        if [[ $code == 255 ]]; then
          losers=$((losers + 1))
          check "round $round, run $run's report" "$(report "Permission denied" 0020 | od -c)" "$(od -c <"$work/out$run.txt")"
        elif [[ $code == 1 && ! -s $work/out$run.txt && ! -s $work/err$run.txt ]]; then
          # Exit code 1 is none of gridgen's, and the start wrote nothing, not
          # even a progress line: Wine's own start failed (twice in some
          # 40,000 starts on a busy machine). That run is absorbed, and counted.
          echo "round $round, run $run: Wine ended the start with exit code 1, silent: absorbed"
          echo "Wine.racing_create: a start ended by Wine with exit code 1" >>"$(dirname "$exe")/emulator-aborts.log"
        else
          # Neither of gridgen's codes: what Wine said shows whose it was.
          [[ $code == 0 ]] || sed "s/^/round $round, run $run: /" "$work/err$run.txt"
          check "round $round, run $run's exit code" 0 "$code"
          completed=$((completed + 1))
        fi
      done
      check "round $round: a run completes" yes "$( ((completed > 0)) && echo yes)"
      check "round $round: one whole month" "31 lines of 175 letters, 5487 bytes" \
        "$(LC_ALL=C grep -c -x '[A-Z]\{175\}'$'\r' "$work/DAILY.DAT") lines of 175 letters, $(stat -c %s "$work/DAILY.DAT") bytes"
    done
    echo "$losers runs of $((6 * (round - 1))) found the file in use"
    ;;
  network_folder | other_drive)
    # gridgen.exe started in a folder by a name that Windows gives a process:
    # a network share, where no drive letter leads (\\server\share\..., and
    # the \\?\UNC\... form), or a drive other than Z:. The share and the
    # drive are Wine's own mappings in the prefix that wine-run uses (its
    # dosdevices folder), made for this run alone; start_in_folder makes the
    # folder current and starts gridgen.exe, which inherits it, as PowerShell
    # or Explorer would.
    devices=${WINEPREFIX:-$(cd "$(dirname "$wine_run")/.." && pwd)/build/wine}/dosdevices
    mkdir -p "$work/target/sub"
    if [[ $case_name == network_folder ]]; then
      share=gridgen-$$
      mkdir -p "$devices/unc/localhost" && ln -s "$work/target" "$devices/unc/localhost/$share" || exit 77
      mapping=$devices/unc/localhost/$share
      # The longest folder a process starts in (254 characters here):
      # DAILY.DAT's full name passes 260, and goes through \\?\UNC\.
      long_name=$(printf 'x%.0s' $(seq $((254 - 13 - ${#share}))))
      mkdir "$work/target/$long_name"
      folders=("\\\\localhost\\$share\\sub" "\\\\?\\UNC\\localhost\\$share\\sub"
               "\\\\localhost\\$share\\$long_name")
      check "folder of 254 characters" 254 "${#folders[2]}"
      places=(sub sub "$long_name")
    else
      letter=""
      for candidate in y x w v u t s r q p; do
        [[ -e $devices/$candidate: ]] || { letter=$candidate; break; }
      done
      [[ -n $letter ]] && ln -s "$work/target" "$devices/$letter:" || exit 77
      mapping=$devices/$letter:
      folders=("${letter^^}:\\sub")
      places=(sub)
    fi
    set_frozen_clock 12:34:56.78
    for i in "${!folders[@]}"; do
      folder=${folders[i]} place=$work/target/${places[i]}
      rm -f "$place/DAILY.DAT"
      (cd "$work" && timeout 60 env "${frozen_clock[@]}" "LD_PRELOAD=$faketime_library" "$wine_run" \
         "$start_in_folder" "$folder" "Z:${exe//\//\\}" </dev/null >"$work/out.txt" 2>/dev/null)
      check "exit code in $folder" 0 "$?"
      check "month in $folder" "$(digest "$reference/month-12-34-56.78.dat")" "$(digest "$place/DAILY.DAT")"
      check "redirected output in $folder" "$(progress_lines | od -c)" "$(od -c <"$work/out.txt")"
    done
    ;;
  *)
    echo "no such case: $case_name"
    exit 2
    ;;
esac
exit $((failures > 0))
