#!/usr/bin/env python3
"""Writes src/core/analysis/extended_log_table.inc, the reduction table of scaledLogFast.

Entry i serves the mantissas m in [1 + i/128, 1 + (i+1)/128): c = scale/256 is close to 1/m, so
r = m*c - 1 is small and exact, and -ln c = high + low with high a multiple of 2^-42, so that
e*ln2High + high is exact in double for |e| < 2^11. Entry 0 has c = 1 and entry 127 c = 1/2
(its exponent is counted one higher), so a value near 1 is reduced without cancellation.
Needs mpmath; the build does not run this.
"""
from fractions import Fraction
import mpmath

mpmath.mp.prec = 300


def exact(value):
    v = mpmath.mpf(value)
    return Fraction(int(v.man)) * Fraction(2) ** int(v.exp) if v != 0 else Fraction(0)


def to_double(x):
    """x rounded to the nearest double (ties to even), as a hex literal."""
    x = Fraction(x)
    if x == 0:
        return "0.0"
    sign = "-" if x < 0 else ""
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    scaled = a / Fraction(2) ** (e - 52)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    if m == 1 << 53:
        m >>= 1
        e += 1
    return "%s0x1.%013xp%d" % (sign, m - (1 << 52), e)


def multiple_of(x, step):
    return Fraction(round(x / step)) * step


step = Fraction(1, 1 << 42)
rows = []
max_r = Fraction(0)
for i in range(128):
    scale = 256 if i == 0 else 128 if i == 127 else round(Fraction(65536, 257 + 2 * i))
    if i not in (0, 127):  # there r is m - 1 in [0, 1/128) and m/2 - 1 in [-1/256, 0)
        for m in (Fraction(128 + i, 128), Fraction(129 + i, 128)):
            max_r = max(max_r, abs(m * Fraction(scale, 256) - 1))
    t = Fraction(0) if i in (0, 127) else exact(mpmath.log(mpmath.mpf(256) / scale))
    high = multiple_of(t, step)
    rows.append("    {%d, %s, %s}," % (scale, to_double(high), to_double(t - high)))
assert max_r < Fraction(1, 128), max_r

ln2 = exact(mpmath.log(2))
ln2_high = Fraction(int(ln2 / step)) * step

print("// Made by scripts/log-table.py. |m*c - 1| <= %.6g inside entries 1..126." % float(max_r))
print("inline constexpr double ln2High = %s;" % to_double(ln2_high))
print("inline constexpr double ln2Low = %s;" % to_double(ln2 - ln2_high))
print("inline constexpr ReductionEntry reductionTable[128] = {")
print("\n".join(rows))
print("};")
