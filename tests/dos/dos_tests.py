#!/usr/bin/env python3
"""GRIDGEN.COM under DOSBox or DOSBox-X, headless: its month at set clock
readings, its screen, its redirected output, its failures on a read-only
drive and on disk and device failures, and what it puts back. Under
DOSBox-X also what DOSBox cannot show: FAT floppy images (full, holding a
longer old month, write-protected) and a pipe.

Each test class runs its batch, a list of steps (a run of the program
with the tools around it), and then reads what the steps left: DAILY.DAT,
files the batch wrote, and the dumps of our DOS tools (CLOCK.COM,
CRIT24.COM, SCREEN.COM, READER.COM, STATE.COM, ROOM.COM). DOSBox runs the steps in one
session; DOSBox-X runs each in a session of its own, so that its known abort
costs one step run again.

  dos_tests.py BUILD_DIR dosbox|dosbox-x [unittest arguments, e.g. a class name]

DOSBox-X is the npm package "emulators" that the build installed in
BUILD_DIR/npm, run under Node by dosbox_x.js.
"""
import email.utils
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "support"))
from harness import progress_line, progress_lines, report, report_line  # noqa: E402
REFERENCE_TABLE = os.path.join(SOURCE_DIR, "tests", "reference", "months.tsv")
REFERENCE_PROGRAM = os.path.join(SOURCE_DIR, "tools", "reference_month.py")
BUILD_DIR = None  # set from the command line
EMULATOR = None  # "dosbox" or "dosbox-x", from the command line
PROGRAMS = ["GRIDGEN.COM", "CLOCK.COM", "CRIT24.COM", "SCREEN.COM", "READER.COM", "STATE.COM",
            "ROOM.COM", "BASELINE.COM"]
SESSION_TIMEOUT = 180
DOSBOX_X_RUNNER = os.path.join(SOURCE_DIR, "tests", "dos", "dosbox_x.js")
# DOSBox-X in WebAssembly now and then aborts while it closes the files of a
# program that ends after writing to a standard output redirected to a
# file: a plain program of 31 INT 21h writes meets both of these traps as
# often as gridgen does (and far more often with the output on a FAT
# image), and a step whose program starts gridgen (CLOCK.COM, CRIT24.COM),
# with two programs ending, meets them in a step of three or four. Only
# these are taken as the emulator's, and the step is run again from the
# files it started with, ten times at most.
DOSBOX_X_ABORTS = ("emulator failed: RuntimeError: null function or function signature mismatch",
                   "emulator failed: RuntimeError: unreachable\n")
EMULATOR_ABORT_RETRIES = 10

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
"""

def exit_code_lines(name):
    """Batch lines that write the last program's exit code (0, 255 or
    "other") to NAME. A redirection on an IF line would empty the file even
    when the condition is false, so the chain sets a variable first."""
    return [
        "set CODE=other",
        "if not errorlevel 1 set CODE=0",
        "if errorlevel 255 set CODE=255",
        f"echo %CODE%> {name}",
    ]


class Session:
    """A folder mounted as C: (and optionally one as a CD-ROM drive D:),
    our programs in it, and a batch run to its end: a list of steps, each a
    list of lines (or one list of lines, a single step). A step starts on
    drive C:, and sets what it needs (NO87, the DOS version): under
    DOSBox-X nothing but files goes from one step to the next."""

    def __init__(self, batch, read_only_files=None, files=None):
        steps = [batch] if batch and isinstance(batch[0], str) else batch
        self.root = tempfile.mkdtemp(prefix="gridgen-dos-")
        self.c = os.path.join(self.root, "c")
        os.mkdir(self.c)
        for program in PROGRAMS:
            shutil.copy(os.path.join(BUILD_DIR, program), self.c)
        for name, content in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.c, name)), exist_ok=True)
            with open(os.path.join(self.c, name), "wb") as f:
                f.write(content)
        self.d = None
        if read_only_files is not None:
            # DOSBox-X mounts a folder of its own drive C: as D:.
            self.d = os.path.join(self.root, "d") if EMULATOR == "dosbox" else os.path.join(self.c, "CDROM")
            os.mkdir(self.d)
            for name, content in read_only_files.items():
                os.makedirs(os.path.dirname(os.path.join(self.d, name)), exist_ok=True)
                with open(os.path.join(self.d, name), "wb") as f:
                    f.write(content)
        self.config = os.path.join(self.root, "dosbox.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG)
        self.log = ""
        if EMULATOR == "dosbox":
            self.run_step([line for step in steps for line in step + ["c:"]])
        else:
            for step in steps:
                self.run_step(step)

    def run_step(self, lines):
        preamble = ["@echo off"]
        if self.d is not None and EMULATOR == "dosbox-x":
            preamble.append("mount d CDROM -t cdrom > NUL")
        with open(os.path.join(self.c, "TEST.BAT"), "wb") as f:
            f.write(("\r\n".join(preamble + lines) + "\r\n").encode("ascii"))
        if EMULATOR == "dosbox":
            command = ["dosbox", "-conf", self.config, "-c", f"mount c {self.c}"]
            if self.d is not None:
                command += ["-c", f"mount d {self.d} -t cdrom"]
            command += ["-c", "c:", "-c", "call TEST.BAT", "-c", "exit"]
        else:
            command = ["node", DOSBOX_X_RUNNER, os.path.join(BUILD_DIR, "npm", "node_modules", "emulators"),
                       self.c, self.config]
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.root)
        saved = os.path.join(self.root, "saved")
        if EMULATOR == "dosbox-x":
            shutil.rmtree(saved, ignore_errors=True)
            shutil.copytree(self.c, saved)
        for attempt in range(EMULATOR_ABORT_RETRIES + 1):
            result = subprocess.run(command, env=env, cwd=self.root, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    timeout=SESSION_TIMEOUT)
            log = result.stdout.decode("latin-1")
            abort = next((a for a in DOSBOX_X_ABORTS if a in log), None) if result.returncode == 3 else None
            aborted = EMULATOR == "dosbox-x" and abort is not None
            if not aborted or attempt == EMULATOR_ABORT_RETRIES:
                break
            note_abort(lines, abort.split(": ", 1)[1].strip(), log)
            shutil.rmtree(self.c)
            shutil.copytree(saved, self.c)
        self.log += log
        if result.returncode != 0:
            raise RuntimeError(f"{EMULATOR} ended with {result.returncode}:\n{log}")

    def path(self, name):
        # DOSBox writes the names in upper case.
        return os.path.join(self.c, name.upper())

    def exists(self, name):
        return os.path.exists(self.path(name))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def text(self, name):
        return self.read(name).decode("latin-1")

    def exit_code(self, name):
        return self.text(name).strip()

    def screen(self, name):
        return Screen(self.text(name))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def note_abort(lines, abort, log):
    """Shows an absorbed abort and counts it, one line in the build
    folder's emulator-aborts.log, which run-tests reads."""
    step = " / ".join(line for line in lines if "GRIDGEN" in line or "BASELINE" in line) or lines[0]
    print(f"DOSBox-X aborted ({abort}), running the step again: {step}\n{log}", file=sys.stderr)
    with open(os.path.join(BUILD_DIR, "emulator-aborts.log"), "a") as f:
        f.write(f"dosbox-x {abort}: {step}\n")


