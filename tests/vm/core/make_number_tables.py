#!/usr/bin/env python3
"""Writes NumberReferenceData.h, the reference tables of the number tests.

Digits come from exact arithmetic (decimal.Decimal, fractions.Fraction, int),
independent of the runtime's digit generator and big integers; the doubles of
decimal literals from float(), which rounds as the C library's strtod does. Run it from any
folder; the output lands beside this script. The tests never run Python.
"""

import math
import os
import random
import struct
from decimal import Decimal
from fractions import Fraction

INF = float("inf")
rng = random.Random(20240611)


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def int_to_float(n):
    try:
        return float(n)
    except OverflowError:
        return INF


# --- shortest digits: the shortest decimal inside the rounding interval -----

def decimal_exponent(x):
    """k with 10^(k-1) <= x < 10^k, for a positive Fraction."""
    k = math.floor(math.log10(x)) + 1
    while Fraction(10) ** (k - 1) > x:
        k -= 1
    while Fraction(10) ** k <= x:
        k += 1
    return k


def shortest_digits(x):
    """Digits and k (x = 0.d1d2... x 10^k) of the nearest shortest decimal in
    the interval of a double whose mantissa is normalised to 53 bits."""
    m, e = math.frexp(x)
    f = int(m * 2 ** 53)
    exp2 = e - 53
    value = Fraction(f) * Fraction(2) ** exp2
    half_up = Fraction(2) ** exp2 / 2
    half_down = half_up / 2 if f == 2 ** 52 else half_up
    low, high = value - half_down, value + half_up
    inclusive = f % 2 == 0
    k = decimal_exponent(value)
    for n in range(1, 30):
        unit = Fraction(10) ** (k - n)
        c = math.floor(value / unit)
        inside = []
        for candidate in (c, c + 1):
            v = candidate * unit
            if (low <= v <= high) if inclusive else (low < v < high):
                inside.append(candidate)
        if inside:
            # the nearer; of two at the same distance, the upper one
            best = min(inside, key=lambda candidate: (abs(candidate * unit - value), -candidate))
            tie = len(inside) == 2 and abs(c * unit - value) == abs((c + 1) * unit - value)
            digits = str(best)
            kk = k + (len(digits) - n)
            return digits.rstrip("0"), kk, tie
    raise AssertionError(x)


def format_shortest(x):
    if x == int(x) and -2 ** 31 < x < 2 ** 31:
        return str(int(x))
    sign = "-" if x < 0 else ""
    digits, k, _ = shortest_digits(abs(x))
    n = len(digits)
    if -6 < k <= 0:
        body = "0." + "0" * -k + digits
    elif 1 <= k <= 21:
        body = digits + "0" * (k - n) if n <= k else digits[:k] + "." + digits[k:]
    else:
        body = digits[0] + ("." + digits[1:] if n > 1 else "") + "e" + ("+" if k - 1 >= 0 else "-") + str(abs(k - 1))
    return sign + body


# --- exact expansions and the rounding of the fixed, precision and exponential forms

def exact_digits(x):
    """All digits of the exact expansion of x > 0 and k (x = 0.d1d2... x 10^k)."""
    sign, digit_tuple, exponent = Decimal(x).as_tuple()
    digits = "".join(map(str, digit_tuple)).lstrip("0")
    k = len(digits) + exponent
    return digits.rstrip("0"), k


def round_up(arr):
    for i in range(len(arr) - 1, -1, -1):
        if arr[i] != 9:
            arr[i] += 1
            return False
        arr[i] = 0
    return True


def positional(arr, int_count, carried):
    s = ("1" if carried else "") + "".join(map(str, arr[:int_count]))
    if len(arr) > int_count:
        s += "." + "".join(map(str, arr[int_count:]))
    return s


def exponent_text(e):
    return "e" + ("+" if e >= 0 else "-") + str(abs(e))


def format_exponential(digits, k, p):
    d = lambda i: int(digits[i]) if i < len(digits) else 0
    arr = [d(i) for i in range(p + 1)]
    e = k - 1
    if d(p + 1) > 4 and round_up(arr):
        arr[0] = 1
        e += 1
    return positional(arr, 1, False) + exponent_text(e)


