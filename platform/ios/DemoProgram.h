#pragma once

// The small compiled program that the main program runs once the builtin
// library is up: its block is loaded the way a movie's DoABC stub loads a
// game block, into a child of the builtin domain.

namespace razuvez {
struct CompiledAbcRecord;
class Toplevel;
class VmCore;
}

namespace vyr {

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before the program runs.
const razuvez::CompiledAbcRecord* bindDemoProgram();

// Prints what the program did; false when it raised an error.
bool runDemoProgram(razuvez::VmCore* core, razuvez::Toplevel* toplevel);

} // namespace vyr