class Screen:
    """A dump by SCREEN.COM."""

    def __init__(self, dump):
        self.fields = {}
        self.rows = []
        for line in dump.split("\r\n"):
            if line.startswith("row "):
                self.rows.append(line[line.index("|") + 1:-1])
            elif line:
                key, _, value = line.partition(" ")
                if key == "vector":
                    number, _, address = value.partition(" ")
                    self.fields[f"vector {number}"] = address
                else:
                    self.fields[key] = value

    def cursor(self):
        row, column = self.fields["cursor"].split()
        return int(row), int(column)


def reference_months():
    table = {}
    with open(REFERENCE_TABLE) as f:
        for line in f:
            reading, digest = line.split()
            table[reading] = digest
    return table


def reference_month(reading, table):
    """The independent month's digest for a reading: the checked-in table,
    or the reference program for a reading the table lacks."""
    if reading in table:
        return table[reading]
    result = subprocess.run([sys.executable, REFERENCE_PROGRAM, reading], check=True,
                            stdout=subprocess.PIPE, text=True)
    return result.stdout.split()[0]


DAY_HUNDREDTHS = 24 * 60 * 60 * 100


def hundredths(reading):
    hours, minutes, seconds = reading.split(":")
    return ((int(hours) * 60 + int(minutes)) * 60) * 100 + round(float(seconds) * 100)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class MonthTest(unittest.TestCase):
    """The month at clock readings that DOS reports exactly, with the
    coprocessor and with NO87= (the seed's product in software)."""

    # Readings on both sides of 32,768 s and 65,536 s, where a float's
    # spacing changes, and the ends of the day. DOSBox-X derives the time
    # from the BIOS tick count, as DOS does, so only the hundredths that a
    # tick (about 5.5 of them) starts on can be read there: the nearest.
    READINGS = {
        "dosbox": ["00:00:00.00", "09:06:08.00", "11:59:59.99", "18:12:16.00",
                   "21:09:36.55", "23:59:59.99"],
        "dosbox-x": ["00:00:00.00", "09:06:08.00", "11:59:59.98", "18:12:16.00",
                     "21:09:36.53", "23:59:59.96"],
    }

    @classmethod
    def setUpClass(cls):
        batch = []
        cls.runs = []
        for no87 in (False, True):
            for reading in cls.READINGS[EMULATOR]:
                n = len(cls.runs)
                cls.runs.append((reading, no87, n))
                step = ["set NO87=" if no87 else "set NO87"]
                step += [f"CLOCK.COM {reading} C:\\GRIDGEN.COM > OUT{n}.TXT"]
                step += exit_code_lines(f"CODE{n}.TXT")
                step += [f"copy DAILY.DAT MONTH{n}.DAT > NUL", f"copy CLOCK.TXT CLOCK{n}.TXT > NUL",
                         "del DAILY.DAT", "del CLOCK.TXT"]
                batch.append(step)
        cls.session = Session(batch)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_each_month_is_the_reference_month_of_the_reading_dos_reported(self):
        table = reference_months()
        for reading, no87, n in self.runs:
            with self.subTest(reading=reading, no87=no87):
                self.assertEqual(self.session.exit_code(f"CODE{n}.TXT"), "0", self.session.text(f"OUT{n}.TXT"))
                reported = self.session.text(f"CLOCK{n}.TXT").strip()
                # The tool set the clock at a tick's start, so the reading is
                # the wanted one unless a tick or two passed before gridgen
                # asked; the month is checked for the reading DOS reported.
                late = (hundredths(reported) - hundredths(reading)) % DAY_HUNDREDTHS
                self.assertLessEqual(late, 12, f"{reported} for {reading}")
                month = self.session.read(f"MONTH{n}.DAT")
                self.assertEqual(len(month), 5487)
                self.assertEqual(sha256(month), reference_month(reported, table))

    def test_an_empty_no87_value_prints_nothing(self):
        for reading, no87, n in self.runs:
            with self.subTest(reading=reading, no87=no87):
                self.assertEqual(self.session.text(f"OUT{n}.TXT"), progress_lines())


