// Feeds arbitrary text to the motion file reader of headless runs. Beyond
// memory safety it keeps its promises: a file it takes has its times in
// order and only finite readings, a line it refuses is named, and every
// sample reaches a provider that started both kinds, once.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/motion/MotionProvider.h"
#include "host/motion/MotionScript.h"

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void countSample(void* context, const host::MotionSample&)
{
    ++*static_cast<size_t*>(context);
}

void checkTaken(host::MotionScript& script)
{
    uint64_t last = 0;
    for (const host::MotionScript::Entry& entry : script.entries()) {
        require(entry.timeMs >= last);
        last = entry.timeMs;
        const int count = entry.sample.kind == host::MotionSample::kAttitude ? 7 : 3;
        for (int i = 0; i < count; ++i)
            require(std::isfinite(entry.sample.values[i]));
    }
    host::MotionProvider provider;
    size_t heard = 0;
    provider.start(host::MotionSample::kAcceleration, 0.01, &countSample, &heard);
    provider.start(host::MotionSample::kAttitude, 0.01, &countSample, &heard);
    script.deliverDue(last / 2, provider);
    script.deliverDue(last, provider);
    require(script.finished() && heard == script.entries().size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<host::MotionScript> script = host::MotionScript::parse(text, &error);
    if (script)
        checkTaken(*script);
    else
        require(error.rfind("line ", 0) == 0);
    return 0;
}
