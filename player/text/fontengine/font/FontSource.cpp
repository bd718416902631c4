/*
 * Creates table readers bound to a source, and destroys sources.
 */
#include "player/text/fontengine/font/FontSource.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kTableReader, 2000};
}

FontTableReader* FontSource::getTableReader(FontEngineClientCallbacks* client, int32_t* error, int32_t faceIndex,
                                            uint32_t tag)
{
    if (hasError(error))
        return nullptr;
    // Constructing the reader fetches no table bytes, so doing it before the table check costs
    // only the allocation.
    FontTableReader* reader = constructInClientMemory<FontTableReader>(client, client, this, faceIndex, tag);
    if (!reader) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    // Null with a clear error means the table is absent; a failed check leaves its error for the
    // caller.
    if (!hasTable(error, faceIndex, tag)) {
        reader->destroy();
        return nullptr;
    }
    return reader;
}

void destroyFontSource(FontSource* source)
{
    if (source)
        source->destroy();
}

} // namespace fontengine
