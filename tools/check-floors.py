#!/usr/bin/env python3
"""Fails on any include that runs from a lower floor of the house to a higher one.

The floors, lowest first, are the one list below; a folder may include its own
floor and the floors beneath it. Tests, benchmarks, tools and fuzz targets stand
on top of every floor and are not checked. Only quoted includes of the
project's own folders count: system and library headers have no floor.
"""
import pathlib
import re
import sys

FLOORS = ["host", "vm", "player", "api", "game", "platform/ios"]

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(path):
    """The floor index of a path from the repository's root, or None."""
    for index in range(len(FLOORS) - 1, -1, -1):
        floor = FLOORS[index]
        if path == floor or path.startswith(floor + "/"):
            return index
    return None


def upward_includes(root):
    for index, floor in enumerate(FLOORS):
        for source in sorted((root / floor).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            if floor_of(relative) != index:
                continue  # a higher floor nested in this one's folder
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = floor_of(match.group(1))
                if included is not None and included > index:
                    yield relative, number, match.group(1), floor, FLOORS[included]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = list(upward_includes(root))
    for source, number, included, floor, higher in found:
        print(f"{source}:{number}: includes {included}: {floor} may not include {higher}", file=sys.stderr)
    if found:
        print(f"{len(found)} includes run up the floors ({' < '.join(FLOORS)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
