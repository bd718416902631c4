#!/usr/bin/env python3
"""Writes vm/core/PowersOfFiveTable.h, the 128-bit powers of five with which
DecimalApproximation scales a decimal significand.

For each q from MIN_Q to MAX_Q the table holds floor(5^q x 2^(127 - f)), where
f = floor(log2(5^q)): the power's leading 128 bits, cut off rather than
rounded, so that the true value lies in [entry, entry + 1). The exponent f is
not stored: q + f = floor(q log2(10)), which the C++ side computes as
(q x 217706) >> 16; this script checks that identity over the whole range.

Python's integers are exact, so every entry is. Run it from any folder; it
writes next to DecimalApproximation.cpp. With --check nothing is written: the
run fails when the checked-in table differs from what it would write.
"""
import os
import sys

# 2^64 x 10^-343 is below half the smallest subnormal and 10^309 beyond the
# largest double: no 64-bit significand needs a power outside [MIN_Q, MAX_Q].
MIN_Q = -342
MAX_Q = 308
LOG2_TEN_TIMES_2_TO_16 = 217706

ARGS = [a for a in sys.argv[1:] if a != "--check"]
CHECK = "--check" in sys.argv[1:]
OUT = ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), "..", "..", "vm", "core", "PowersOfFiveTable.h")


def leading_bits(q):
    """(floor(5^q x 2^(127 - f)), f) with f = floor(log2(5^q))."""
    if q >= 0:
        power = 5 ** q
        f = power.bit_length() - 1
        shift = 127 - f
        entry = power << shift if shift >= 0 else power >> -shift
    else:
        divisor = 5 ** -q
        # 5^-q is never a power of two, so log2(5^q) is not an integer.
        f = -divisor.bit_length()
        entry = (1 << (127 - f)) // divisor
    assert 1 << 127 <= entry < 1 << 128
    return entry, f


def table_text():
    lines = [
        "#pragma once",
        "",
        "// Written by tools/vm/make_powers_of_five.py; do not edit.",
        "",
        "#include <cstdint>",
        "",
        "namespace razuvez::powers_of_five {",
        "",
        "struct Entry {",
        "    uint64_t high;",
        "    uint64_t low;",
        "};",
        "",
        f"inline constexpr int32_t kMinExponent = {MIN_Q};",
        f"inline constexpr int32_t kMaxExponent = {MAX_Q};",
        "",
        "// floor(5^q x 2^(127 - floor(log2(5^q)))), q from kMinExponent on.",
        f"inline constexpr Entry kTable[{MAX_Q - MIN_Q + 1}] = {{",
    ]
    for q in range(MIN_Q, MAX_Q + 1):
        entry, f = leading_bits(q)
        assert q + f == (q * LOG2_TEN_TIMES_2_TO_16) >> 16, q
        lines.append(f"    {{0x{entry >> 64:016x}, 0x{entry & (2**64 - 1):016x}}}, // 5^{q}")
    lines += ["};", "", "} // namespace razuvez::powers_of_five", ""]
    return "\n".join(lines)


def main():
    text = table_text()
    if CHECK:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("out of date: " + OUT)
        return
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)


main()
