#!/usr/bin/env python3
"""An AMF0 decoder written from the wire format alone, the judge of the
older engine's AMF0 writer: it reads the values of a file one after the
other and prints each as one canonical line (see the test's printer)."""

import struct
import sys


class Obj:
    def __init__(self, kind):
        self.kind = kind
        self.count = 0
        self.members = []
        self.text = ""


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.refs = []

    def take(self, n):
        if self.pos + n > len(self.data):
            raise EOFError("past the end")
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def double(self):
        return struct.unpack(">d", self.take(8))[0]

    def utf8(self, n):
        return self.take(n).decode("utf-8")

    def members(self, obj):
        while True:
            name = self.utf8(self.u16())
            marker = self.u8()
            if marker == 9:
                return
            obj.members.append((name, self.value_of(marker)))

    def value(self):
        return self.value_of(self.u8())

    def value_of(self, marker):
        if marker == 0:
            return ("n", self.double())
        if marker == 1:
            return ("b", self.u8() != 0)
        if marker == 2:
            return ("s", self.utf8(self.u16()))
        if marker == 12:
            return ("s", self.utf8(self.u32()))
        if marker == 5:
            return ("N",)
        if marker in (6, 13):
            return ("U",)
        if marker == 7:
            return ("r", self.refs[self.u16()])
        if marker == 11:
            time = self.double()
            self.u16()
            return ("d", time)
        if marker in (3, 16):
            obj = Obj("o")
            if marker == 16:
                self.utf8(self.u16())
            self.refs.append(obj)
            self.members(obj)
            return ("r", obj)
        if marker == 8:
            obj = Obj("a")
            self.refs.append(obj)
            obj.count = self.u32()
            self.members(obj)
            return ("r", obj)
        if marker == 10:
            obj = Obj("a")
            self.refs.append(obj)
            obj.count = self.u32()
            for i in range(obj.count):
                obj.members.append((str(i), self.value()))
            return ("r", obj)
        if marker == 15:
            obj = Obj("x")
            self.refs.append(obj)
            obj.text = self.utf8(self.u32())
            return ("r", obj)
        raise ValueError("marker %d" % marker)


def number(x):
    return "%.17g" % x


class Printer:
    def __init__(self):
        self.ids = {}

    def show(self, value):
        tag = value[0]
        if tag == "n":
            return "n" + number(value[1])
        if tag == "b":
            return "t" if value[1] else "f"
        if tag == "s":
            return "s%d:%s" % (len(value[1].encode("utf-8")), value[1])
        if tag in ("N", "U"):
            return tag
        if tag == "d":
            return "d" + number(value[1])
        obj = value[1]
        if id(obj) in self.ids:
            return "@%d" % self.ids[id(obj)]
        self.ids[id(obj)] = len(self.ids)
        head = "%s#%d" % (obj.kind, self.ids[id(obj)])
        if obj.kind == "x":
            return head + ":" + obj.text
        inner = ",".join(name + "=" + self.show(member) for name, member in obj.members)
        if obj.kind == "a":
            return "%s[%d;%s]" % (head, obj.count, inner)
        return head + "{" + inner + "}"


def main():
    with open(sys.argv[1], "rb") as f:
        reader = Reader(f.read())
    while reader.pos < len(reader.data):
        reader.refs = []
        sys.stdout.write(Printer().show(reader.value()) + "\n")


if __name__ == "__main__":
    main()