def format_exact(x, mode, p):
    sign = "-" if x < 0 else ""
    digits, k = exact_digits(abs(x))
    d = lambda i: int(digits[i]) if i < len(digits) else 0
    if mode == 3:
        return sign + format_exponential(digits, k, p)
    if mode == 2:
        # the form follows the rounded digits: a carry may add an integer digit
        arr = [d(i) for i in range(p)]
        if d(p) > 4 and round_up(arr):
            arr[0] = 1
            k += 1
        if k > p:
            return sign + positional(arr, 1, False) + exponent_text(k - 1)
        if k >= 1:
            return sign + positional(arr, k, False)
        return sign + "0." + "0" * -k + "".join(map(str, arr))
    if k >= 1:
        arr = [d(i) for i in range(k + p)]
        carried = d(k + p) > 4 and round_up(arr)
        return sign + positional(arr, k, carried)
    zeros = min(p, -k)
    arr = [0] + [0] * zeros + [d(i) for i in range(p - zeros)]
    carried = p > zeros and d(p - zeros) > 4 and round_up(arr)
    return sign + positional(arr, 1, carried)


# --- decimal literals: the nearest double, ties to even (Python's float(),
# which rounds as the C library's strtod does) ----------------------------

def literal_value(text):
    return float(text)


def random_mantissa(count):
    digits = "".join(rng.choice("0123456789") for _ in range(count))
    if rng.random() < 0.7:
        digits = rng.choice("123456789") + digits[1:]
    point = rng.randrange(count + 1)
    if rng.random() < 0.3:
        return digits
    return digits[:point] + "." + digits[point:] if point < count or rng.random() < 0.5 else digits


def literal_cases():
    cases = []
    for _ in range(140):
        count = rng.choice([1, 3, 8, 15, 15, 16, 17, 17, 18, 20, 25, 40])
        mantissa = random_mantissa(count)
        if mantissa.strip(".") == "":
            mantissa = "7"
        exponent = rng.choice([0, 0, rng.randint(-30, 30), rng.randint(-345, 330)])
        sign = rng.choice(["", "", "-", "+"])
        text = sign + mantissa + ("" if exponent == 0 and rng.random() < 0.5 else rng.choice("eE") + str(exponent))
        cases.append((text, literal_value(text)))
    for _ in range(60):
        x = from_bits(rng.getrandbits(63))
        if math.isfinite(x) and x != 0:
            text = repr(x)
            cases.append((text, literal_value(text)))
    return cases


# --- radix integers --------------------------------------------------------

DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz"


def to_radix(n, radix):
    out = ""
    while n:
        n, d = divmod(n, radix)
        out = DIGITS[d] + out
    return out or "0"


