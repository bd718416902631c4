// Feeds arbitrary bytes to the script codec of a connection's messages, the
// way server commands and data reach script: the first byte picks the
// owner's encoding (0 or 3) and the content's version (9 or 10), the rest is
// the message, read value by value until it ends or a value fails. Each
// value read is written back through the codec of the same owner.

#include <cstddef>
#include <cstdint>

#include "FuzzedApiCore.h"
#include "player/core/vm/ScriptAmfReader.h"
#include "player/core/vm/ScriptAmfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t encoding = (data[0] & 1) ? 3 : 0;
    const int32_t version = (data[0] & 2) ? 10 : 9;
    const bool remoting = (data[0] & 4) != 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        coreplayer::ScriptAmfReader reader(started.toplevel, data + 1, uint32_t(size - 1), encoding, version);
        coreplayer::ScriptAmfWriter writer(started.toplevel, encoding, remoting, version);
        razuvez::Atom value = razuvez::undefinedAtom;
        while (reader.readValue(value))
            writer.writeValue(value);
    });
    return 0;
}
