#!/usr/bin/env python3
"""The floor check over small trees: which includes it refuses and which it lets pass."""
import importlib.util
import pathlib
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[3]
spec = importlib.util.spec_from_file_location("check_floors", ROOT / "tools" / "check-floors.py")
check_floors = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_floors)

# (source file, its line, refused)
CASES = [
    ("player/core/A.cpp", '#include "host/mach/MachClock.h"', False),
    ("player/core/A.cpp", '#include "player/core/B.h"', False),
    ("platform/ios/A.cpp", '#include "game/library/GameBindings.h"', False),
    ("game/A.cpp", '#include "api/external/ZREInterface.h"', False),
    ("host/mach/A.cpp", '#include "vm/gc/GC.h"', True),
    ("vm/gc/A.h", '#include "player/core/player/CorePlayer.h"', True),
    ("player/core/vm/A.cpp", '#include "api/ApiIndices.h"', True),
    ("game/extensions/A.cpp", '#include "platform/ios/extensions/X.h"', True),
    ("api/net/A.cpp", '#  include "game/GameIndices.h"', True),
    ("host/view/A.h", '#include "platform/ios/CTStageView.h"', True),
    ("host/view/A.h", '#include <player/core/B.h>', False),
    ("host/view/A.h", '// #include "player/core/B.h"', False),
    ("tests/host/A.cpp", '#include "platform/ios/CTGlobals.h"', False),
    ("bench/A.cpp", '#include "game/library/GameBindings.h"', False),
    ("tools/swf/A.cpp", '#include "player/swf/SwfStream.h"', False),
]


class FloorCheckTest(unittest.TestCase):
    def test_each_include_is_refused_only_when_it_runs_up(self):
        for source, line, refused in CASES:
            with self.subTest(source=source, line=line), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                path = root / source
                path.parent.mkdir(parents=True)
                path.write_text(line + "\n")
                found = list(check_floors.upward_includes(root))
                self.assertEqual(bool(found), refused, found)

    def test_a_refusal_names_the_file_the_line_and_both_floors(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "vm" / "core").mkdir(parents=True)
            (root / "vm" / "core" / "A.cpp").write_text('#include "vm/core/A.h"\n\n#include "api/B.h"\n')
            self.assertEqual(list(check_floors.upward_includes(root)),
                             [("vm/core/A.cpp", 3, "api/B.h", "vm", "api")])


if __name__ == "__main__":
    sys.exit(unittest.main())
