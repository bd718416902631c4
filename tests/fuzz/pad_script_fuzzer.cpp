// Feeds arbitrary text to the pad file reader of headless runs. Beyond
// memory safety it keeps its promises: a file it takes has its times in
// order, attaches one pad at a time and names a pad before every press,
// release and detach; a line it refuses is named. Nothing is played: a pad
// file attaches pads only when a run plays it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/gamecontroller/PadScript.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkTaken(const host::PadScript& script)
{
    uint64_t last = 0;
    bool attached = false;
    for (const host::PadScript::Entry& entry : script.entries()) {
        require(entry.timeMs >= last);
        last = entry.timeMs;
        const bool attach = entry.kind == host::PadScript::Kind::kAttach;
        require(attach != attached);
        require(!attach || !entry.name.empty());
        if (attach || entry.kind == host::PadScript::Kind::kDetach)
            attached = attach;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<host::PadScript> script = host::PadScript::parse(text, &error);
    if (script)
        checkTaken(*script);
    else
        require(error.rfind("line ", 0) == 0);
    return 0;
}
