"""What the Python tests of gridgen share: the lines the program writes."""


def progress_line(day):
    """A progress line, without its line end, as a screen row shows it."""
    return f"Generating letters for Day {day}"


def progress_lines(days=31):
    """The progress lines of days 1 to DAYS as redirected output gets them."""
    return "".join(progress_line(day) + "\r\n" for day in range(1, days + 1))


def report_line(message, offset):
    """A run-time error report line, without line ends, for MESSAGE at the
    call site OFFSET."""
    return f"{message} in module GRIDGEN  at address 0001:{offset}"


def report(message, offset):
    """The report as redirected output gets it."""
    return f"\r\n{report_line(message, offset)}\r\n"
