#pragma once

// The small compiled program that the main program runs once the builtin
// library is up: its block is loaded the way a movie's DoABC stub loads a
// game block, into a child of the builtin domain.

namespace razuvez {
class Toplevel;
class VmCore;
}

namespace vyr {

// Prints what the program did; false when it raised an error.
bool runDemoProgram(razuvez::VmCore* core, razuvez::Toplevel* toplevel);

} // namespace vyr