class ScreenTest(unittest.TestCase):
    """At the console: the window cleared, the progress row, the bottom row
    kept, the cursor, and what start-up changed put back."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(["SCREEN.COM /P 0007", "SCREEN.COM BEFORE.TXT", "GRIDGEN.COM"]
                              + exit_code_lines("CODE.TXT") + ["SCREEN.COM AFTER.TXT"])
        cls.before = cls.session.screen("BEFORE.TXT")
        cls.after = cls.session.screen("AFTER.TXT")

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_completed_run(self):
        self.assertEqual(self.session.exit_code("CODE.TXT"), "0")
        self.assertEqual(len(self.session.read("DAILY.DAT")), 5487)

    def test_window_cleared_progress_row_and_bottom_row_kept(self):
        rows = self.after.rows
        self.assertEqual(len(rows), 25)
        self.assertEqual(self.before.rows[24], rows[24])
        self.assertTrue(rows[24].startswith("BOTTOM ROW MARK"))
        for number, row in enumerate(rows[:24], start=1):
            expected = "   " + progress_line(31) if number == 4 else ""
            self.assertEqual(row, expected.ljust(80), f"row {number}")

    def test_cursor_below_the_progress_line(self):
        self.assertEqual(self.after.cursor(), (5, 1))

    def test_what_start_up_changed_is_put_back(self):
        self.assertEqual(self.before.fields["break"], "on")
        self.assertEqual(self.before.fields["shape"], "0007")
        for field in ("break", "shape", "mode", "vector 00", "vector 04", "vector 23", "vector 24"):
            self.assertEqual(self.after.fields[field], self.before.fields[field], field)


class RedirectedOutputTest(unittest.TestCase):
    """Standard output to a file: the NO87= echo and the 31 progress lines,
    and the screen left alone."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(["SCREEN.COM /P 0607", "set NO87=  hello 87", "GRIDGEN.COM > OUT.TXT"]
                              + exit_code_lines("CODE.TXT") + ["set NO87=", "SCREEN.COM AFTER.TXT"])

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_echo_then_progress_lines(self):
        self.assertEqual(self.session.exit_code("CODE.TXT"), "0")
        expected = "hello 87\r\n" + progress_lines()
        self.assertEqual(self.session.text("OUT.TXT"), expected)
        self.assertEqual(len(self.session.read("DAILY.DAT")), 5487)

    def test_screen_untouched(self):
        rows = self.session.screen("AFTER.TXT").rows
        self.assertTrue(all(set(row) == {"#"} for row in rows[:24]), rows[:24])


class LeftBehindTest(unittest.TestCase):
    """What a run could leave behind for the programs after it, dumped by
    STATE.COM: every interrupt vector, the memory blocks, the shell's
    program segment prefix (saved vectors, handle table) and the BIOS's
    keyboard fields are as the plain C program (BASELINE.COM) left them,
    after a redirected run and after one at the console."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session(["BASELINE.COM > B.OUT", "STATE.COM BEFORE.TXT", "GRIDGEN.COM > G.OUT",
                               "STATE.COM AFTER.TXT", "GRIDGEN.COM", "STATE.COM CONSOLE.TXT"])

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_nothing_left_behind(self):
        before = self.session.text("BEFORE.TXT")
        self.assertIn("vector FF ", before)
        self.assertIn("type Z", before)
        self.assertEqual(self.session.text("AFTER.TXT"), before)
        # The run at the console moved the cursor, as it must.
        def without_video(dump):
            return [line for line in dump.split("\r\n") if not line.startswith("video ")]
        self.assertEqual(without_video(self.session.text("CONSOLE.TXT")), without_video(before))


class ReadOnlyDriveTest(unittest.TestCase):
    """The current directory on a CD-ROM drive, which refuses writes."""

    OLD = b"an old month\r\n"

    @classmethod
    def setUpClass(cls):
        cls.session = Session([
            ["d:", "C:\\GRIDGEN.COM > C:\\NEW.TXT"] + exit_code_lines("C:\\NEWCODE.TXT"),
            ["d:", "cd \\SUB", "C:\\GRIDGEN.COM > C:\\OLD.TXT"] + exit_code_lines("C:\\OLDCODE.TXT"),
            ["d:", "cd \\SUB", "C:\\GRIDGEN.COM < NUL"] + exit_code_lines("C:\\CONCODE.TXT") +
            ["c:", "SCREEN.COM SHOWN.TXT"]],
            read_only_files={"SUB/DAILY.DAT": cls.OLD})

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    REPORT = report("Path/File access error", "0020")

    # The CD-ROM drive refuses the new file: DOSBox with DOS error 2 (file
    # not found), DOSBox-X with error 5 (access denied), as MSCDEX does.
    CREATE_REPORTS = {"dosbox": "File not found", "dosbox-x": "Path/File access error"}

    def test_creating_daily_dat_fails_with_report(self):
        self.assertEqual(self.session.exit_code("NEWCODE.TXT"), "255")
        self.assertEqual(self.session.text("NEW.TXT"),
                         report(self.CREATE_REPORTS[EMULATOR], "0020"))
        self.assertFalse(os.path.exists(os.path.join(self.session.d, "DAILY.DAT")))

    def test_opening_existing_daily_dat_fails_and_keeps_it(self):
        self.assertEqual(self.session.exit_code("OLDCODE.TXT"), "255")
        self.assertEqual(self.session.text("OLD.TXT"), self.REPORT)
        with open(os.path.join(self.session.d, "SUB", "DAILY.DAT"), "rb") as f:
            self.assertEqual(f.read(), self.OLD)

    def test_report_on_the_screen_without_prompt_when_input_is_redirected(self):
        self.assertEqual(self.session.exit_code("CONCODE.TXT"), "255")
        rows = self.session.screen("SHOWN.TXT").rows
        shown = self.REPORT.strip()
        self.assertTrue(any(row.rstrip() == shown for row in rows), rows)
        self.assertFalse(any("Hit any key" in row for row in rows), rows)


class DosVersionTest(unittest.TestCase):
    """Older DOS versions, as DOSBox's VER SET reports them."""

    OLD = b"an old month\r\n"
    CASES = [
        # version, exit code, standard output
        ("2 10", "255", report("Feature unavailable", "0020")),
        ("2 9", "255", "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"),
        ("1 0", "0", ""),
    ]

    @classmethod
    def setUpClass(cls):
        batch = []
        for n, (version, _, _) in enumerate(cls.CASES):
            batch.append([f"ver set {version}", f"GRIDGEN.COM > OUT{n}.TXT"] + exit_code_lines(f"CODE{n}.TXT"))
        cls.session = Session(batch, files={"DAILY.DAT": cls.OLD})

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_each_version(self):
        for n, (version, code, output) in enumerate(self.CASES):
            with self.subTest(version=version):
                self.assertEqual(self.session.exit_code(f"CODE{n}.TXT"), code)
                self.assertEqual(self.session.text(f"OUT{n}.TXT"), output)

    def test_existing_month_unchanged(self):
        self.assertEqual(self.session.read("DAILY.DAT"), self.OLD)


