#!/usr/bin/env python3
"""A reader of shared-object files written from the file format alone, over
the AMF0 decoder beside it: it prints the body's name, version and server
word (0 before version 4, which has none), then the data object (reference
0 of the section) as the decoder's canonical line, each member's sync byte
after it as "!N" when not 0. A file whose values are not AMF0 is refused."""

import struct
import sys

from amf0_judge import Obj, Printer, Reader


def records(data):
    pos = 0
    while pos + 2 <= len(data):
        tag = struct.unpack(">H", data[pos:pos + 2])[0]
        pos += 2
        length = tag & 63
        if length == 63:
            length = struct.unpack(">I", data[pos:pos + 4])[0]
            pos += 4
        if pos + length > len(data):
            raise EOFError("a record runs past the end")
        yield tag >> 6, data[pos:pos + length]
        pos += length


def body_of(data):
    code, body = next(records(data))
    if code != 2:
        raise ValueError("the first record is %d, not a body" % code)
    reader = Reader(body)
    if reader.take(4) != b"TCSO":
        raise ValueError("no signature")
    version = reader.u16()
    server = reader.u32() if version == 4 else 0
    name = reader.utf8(reader.u16())
    return reader, version, server, name


def main():
    with open(sys.argv[1], "rb") as f:
        reader, version, server, name = body_of(f.read())
    # Values are AMF0 only under object encoding 0 (the older engine's
    # local objects write their version number 0 there).
    encoding = reader.u32()
    if encoding != 0:
        raise ValueError("object encoding %d, not AMF0" % encoding)
    shared = Obj("o")
    reader.refs = [shared]
    syncs = []
    while reader.pos < len(reader.data):
        member = reader.utf8(reader.u16())
        marker = reader.u8()
        if marker == 9:
            break
        shared.members.append((member, reader.value_of(marker)))
        syncs.append(reader.u8())
    sys.stdout.write("%s v%d server %d\n" % (name, version, server))
    sys.stdout.write(Printer().show(("r", shared)) + "\n")
    marks = ["%s!%d" % (m[0], s) for m, s in zip(shared.members, syncs) if s]
    if marks:
        sys.stdout.write(" ".join(marks) + "\n")


if __name__ == "__main__":
    main()
