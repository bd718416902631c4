// Feeds arbitrary bytes to the older engine's AMF0 reader, the way in of
// shared-object files and remote shared-object messages: the first byte
// picks the movie's version and what the rest is read as (one value, a
// file's tag header and shared-object data, or dirty records), then what
// was read is written again, which must not fail on a graph the reader
// built.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzLegacyPlayer.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/amf/AmfZeroStream.h"

namespace coreplayer {
namespace {

void readAndWriteBack(CorePlayer& player, const uint8_t* data, int32_t size, uint8_t mode)
{
    AmfZeroStream reader(player, data, size, mode & 1);
    ScriptAtom value = ScriptAtom::undefined();
    if (mode & 2) {
        ScriptAtom holder = ScriptAtom::newObject(player);
        holder.asObject()->setVariable(player.internAtom("data"), ScriptAtom::newObject(player), 0);
        AmfSharedObjectFields shared;
        shared.object = holder.asObject();
        uint32_t length = 0;
        reader.stream().readTagHeader(length);
        reader.readSharedObjectData(shared, size, true);
        AmfZeroStream dirty(player, false);
        dirty.stream().limitGrowth(1 << 18);
        dirty.writeDirtyRecords(shared, true);
        value.assign(holder);
    } else {
        reader.readValue(value);
    }
    // A sparse array of a huge length is a long strict array: the bound
    // stops it as a buffer that cannot grow.
    AmfZeroStream writer(player, mode & 1);
    writer.stream().limitGrowth(1 << 18);
    writer.writeValue(value, true);
    value.clear();
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coreplayer;
    if (size < 1 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    withLegacyPlayer(5 + (mode >> 4) % 6, [&](CorePlayer& player) {
        readAndWriteBack(player, data + 1, int32_t(size - 1), mode);
    });
    return 0;
}