def memory_need():
    """Bytes from the start of the program's segment (its program segment
    prefix) to the end of the last section in memory, the stack, as the
    linked ELF file's section table gives them, rounded up to a paragraph."""
    result = subprocess.run(["size", "-A", "-d", os.path.join(BUILD_DIR, "gridgen_dos.elf")], check=True,
                            stdout=subprocess.PIPE, text=True)
    end = 0
    for line in result.stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0].startswith(".") and fields[1].isdigit():
            end = max(end, int(fields[1]) + int(fields[2]))
    return (end + 15) // 16 * 16


def documented_need_kb():
    """The free memory the DOS guide and docs/backends.md give, in KB;
    the two must agree."""
    with open(os.path.join(SOURCE_DIR, "packaging", "dos", "README.TXT"), encoding="ascii") as f:
        guide = re.search(r"About (\d+) KB of free memory", f.read())
    with open(os.path.join(SOURCE_DIR, "docs", "backends.md"), encoding="utf-8") as f:
        backends = re.search(r"program\s+segment prefix, take about (\d+) KB", f.read())
    if guide is None or backends is None:
        raise AssertionError("no memory figure in packaging/dos/README.TXT or docs/backends.md")
    if guide.group(1) != backends.group(1):
        raise AssertionError(f"the guide says {guide.group(1)} KB, docs/backends.md {backends.group(1)} KB")
    return int(guide.group(1))


class MemoryNeedTest(unittest.TestCase):
    """GRIDGEN.COM in a memory block of a chosen size (ROOM.COM holds the
    rest of memory): the exact need and the documented figure in KB are
    enough for the month; a paragraph less than the need, and a KB less
    than the figure, give the report before the run and leave DAILY.DAT as
    it was. The program also writes nothing past its block."""

    OLD = b"an old month\r\n"

    @classmethod
    def setUpClass(cls):
        need = memory_need() // 16
        kb = documented_need_kb()
        cls.CASES = [
            # what, paragraphs, enough
            ("the need", need, True),
            ("a paragraph less", need - 1, False),
            (f"the documented {kb} KB", kb * 64, True),
            (f"{kb - 1} KB", (kb - 1) * 64, False),
        ]
        batch = []
        for n, (_, paragraphs, _) in enumerate(cls.CASES):
            batch.append(["copy OLD.DAT DAILY.DAT > NUL", f"ROOM.COM {paragraphs:X} C:\\GRIDGEN.COM > OUT{n}.TXT"]
                         + exit_code_lines(f"CODE{n}.TXT")
                         + [f"copy DAILY.DAT MONTH{n}.DAT > NUL", f"copy CLOCK.TXT CLOCK{n}.TXT > NUL"])
        cls.session = Session(batch, files={"OLD.DAT": cls.OLD})

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_enough_gives_the_month_and_less_the_report(self):
        table = reference_months()
        for n, (what, paragraphs, enough) in enumerate(self.CASES):
            with self.subTest(what, paragraphs=paragraphs):
                output = self.session.text(f"OUT{n}.TXT")
                month = self.session.read(f"MONTH{n}.DAT")
                if enough:
                    self.assertEqual(self.session.exit_code(f"CODE{n}.TXT"), "0", output)
                    self.assertEqual(output, progress_lines())
                    self.assertEqual(len(month), 5487)
                    reported = self.session.text(f"CLOCK{n}.TXT").strip()
                    self.assertEqual(sha256(month), reference_month(reported, table))
                else:
                    self.assertEqual(self.session.exit_code(f"CODE{n}.TXT"), "255", output)
                    self.assertEqual(output, "Out of stack space")
                    self.assertEqual(month, self.OLD)


class CriticalErrorTest(unittest.TestCase):
    """Disk and device failures met inside a DOS request: CRIT24.COM calls
    gridgen's INT 24h handler as DOS would, or makes the call answer with
    the failure's error code (13h and on) as DOS does for a driver that
    raises no INT 24h, and gridgen reports them."""

    CASES = [
        # name, CRIT24 arguments, report, DAILY.DAT afterwards (None: none)
        ("open", "3D - 2 D", report_line("Disk not ready", "0020"), None),
        ("write", "40 5 0 D", report_line("Permission denied", "0050"), 0),
        ("progress", "40 1 2 C", report_line("Device timeout", "0040"), 0),
        # A write-protected disk at the create, by INT 24h and by error 13h.
        ("create", "3C - 0 D", report_line("Permission denied", "0020"), None),
        ("create13", "3C - 13 R", report_line("Permission denied", "0020"), None),
        ("open15", "3D - 15 R", report_line("Disk not ready", "0020"), None),
        ("write1A", "40 5 1A R", report_line("Disk-media error", "0050"), 0),
        # The close at the end, every byte of the month handed over before it.
        ("close1D", "3E 5 1D R", report_line("Device fault", "0060"), 5487),
        ("open1F", "3D - 1F R", report_line("Device I/O error", "0020"), None),
    ]

    @classmethod
    def setUpClass(cls):
        batch = []
        for name, arguments, _, _ in cls.CASES:
            batch.append([f"CRIT24.COM {arguments} C:\\GRIDGEN.COM > {name}.OUT"]
                         + exit_code_lines(f"{name}.COD")
                         + [f"copy CRIT24.TXT {name}.CRT > NUL",
                            f"if exist DAILY.DAT copy DAILY.DAT {name}.DAT > NUL",
                            "if exist DAILY.DAT del DAILY.DAT"])
        cls.session = Session(batch)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_each_failure_is_reported_and_ends_with_255(self):
        for name, _, expected, size in self.CASES:
            with self.subTest(name):
                self.assertEqual(self.session.exit_code(f"{name}.COD"), "255")
                tool = self.session.text(f"{name}.CRT")
                self.assertIn("raised 1\r\n", tool)
                # The handler never went back into DOS.
                self.assertIn("handler returned no\r\n", tool)
                output = self.session.text(f"{name}.OUT")
                self.assertEqual(output[-len(expected) - 4:], "\r\n" + expected + "\r\n")
                if size is None:
                    self.assertFalse(self.session.exists(f"{name}.DAT"))
                else:
                    self.assertEqual(len(self.session.read(f"{name}.DAT")), size)

    def test_write_protect_resets_disks_and_ignores_failures_there(self):
        for name in ("write", "create13"):
            with self.subTest(name):
                tool = self.session.text(f"{name}.CRT")
                self.assertNotIn("resets 000", tool)
                self.assertIn("reset answer 00\r\n", tool)


