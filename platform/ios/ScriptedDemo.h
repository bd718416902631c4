#pragma once

// The compiled code of the scripted demo movie (tools/swf/demo/scripted.swfd),
// whose DoABC stub names this block: its document class Scripted, a Sprite
// that draws a ground, a square that runs along the stage on every frame
// and a ball that hops at each touch or mouse press on it.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindScriptedDemo();

} // namespace vyr
