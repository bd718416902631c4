#!/usr/bin/env python3
# Writes the glyph-data hash table of FontIdentityTest from a transcription of
# the published SuperFastHash independent of the runtime's C++: seed the
# length, two 16-bit halves per four bytes, the trailing one to three bytes
# (single bytes unsigned), then the renderer's own final mixing.
M = 0xFFFFFFFF


def h16(data, i):
    return data[i] | data[i + 1] << 8


def glyph_hash(data):
    if not data:
        return 0
    h = len(data)
    i = 0
    for _ in range(len(data) // 4):
        h = (h + h16(data, i)) & M
        tmp = ((h16(data, i + 2) << 11) & M) ^ h
        h = ((h << 16) & M) ^ tmp
        h = (h + (h >> 11)) & M
        i += 4
    rem = len(data) % 4
    if rem == 3:
        h = (h + h16(data, i)) & M
        h ^= (h << 16) & M
        h ^= (data[i + 2] << 18) & M
        h = (h + (h >> 11)) & M
    elif rem == 2:
        h = (h + h16(data, i)) & M
        h ^= (h << 11) & M
        h = (h + (h >> 17)) & M
    elif rem == 1:
        h = (h + data[i]) & M
        h ^= (h << 10) & M
        h = (h + (h >> 1)) & M
    h ^= (h << 3) & M
    h = (h + (h >> 5)) & M
    h ^= (h << 2) & M
    h = (h + (h >> 15)) & M
    h ^= (h << 10) & M
    return h


CASES = [b"", b"a", b"\xff", b"ab", b"\x80\xff\x01", b"abcd", b"glyph shapes", bytes(range(256)) + b"\xf0\xf1\xf2"]
for case in CASES:
    print('    {"%s", 0x%08X},' % ("".join("\\x%02x" % b for b in case), glyph_hash(case)))