class DeepFolderTest(unittest.TestCase):
    """A current directory deeper than DOS's 64 bytes, which DOSBox lets
    cd reach: its answer has no NUL within them, and gridgen writes nowhere,
    least of all into the folder that the first 64 bytes name. A folder of
    62 characters, within DOS's limit, still works."""

    NAMES = [f"D{i}234567" for i in range(1, 9)]
    DEEPEST = "\\".join(NAMES[:7])  # 62 characters
    TOO_DEEP = "\\".join(NAMES)  # 71
    PREFIX = TOO_DEEP[:64]  # ...\\D7234567\\D: the folder a cut answer would name

    @classmethod
    def setUpClass(cls):
        files = {folder.replace("\\", "/") + "/KEEP": b"" for folder in (cls.TOO_DEEP, cls.PREFIX)}
        cls.session = Session([
            ["cd \\" + cls.TOO_DEEP, "C:\\GRIDGEN.COM > C:\\DEEP.TXT"] + exit_code_lines("C:\\DEEP.COD"),
            ["cd \\" + cls.DEEPEST, "C:\\GRIDGEN.COM > C:\\OK.TXT"] + exit_code_lines("C:\\OK.COD") + ["cd \\"]],
            files=files)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_too_deep_is_a_current_directory_that_cannot_be_read(self):
        self.assertEqual(self.session.exit_code("DEEP.COD"), "255")
        self.assertEqual(self.session.text("DEEP.TXT"),
                         report("Device unavailable", "0020"))
        written = [os.path.join(root, name) for root, _, names in os.walk(self.session.c)
                   for name in names if name == "DAILY.DAT"]
        self.assertEqual(written, [os.path.join(self.session.c, self.DEEPEST.replace("\\", "/"), "DAILY.DAT")])

    def test_deepest_folder_of_dos_works(self):
        self.assertEqual(self.session.exit_code("OK.COD"), "0")
        self.assertEqual(self.session.text("OK.TXT"), progress_lines())
        with open(os.path.join(self.session.c, self.DEEPEST.replace("\\", "/"), "DAILY.DAT"), "rb") as f:
            self.assertEqual(len(f.read()), 5487)



