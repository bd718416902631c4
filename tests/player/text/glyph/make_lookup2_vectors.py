#!/usr/bin/env python3
# Writes the lookup2 word-hash table of Lookup2HashTest from a transcription
# of the published algorithm independent of the runtime's C++: the golden-ratio
# start, the mix once per three words, the word count added to c, the last
# one or two words added to a and b, a final mix.
M = 0xFFFFFFFF


def mix(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c


def hash_words(words, initial):
    a = b = 0x9E3779B9
    c = initial
    i = 0
    while len(words) - i >= 3:
        a = (a + words[i]) & M
        b = (b + words[i + 1]) & M
        c = (c + words[i + 2]) & M
        a, b, c = mix(a, b, c)
        i += 3
    c = (c + len(words)) & M
    rest = words[i:]
    if len(rest) == 2:
        b = (b + rest[1]) & M
    if len(rest) >= 1:
        a = (a + rest[0]) & M
    a, b, c = mix(a, b, c)
    return c


KEYS = [
    [],
    [0],
    [1],
    [1, 2],
    [1, 2, 3],
    [0xFFFFFFFF] * 3,
    [0x104, 0xDEADBEEF, 65, 0x40008000, 0x000C0000, 0x00010000, 0x00010000, 0x8000, 0xFFFF8000, 0x0009000A, 0],
    [0xDEADBEEF, 65, 0x4000000],
]

for key in KEYS:
    words = ", ".join("0x%08X" % w for w in key)
    print("    {{%s}, 0x%08X}," % (words, hash_words(key, 0x12311998)))