def power_of_two_radix_cases():
    cases = []
    for radix in (2, 4, 8, 16, 32):
        bits_per_digit = radix.bit_length() - 1
        for _ in range(12):
            count = rng.randint(60 // bits_per_digit, 1100 // bits_per_digit)
            text = rng.choice(DIGITS[1:radix]) + "".join(rng.choice(DIGITS[:radix]) for _ in range(count))
            cases.append((radix, text, int_to_float(int(text, radix))))
        # values halfway between two doubles, and just above or below
        for shift in (1, 4, 11, 40):
            base = (rng.getrandbits(52) | (1 << 52)) << (shift + 1)
            for n in (base + (1 << shift) - 1, base + (1 << shift), base + (1 << shift) + 1,
                      base + (2 << shift) + (1 << shift)):
                cases.append((radix, to_radix(n, radix), int_to_float(n)))
    return cases


# --- the random generator --------------------------------------------------

def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def random_values(seed, count):
    value, mask, out = seed, 0x48000000, []
    for _ in range(count):
        nxt = value >> 1
        if value & 1:
            nxt ^= mask
        value = nxt
        s = wrap32(nxt * 71)
        s = wrap32(((s << 13) ^ s) - (s >> 21))
        r = wrap32(s * (s * s * 15731 + 789221) + 1376312589) & 0x7FFFFFFF
        r = wrap32(r + s)
        r = wrap32(((r << 13) ^ r) - (r >> 21))
        out.append((nxt, r & 0x7FFFFFFF))
    return out


# --- big integers ----------------------------------------------------------

def random_big(bit_count):
    return rng.getrandbits(bit_count) | (1 << (bit_count - 1))


def big_cases():
    arithmetic = []
    for _ in range(30):
        a = random_big(rng.randint(1, 1500))
        b = random_big(rng.randint(1, 1500))
        arithmetic.append((a, b))
    division = []
    for _ in range(40):
        b = random_big(rng.randint(1, 1200))
        if rng.random() < 0.3:
            words = rng.randint(1, 30)
            b = (1 << (32 * words)) | rng.getrandbits(32 * words)  # a top word of 1
        q = rng.randint(0, 9)
        a = b * q + rng.randrange(b)
        division.append((a, b))
    conversions = []
    for _ in range(30):
        conversions.append(random_big(rng.randint(54, 1100)))
    for shift in (11, 12, 40, 64, 200, 970):
        mantissa = rng.getrandbits(52) | (1 << 52)
        tie = (mantissa << shift) | (1 << (shift - 1))
        conversions += [tie, tie + 1, tie - 1, ((mantissa | 1) << shift) | (1 << (shift - 1))]
    conversions += [(1 << 1024) - (1 << 970) - 1, (1 << 1024) - (1 << 970), (1 << 1024) - (1 << 971), 1 << 4000]
    return arithmetic, division, conversions


def wide_division_cases():
    """Quotients up to 2^64 - 1, over divisors of every size, top words of 1
    and of all ones among them; a seed of their own keeps the older tables."""
    wide = random.Random(20261214)
    cases = []
    for _ in range(40):
        shape = wide.random()
        if shape < 0.2:
            b = (1 << (32 * wide.randint(1, 80))) | wide.getrandbits(32)
        elif shape < 0.4:
            b = (((1 << 32) - 1) << (32 * wide.randint(1, 80))) | wide.getrandbits(32)
        else:
            b = random_big_from(wide, wide.randint(1, 2700))
        q = wide.getrandbits(wide.choice([1, 31, 32, 33, 63, 64]))
        r = 0 if wide.random() < 0.2 else wide.randrange(b)
        cases.append((b * q + r, b))
    b = random_big_from(wide, 2000)
    cases += [(b * ((1 << 64) - 1) + b - 1, b), (b * (1 << 63), b), (b - 1, b)]
    return cases


def random_big_from(source, bit_count):
    return source.getrandbits(bit_count) | (1 << (bit_count - 1))


# --- output ----------------------------------------------------------------

def cpp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_double(x):
    return "0x%016xull" % bits(x)


def hex_words(n):
    return '"' + ("%x" % n) + '"'


def write(path):
    out = []
    emit = out.append
    emit("// Generated by make_number_tables.py from exact arithmetic; do not edit.")
    emit("#pragma once\n\n#include <cstdint>\n\nnamespace number_reference {\n")

    emit("struct ShortestCase {\n    uint64_t bits;\n    const char* text;\n};\n")
    emit("inline constexpr ShortestCase kShortest[] = {")
    samples = []
    for _ in range(160):
        samples.append(from_bits(rng.getrandbits(64) & 0x7FEFFFFFFFFFFFFF) * rng.choice([1, -1]))
    for _ in range(40):
        samples.append(rng.uniform(-1e6, 1e6))
    for _ in range(30):
        samples.append(from_bits(rng.getrandbits(52)) * rng.choice([1, -1]))  # subnormals
    samples += [2.0 ** n for n in range(-1074, 1024, 37)] + [10.0 ** n for n in range(-320, 309, 23)]
    samples += [1026153590141362.25, -1026153590141362.25, 1152921504606846.75, 123456789012345.6875]
    samples += [5e-324, 2.0 ** -1022, 2.0 ** -1022 * (1 + 2 ** -52), 1.7976931348623157e308, 1e21, 1e-7, 2 ** 31, -(2 ** 31)]
    for x in samples:
        if x != 0:
            if abs(x) >= 2.0 ** -1022:
                d, k, tie = shortest_digits(abs(x))
                r = repr(abs(x)).replace("e", "E")
                assert tie or Decimal(r) == Decimal(d).scaleb(k - len(d)), (x, d, k, r)
            emit("    {%s, %s}," % (cpp_double(x), cpp_string(format_shortest(x))))
    emit("};\n")

    emit("struct FormatCase {\n    uint64_t bits;\n    int32_t mode;\n    int32_t precision;\n    const char* text;\n};\n")
    emit("inline constexpr FormatCase kFormatted[] = {")
    for _ in range(120):
        magnitude = 10.0 ** rng.uniform(-12, 12)
        x = rng.choice([1, -1]) * float("%.*g" % (rng.randint(1, 17), magnitude))
        if x != 0:
            p = rng.randint(0, 20)
            emit("    {%s, 1, %d, %s}," % (cpp_double(x), p, cpp_string(format_exact(x, 1, p))))
    for mode, low in ((2, 1), (3, 0)):
        for _ in range(120):
            x = from_bits(rng.getrandbits(64) & 0x7FEFFFFFFFFFFFFF) * rng.choice([1, -1])
            if rng.random() < 0.5:
                x = float("%.*g" % (rng.randint(1, 5), rng.uniform(-1e6, 1e6)))
            if x != 0:
                p = rng.randint(low, 21 if mode == 2 else 20)
                emit("    {%s, %d, %d, %s}," % (cpp_double(x), mode, p, cpp_string(format_exact(x, mode, p))))
    emit("};\n")

    emit("struct LiteralCase {\n    const char* text;\n    uint64_t bits;\n};\n")
    emit("inline constexpr LiteralCase kLiterals[] = {")
    for text, value in literal_cases():
        emit("    {%s, %s}," % (cpp_string(text), cpp_double(value)))
    emit("};\n")

    emit("struct RadixLiteralCase {\n    int32_t radix;\n    const char* text;\n    uint64_t bits;\n};\n")
    emit("inline constexpr RadixLiteralCase kPowerOfTwoRadixLiterals[] = {")
    for radix, text, value in power_of_two_radix_cases():
        emit("    {%d, %s, %s}," % (radix, cpp_string(text), cpp_double(value)))
    emit("};\n")

    emit("struct RadixTextCase {\n    uint64_t bits;\n    int32_t radix;\n    const char* text;\n};\n")
    emit("inline constexpr RadixTextCase kRadixTexts[] = {")
    for _ in range(24):
        x = rng.choice([1, -1]) * 10.0 ** rng.uniform(19.5, 308)
        radix = rng.choice([3, 7, 10, 16, 36, 2])
        n = int(abs(x))
        emit("    {%s, %d, %s}," % (cpp_double(x), radix, cpp_string(("-" if x < 0 else "") + to_radix(n, radix))))
    emit("    {%s, 2, %s}," % (cpp_double(-1.7976931348623157e308), cpp_string("-" + to_radix(int(1.7976931348623157e308), 2))))
    emit("};\n")

    emit("struct RandomStep {\n    uint32_t value;\n    int32_t result;\n};\n")
    for name, seed in (("kRandomFromOne", 1), ("kRandomFromDeadBeef", 0xDEADBEEF)):
        emit("inline constexpr RandomStep %s[] = {" % name)
        for value, result in random_values(seed, 6):
            emit("    {0x%08x, %d}," % (value, result))
        emit("};\n")

    arithmetic, division, conversions = big_cases()
    emit("struct BigArithmeticCase {\n    const char* a;\n    const char* b;\n    const char* product;\n"
         "    const char* sum;\n    const char* difference;\n};\n")
    emit("inline constexpr BigArithmeticCase kBigArithmetic[] = {")
    for a, b in arithmetic:
        emit("    {%s, %s, %s, %s, %s}," % (hex_words(a), hex_words(b), hex_words(a * b), hex_words(a + b),
                                        hex_words(abs(a - b))))
    emit("};\n")
    emit("struct BigDivisionCase {\n    const char* a;\n    const char* b;\n    uint32_t quotient;\n"
         "    const char* remainder;\n};\n")
    emit("inline constexpr BigDivisionCase kBigDivision[] = {")
    for a, b in division:
        emit("    {%s, %s, %d, %s}," % (hex_words(a), hex_words(b), a // b, hex_words(a % b)))
    emit("};\n")
    emit("struct BigWideDivisionCase {\n    const char* a;\n    const char* b;\n    uint64_t quotient;\n"
         "    bool inexact;\n};\n")
    emit("inline constexpr BigWideDivisionCase kBigWideDivision[] = {")
    for a, b in wide_division_cases():
        emit("    {%s, %s, 0x%xull, %s}," % (hex_words(a), hex_words(b), a // b, "true" if a % b else "false"))
    emit("};\n")
    emit("struct BigToDoubleCase {\n    const char* value;\n    uint64_t bits;\n};\n")
    emit("inline constexpr BigToDoubleCase kBigToDouble[] = {")
    for n in conversions:
        emit("    {%s, %s}," % (hex_words(n), cpp_double(int_to_float(n))))
    emit("};\n")

    emit("} // namespace number_reference")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write(os.path.join(os.path.dirname(os.path.abspath(__file__)), "NumberReferenceData.h"))
