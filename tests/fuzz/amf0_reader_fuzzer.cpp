// Feeds arbitrary bytes to the player's AMF0 reader, the way in of values
// from shared objects, remote calls and byte streams of objectEncoding 0: a
// refusal is a script error caught here. The reader works for a player's
// toplevel (it makes XMLDocuments from their text), so it runs on a
// player's VM core with the API library started once.

#include <cstddef>
#include <cstdint>

#include "FuzzedApiCore.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "vm/builtins/bytes/SpanInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        razuvez::SpanInput input(started.toplevel, data, uint32_t(size));
        coreplayer::PlayerAmf0Reader(started.toplevel, input).readValue();
    });
    return 0;
}
