/*
 * Writes and reads a location in either form; both sides must agree on wide, because the data does
 * not say which it is.
 */
#include "player/core/debugger/DebuggerLocation.h"

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerPayloadReader.h"

namespace coreplayer {

void DebuggerLocation::appendTo(DataRecorder& recorder, bool wide) const
{
    if (!wide) {
        recorder.appendU32(packed());
        return;
    }
    recorder.appendU32(file);
    recorder.appendU32(line);
}

DebuggerLocation DebuggerLocation::read(DebuggerPayloadReader& reader, bool wide)
{
    if (!wide)
        return fromPacked(reader.readU32());
    // The file word comes first, matching the order in appendTo.
    const uint32_t file = reader.readU32();
    return {file, reader.readU32()};
}

} // namespace coreplayer
