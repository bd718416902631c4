// Feeds arbitrary bytes to the player's AMF0 reader, the way in of values
// from shared objects, remote calls and byte streams of objectEncoding 0: a
// refusal is a script error caught here.

#include <cstddef>
#include <cstdint>

#include "FuzzedBuiltinCore.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "vm/builtins/bytes/SpanInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    razuvez::FuzzedBuiltinCore::run([&](razuvez::Toplevel* toplevel) {
        razuvez::SpanInput input(toplevel, data, uint32_t(size));
        coreplayer::PlayerAmf0Reader(toplevel, input).readValue();
    });
    return 0;
}