class HelpTest(unittest.TestCase):
    """GRIDGEN /? alone shows its usage and leaves the month there alone;
    with anything beside it, or any other switch, the month is written."""

    OLD = b"an old month\r\n"

    @classmethod
    def setUpClass(cls):
        batch = [["GRIDGEN.COM /? > HELP.TXT"] + exit_code_lines("HELP.COD") + ["copy DAILY.DAT KEPT.DAT > NUL"],
                 ["GRIDGEN.COM /? x > X.TXT"] + exit_code_lines("X.COD")]
        cls.session = Session(batch, files={"DAILY.DAT": cls.OLD})

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_usage_alone_keeps_the_month(self):
        self.assertEqual(self.session.exit_code("HELP.COD"), "0")
        text = self.session.read("HELP.TXT")
        self.assertTrue(text.startswith(b"GRIDGEN 1.0.0:"), text)
        self.assertIn(b"DAILY.DAT in the current directory", text)
        self.assertIn(b"README.TXT", text)
        self.assertTrue(text.endswith(b"\r\n"))
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"))
        self.assertEqual(self.session.read("KEPT.DAT"), self.OLD)

    def test_anything_beside_it_is_ignored(self):
        self.assertEqual(self.session.exit_code("X.COD"), "0")
        self.assertEqual(self.session.text("X.TXT"), progress_lines())
        self.assertEqual(len(self.session.read("DAILY.DAT")), 5487)


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(gridgen VERSION ([0-9.]+)", f.read()).group(1)


def release_date():
    """The date of the latest entry of the change log, as YYYY-MM-DD."""
    with open(os.path.join(SOURCE_DIR, "packaging", "changelog")) as f:
        stamp = next(line for line in f if line.startswith(" -- ")).split("  ")[-1]
    return email.utils.parsedate_to_datetime(stamp.strip()).strftime("%Y-%m-%d")


class ReleaseZipTest(unittest.TestCase):
    """The ZIP a DOS user gets, made by cpack and unpacked with a plain
    unzip, named in lower case as FreeDOS's repositories name packages:
    FreeDOS's package layout, names in 8.3 upper case inside, plain ASCII
    texts with CR LF, a package description FreeDOS's tools read, and the
    unpacked BIN\\GRIDGEN.COM run from C:\\."""

    NAMES = ["APPINFO/", "APPINFO/GRIDGEN.LSM", "BIN/", "BIN/GRIDGEN.COM", "DOC/", "DOC/GRIDGEN/",
             "DOC/GRIDGEN/LICENSE.TXT", "DOC/GRIDGEN/README.TXT"]
    TEXTS = ["APPINFO/GRIDGEN.LSM", "DOC/GRIDGEN/LICENSE.TXT", "DOC/GRIDGEN/README.TXT"]

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="gridgen-dos-zip-")
        subprocess.run(["cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", cls.scratch],
                       check=True, stdout=subprocess.DEVNULL)
        cls.zip = os.path.join(cls.scratch, "gridgen.zip")
        unpacked = os.path.join(cls.scratch, "unpacked")
        subprocess.run(["unzip", "-q", cls.zip, "-d", unpacked], check=True)
        cls.files = {}
        for parent, _, names in os.walk(unpacked):
            for name in names:
                path = os.path.join(parent, name)
                with open(path, "rb") as f:
                    cls.files[os.path.relpath(path, unpacked).replace(os.sep, "/")] = f.read()
        batch = [["BIN\\GRIDGEN.COM /? > HELP.TXT"] + exit_code_lines("HELP.COD"),
                 ["BIN\\GRIDGEN.COM > OUT.TXT"] + exit_code_lines("OUT.COD")]
        cls.session = Session(batch, files=cls.files)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_freedos_layout_in_8_3_upper_case(self):
        with zipfile.ZipFile(self.zip) as archive:
            names = archive.namelist()
        self.assertEqual(names, self.NAMES)
        for name in names:
            for part in name.rstrip("/").split("/"):
                self.assertRegex(part, r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$", name)
        with open(os.path.join(BUILD_DIR, "GRIDGEN.COM"), "rb") as f:
            self.assertEqual(self.files["BIN/GRIDGEN.COM"], f.read())

    def test_texts_are_plain_ascii_with_cr_lf(self):
        for name in self.TEXTS:
            with self.subTest(name):
                text = self.files[name]
                self.assertTrue(text.endswith(b"\r\n"))
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line without CR LF")
                self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), "a CR without LF")
                self.assertRegex(text.replace(b"\r\n", b""), rb"^[ -~]*$")
                if name.endswith("README.TXT"):
                    # It reads on an 80-column screen without a wrapped line.
                    self.assertLessEqual(max(map(len, text.split(b"\r\n"))), 79)
        readme = self.files["DOC/GRIDGEN/README.TXT"].decode("ascii")
        for needed in ["386", "DOS 2.10 or later", "DAILY.DAT", "ERRORLEVEL", "255", "GRIDGEN /?",
                       report_line("Disk full", "0050"), "Hit any key to return to system",
                       "R6004", "LICENSE.TXT"]:
            self.assertIn(needed, readme)
        with open(os.path.join(SOURCE_DIR, "LICENSE"), "rb") as f:
            self.assertEqual(self.files["DOC/GRIDGEN/LICENSE.TXT"], f.read().replace(b"\n", b"\r\n"))

    # The fields of FreeDOS's LSM template, in its order.
    LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Summary", "Keywords", "Author",
                  "Maintained-by", "Primary-site", "Alternate-site", "Original-site", "Platforms",
                  "Copying-policy"]

    def test_package_description_fields(self):
        lines = self.files["APPINFO/GRIDGEN.LSM"].decode("ascii").split("\r\n")
        self.assertEqual(lines[0], "Begin3")
        self.assertEqual(lines[-2:], ["End", ""])
        pairs = [re.match(r"^([A-Za-z-]+):(?: +(\S.*))?$", line).groups() for line in lines[1:-2]]
        self.assertEqual([name for name, _ in pairs], self.LSM_FIELDS)
        fields = dict(pairs)
        self.assertEqual(fields["Title"], "gridgen")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Entered-date"], release_date())
        self.assertEqual(fields["Platforms"], "DOS")
        # No public site yet: empty rather than made up.
        for site in ["Primary-site", "Alternate-site", "Original-site"]:
            self.assertIsNone(fields[site], site)
        for field in ["Description", "Summary", "Keywords", "Author", "Maintained-by", "Copying-policy"]:
            self.assertTrue(fields[field], field)
        self.assertLessEqual(len(fields["Description"]), 80)

    def test_unpacked_program_runs(self):
        self.assertEqual(self.session.exit_code("HELP.COD"), "0")
        self.assertTrue(self.session.text("HELP.TXT").startswith(f"GRIDGEN {project_version()}:"))
        self.assertEqual(self.session.exit_code("OUT.COD"), "0")
        self.assertEqual(self.session.text("OUT.TXT"), progress_lines())
        self.assertEqual(len(self.session.read("DAILY.DAT")), 5487)

def month_lines_problem(data):
    """None if data is the start of a month's text (lines of 175 upper-case
    letters and CR LF), else what is wrong."""
    for start in range(0, len(data), 177):
        line = data[start:start + 177]
        letters, end = line[:175], line[175:]
        if not all(65 <= b <= 90 for b in letters):
            return f"line at {start}: not upper-case letters"
        if end != b"\r\n"[:len(end)]:
            return f"line at {start}: ends with {end!r}"
    return None


class BaselineTest(unittest.TestCase):
    """The bench's plain C program (BASELINE.COM) writes the month of the
    reading, as gridgen does, and the same progress lines."""

    READINGS = ["00:00:00.00", "18:12:16.00"]

    @classmethod
    def setUpClass(cls):
        batch = []
        for n, reading in enumerate(cls.READINGS):
            batch.append([f"CLOCK.COM {reading} C:\\BASELINE.COM > OUT{n}.TXT"] + exit_code_lines(f"CODE{n}.TXT")
                         + [f"copy DAILY.DAT MONTH{n}.DAT > NUL", f"copy CLOCK.TXT CLOCK{n}.TXT > NUL"])
        cls.session = Session(batch, files={"DAILY.DAT": b"x" * 9000})

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_month_and_progress_lines(self):
        table = reference_months()
        for n, reading in enumerate(self.READINGS):
            with self.subTest(reading=reading):
                self.assertEqual(self.session.exit_code(f"CODE{n}.TXT"), "0")
                self.assertEqual(self.session.text(f"OUT{n}.TXT"), progress_lines())
                reported = self.session.text(f"CLOCK{n}.TXT").strip()
                self.assertEqual(sha256(self.session.read(f"MONTH{n}.DAT")), reference_month(reported, table))


