/*
 * Serves the embedded fallback font by passing its bytes to createMemoryFontSource, tagged
 * FontSource::kMemory.
 */
#include "player/text/fontengine/font/BuiltinFont.h"

#include "player/text/fontengine/font/MemoryFontSource.h"

namespace fontengine {

FontSource* createBuiltinFontSource(FontEngineClientCallbacks* client, int32_t* error)
{
    return createMemoryFontSource(client, error, kBuiltinFontData, kBuiltinFontLength, FontSource::kMemory);
}

} // namespace fontengine
