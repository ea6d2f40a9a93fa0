#!/usr/bin/env python3
"""The month gridgen writes for a clock reading, worked out independently.

Nothing here comes from the program's sources: the generator, the seed's
extended-precision product and the dice are written out again from their
definitions, with Python's exact rationals for the arithmetic. The tests
compare the program's DAILY.DAT against what this prints.

  reference_month.py HH:MM:SS.hh ...       the SHA-256 of each reading's month
  reference_month.py --table               tests/reference/months.tsv
  reference_month.py --month HH:MM:SS.hh   the month itself, on standard output
"""
import hashlib
import struct
import sys
from fractions import Fraction

DICE = [
    "PRIYRR", "NUWTOO", "CEIITL", "AEAEEE", "AEMGEU", "FSRYIP", "AASRFI",
    "IIIETT", "ARISFY", "HODRNL", "HORDLN", "HOTDND", "WVORRG", "AENGMN",
    "ISCTEP", "ETPLIC", "EEEEMA", "SESUNS", "OOOTUT", "AAAFSR", "HHLRDO",
    "NNENDA", "NTCSEC", "JKBXZQ", "TTTOEM",
]

# Readings whose months the tests check: the ends of the day, the points
# where a float's spacing changes, the worked example, and a spread between.
TABLE_READINGS = [
    "00:00:00.00", "00:00:00.01", "00:00:00.99", "00:00:01.00", "01:02:03.04",
    "03:14:15.92", "06:00:00.00", "09:06:07.99", "09:06:08.00", "09:06:08.01",
    "11:59:59.99", "12:00:00.00", "12:34:56.78", "12:34:56.79", "12:34:57.78", "13:31:13.13",
    "17:46:39.99", "18:12:16.00", "18:12:16.01", "20:20:20.20", "21:09:36.55",
    "22:22:22.22", "23:59:59.98", "23:59:59.99",
]


def round_to_bits(value, bits):
    """value (positive Fraction) rounded to `bits` significant bits, to
    nearest, ties to even."""
    exponent = 0
    while value >= 2 ** bits:
        value /= 2
        exponent += 1
    while value < 2 ** (bits - 1):
        value *= 2
        exponent -= 1
    whole = value.numerator // value.denominator
    rest = value - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return Fraction(whole) * Fraction(2) ** exponent


class Lcg:
    def __init__(self):
        self.state = 0x050000

    def step(self):
        self.state = (self.state * 214013 + 2531011) % 2 ** 24
        return self.state


def parse(reading):
    hms, hundredths = reading.split(".")
    hour, minute, second = (int(x) for x in hms.split(":"))
    return ((hour * 60 + minute) * 60 + second) * 100 + int(hundredths)


def month(reading):
    n = parse(reading)
    source = Lcg()
    t = round_to_bits(Fraction(n, 100), 24) if n else Fraction(0)
    r1 = Fraction(source.step(), 2 ** 24)
    r2 = Fraction(source.step(), 2 ** 24)
    product = t * r1
    product = round_to_bits(product * r2, 64) if product else Fraction(0)
    seed = float(product)  # correctly rounded to double
    high = struct.unpack("<Q", struct.pack("<d", seed))[0] >> 32
    word = (high & 0xFFFF) ^ (high >> 16)
    source.state = word << 8 | source.state & 0xFF

    def draw(count):
        return source.step() * count // 2 ** 24

    lines = []
    for _day in range(31):
        line = []
        for _grid in range(7):
            used = set()
            for _letter in range(25):
                die = draw(25)
                while die in used:
                    die = draw(25)
                used.add(die)
                line.append(DICE[die][draw(6)])
        lines.append("".join(line) + "\r\n")
    return "".join(lines).encode("ascii")


def digest(reading):
    return hashlib.sha256(month(reading)).hexdigest()


def main(args):
    if args == ["--table"]:
        for reading in TABLE_READINGS:
            print(f"{reading}\t{digest(reading)}")
    elif len(args) == 2 and args[0] == "--month":
        sys.stdout.buffer.write(month(args[1]))
    elif args and not args[0].startswith("-"):
        for reading in args:
            print(digest(reading))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