class Floppy:
    """A 360 KB FAT floppy image, made by dosfstools and read by mtools."""

    ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    # In /usr/sbin, which a user's PATH may lack.
    MKFS = shutil.which("mkfs.fat", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin") or "mkfs.fat"

    def __init__(self, path, files=None):
        self.path = path
        subprocess.run([self.MKFS, "-C", path, "360"], check=True, stdout=subprocess.DEVNULL)
        self.add(files or {})

    def add(self, files):
        for name, content in files.items():
            path = self.path
            source = path + "." + name
            with open(source, "wb") as f:
                f.write(content)
            subprocess.run(["mcopy", "-i", path, source, "::" + name], check=True, env=self.ENV)
            os.remove(source)

    def names(self):
        result = subprocess.run(["mdir", "-b", "-i", self.path, "::"], check=True, env=self.ENV,
                                stdout=subprocess.PIPE, text=True)
        return [line.rsplit("/", 1)[-1] for line in result.stdout.split()]

    def free_bytes(self):
        result = subprocess.run(["mdir", "-i", self.path, "::"], check=True, env=self.ENV,
                                stdout=subprocess.PIPE, text=True)
        return int(result.stdout.split("bytes free")[0].split("\n")[-1].replace(" ", ""))

    def read(self, name):
        return subprocess.run(["mcopy", "-n", "-i", self.path, "::" + name, "-"], check=True, env=self.ENV,
                              stdout=subprocess.PIPE).stdout


class FloppyTest(unittest.TestCase):
    """DOSBox-X only: gridgen on FAT floppy images, whose file system
    DOSBox-X models as DOS does: full floppies (no room left, and two
    clusters of 1,024 bytes left), one holding a longer old month, and one
    mounted write-protected."""

    OLD = b"an old month, longer than a new one\r\n" * 250
    # The full floppies: image, bytes left.
    FULL = [("FULL0", 0), ("FULL2", 2048)]
    # Drive A: for each image in turn, the current directory on it.
    CASES = [
        # image, write-protected, old DAILY.DAT
        ("FULL0", False, False),
        ("FULL2", False, False),
        ("OLD", False, True),
        ("WP", True, False),
    ]
    # No write-protected floppy with an old month: DOSBox-X opens the old
    # file there for writing and answers every write, the cut included, as
    # done without making it, so no run can see the protection. The write
    # that meets a write-protected disk is CriticalErrorTest's "write".
    READING = "18:12:16.00"

    @classmethod
    def setUpClass(cls):
        if EMULATOR != "dosbox-x":
            # DOSBox 0.74 mounts no write-protected floppy, ignores the cut,
            # and takes a cluster on a full floppy, in its root directory.
            raise unittest.SkipTest("DOSBox-X only")
        cls.root = tempfile.mkdtemp(prefix="gridgen-floppy-")
        cls.images = {}
        batch = []
        for name, protected, old in cls.CASES:
            floppy = Floppy(os.path.join(cls.root, name + ".IMG"), {"DAILY.DAT": cls.OLD} if old else {})
            free = dict(cls.FULL).get(name)
            if free is not None:
                floppy.add({"FILLER.BIN": b"\0" * (floppy.free_bytes() - free)})
                assert floppy.free_bytes() == free, floppy.free_bytes()
            cls.images[name] = floppy
            step = [f"imgmount a {name}.IMG -t floppy{' -ro' if protected else ''} > NUL", "a:"]
            # The month of a known reading where the clock tool can leave
            # its note on the floppy.
            run = f"C:\\CLOCK.COM {cls.READING} C:\\GRIDGEN.COM" if name == "OLD" else "C:\\GRIDGEN.COM"
            step += [f"{run} > C:\\{name}.OUT"] + exit_code_lines(f"C:\\{name}.COD")
            batch.append(step + ["c:", "imgmount -u a > NUL"])
        files = {}
        for name, floppy in cls.images.items():
            with open(floppy.path, "rb") as f:
                files[name + ".IMG"] = f.read()
        cls.session = Session(batch, files=files)
        for name, floppy in cls.images.items():
            shutil.copy(cls.session.path(name + ".IMG"), floppy.path)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_full_floppy_takes_the_blocks_that_fit_and_reports_disk_full(self):
        for name, free in self.FULL:
            with self.subTest(name):
                # The first 175-byte block that does not fit whole: DOS
                # takes what fits of it and reports fewer bytes written. Block
                # k goes to DOS as byte 175 k + 1 is added, in the line of day
                # ceil((175 k + 1) / 177), after that day's progress line.
                block = free // 175 + 1
                day = -(-(175 * block + 1) // 177)
                self.assertEqual(self.session.exit_code(f"{name}.COD"), "255")
                self.assertEqual(self.session.text(f"{name}.OUT"),
                                 progress_lines(day) + report("Disk full", "0050"))
                month = self.images[name].read("DAILY.DAT")
                self.assertEqual(len(month), free)
                self.assertIsNone(month_lines_problem(month))

    def test_longer_old_month_is_cut_to_the_new_one(self):
        self.assertEqual(self.session.exit_code("OLD.COD"), "0", self.session.text("OLD.OUT"))
        month = self.images["OLD"].read("DAILY.DAT")
        self.assertEqual(len(month), 5487)
        reported = self.images["OLD"].read("CLOCK.TXT").decode("ascii").strip()
        self.assertEqual(sha256(month), reference_month(reported, reference_months()))

    def test_write_protected_floppy_refuses_the_new_file(self):
        # DOSBox-X answers the create with DOS error 13h, write-protected.
        self.assertEqual(self.session.exit_code("WP.COD"), "255")
        self.assertEqual(self.session.text("WP.OUT"), report("Permission denied", "0020"))
        self.assertNotIn("DAILY.DAT", self.images["WP"].names())



class SameFileAndFullRootTest(unittest.TestCase):
    """What DOS cannot refuse or answers its own way, on both emulators: the
    output redirected into DAILY.DAT itself, the run (>>) and help (>> and
    >) alike, which mix into the file; and a floppy whose root directory has
    no free entry (112 files on a 360 KB floppy), where the create of
    DAILY.DAT fails. MS-DOS answers that create with error 5 and extended
    error 52h, "Too many files"; DOSBox 0.74 and DOSBox-X both answer with
    error 2, "File not found"."""

    OLD = b"an old month\r\n"

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="gridgen-root-")
        floppy = Floppy(os.path.join(cls.root, "ROOT.IMG"))
        names = []
        for i in range(112):
            name = os.path.join(cls.root, f"F{i:03}.TXT")
            with open(name, "wb") as f:
                f.write(b"x")
            names.append(name)
        subprocess.run(["mcopy", "-i", floppy.path] + names + ["::"], check=True, env=Floppy.ENV)
        cls.floppy = floppy
        with open(floppy.path, "rb") as f:
            image = f.read()
        batch = [["imgmount a ROOT.IMG -t floppy > NUL", "a:", "C:\\GRIDGEN.COM > C:\\ROOT.OUT"]
                 + exit_code_lines("C:\\ROOT.COD") + ["c:", "imgmount -u a > NUL"],
                 ["mkdir RUN", "cd RUN", "C:\\GRIDGEN.COM >> DAILY.DAT"] + exit_code_lines("C:\\RUN.COD") + ["cd \\"],
                 ["mkdir HELP", "cd HELP", "copy C:\\OLD.DAT DAILY.DAT > NUL", "C:\\GRIDGEN.COM /? >> DAILY.DAT"]
                 + exit_code_lines("C:\\HELP.COD") + ["cd \\"]]
        cls.session = Session(batch, files={"ROOT.IMG": image, "OLD.DAT": cls.OLD})
        shutil.copy(cls.session.path("ROOT.IMG"), floppy.path)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_full_root_directory_refuses_the_create(self):
        self.assertEqual(self.session.exit_code("ROOT.COD"), "255")
        self.assertEqual(self.session.text("ROOT.OUT"),
                         report("File not found", "0020"))
        self.assertNotIn("DAILY.DAT", self.floppy.names())

    def test_run_appended_into_daily_dat_mixes_into_the_month(self):
        self.assertEqual(self.session.exit_code("RUN.COD"), "0")
        mixed = self.session.read(os.path.join("RUN", "DAILY.DAT"))
        self.assertIsNotNone(month_lines_problem(mixed))
        self.assertIn(progress_line("").rstrip().encode("ascii"), mixed)

    def test_help_appended_into_daily_dat_lands_there(self):
        self.assertEqual(self.session.exit_code("HELP.COD"), "0")
        text = self.session.read(os.path.join("HELP", "DAILY.DAT"))
        self.assertTrue(text.startswith(self.OLD + b"GRIDGEN 1.0.0:"), text)


class DeviceHandlesTest(unittest.TestCase):
    """Standard handles that are DOS's devices, on both emulators: output to
    NUL (the month written, nothing shown) and to CON (the console: the
    screen is drawn), input from NUL, and help to NUL. Each run in a folder
    of its own."""

    CASES = [
        # folder, command
        ("NULOUT", "C:\\GRIDGEN.COM > NUL"),
        ("CONOUT", "C:\\GRIDGEN.COM > CON"),
        ("NULIN", "C:\\GRIDGEN.COM < NUL > OUT.TXT"),
        ("HELPNUL", "C:\\GRIDGEN.COM /? > NUL"),
        ("HELPIN", "C:\\GRIDGEN.COM /? < NUL > OUT.TXT"),
    ]

    @classmethod
    def setUpClass(cls):
        batch = [[f"mkdir {folder}", f"cd {folder}", command] + exit_code_lines("CODE.TXT") + ["cd \\"]
                 for folder, command in cls.CASES]
        cls.session = Session(batch)

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def month(self, folder):
        return self.session.read(os.path.join(folder, "DAILY.DAT"))

    def test_runs_onto_devices_write_the_month(self):
        for folder in ("NULOUT", "CONOUT", "NULIN"):
            with self.subTest(folder):
                self.assertEqual(self.session.exit_code(os.path.join(folder, "CODE.TXT")), "0")
                month = self.month(folder)
                self.assertEqual(len(month), 5487)
                self.assertIsNone(month_lines_problem(month))
        self.assertEqual(self.session.text(os.path.join("NULIN", "OUT.TXT")), progress_lines())

    def test_help_onto_devices_writes_no_month(self):
        for folder in ("HELPNUL", "HELPIN"):
            with self.subTest(folder):
                self.assertEqual(self.session.exit_code(os.path.join(folder, "CODE.TXT")), "0")
                self.assertFalse(self.session.exists(os.path.join(folder, "DAILY.DAT")))
        self.assertTrue(self.session.read(os.path.join("HELPIN", "OUT.TXT")).startswith(b"GRIDGEN 1.0.0:"))


class PipeTest(unittest.TestCase):
    """DOSBox-X only (DOSBox's shell has no pipes): standard output into
    READER.COM, which gets the NO87= echo and the progress lines."""

    @classmethod
    def setUpClass(cls):
        if EMULATOR != "dosbox-x":
            raise unittest.SkipTest("DOSBox's shell has no pipes")
        cls.session = Session(["set NO87=piped", "GRIDGEN.COM | READER.COM PIPE.TXT", "set NO87="])

    @classmethod
    def tearDownClass(cls):
        cls.session.remove()

    def test_reader_gets_echo_and_progress_lines(self):
        self.assertEqual(self.session.text("PIPE.TXT"), "piped\r\n" + progress_lines())
        month = self.session.read("DAILY.DAT")
        self.assertEqual(len(month), 5487)
        self.assertIsNone(month_lines_problem(month))


if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    EMULATOR = sys.argv.pop(1)
    unittest.main(verbosity=2)
