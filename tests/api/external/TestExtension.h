#pragma once

// A native extension the tests register under "test.ext": its functions run
// what the running test put in `probe`, inside a real call of the context,
// and it counts its hooks.

#include <functional>
#include <string>
#include <vector>

#include "api/external/NativeExtension.h"
#include "api/external/ZREInterface.h"

namespace coreplayer::api::test {

struct ExtensionJournal {
    int32_t initializerCalls = 0;
    int32_t contextFinalizerCalls = 0;
    std::string contextType;
    ZREContext context = nullptr;
    // What the functions of the context run; each gets its own name.
    std::function<ZREObject(const std::string& name, uint32_t argc, ZREObject argv[])> probe;
    bool hasInitializer = true;
};

inline ExtensionJournal journal;

inline ZREObject probeFunction(ZREContext, void* data, uint32_t argc, ZREObject argv[])
{
    const std::string name = static_cast<const char*>(data);
    return journal.probe ? journal.probe(name, argc, argv) : nullptr;
}

// "echo" answers its first argument; "first" is listed twice, the second
// one answering true.
inline ZREObject echoFunction(ZREContext, void*, uint32_t argc, ZREObject argv[]) { return argc ? argv[0] : nullptr; }

inline ZREObject trueFunction(ZREContext, void*, uint32_t, ZREObject[])
{
    ZREObject made = nullptr;
    ZRENewObjectFromBool(1, &made);
    return made;
}

inline const ZREFunctionEntry kTestFunctions[] = {
    {reinterpret_cast<const uint8_t*>("probe"), const_cast<char*>("probe"), &probeFunction},
    {reinterpret_cast<const uint8_t*>("first"), const_cast<char*>("first"), &probeFunction},
    {reinterpret_cast<const uint8_t*>("first"), nullptr, &trueFunction},
    {reinterpret_cast<const uint8_t*>("echo"), nullptr, &echoFunction},
};

inline void testContextInitializer(void*, const uint8_t* type, ZREContext context, uint32_t* count,
                                   const ZREFunctionEntry** functions)
{
    journal.contextType = reinterpret_cast<const char*>(type);
    journal.context = context;
    *count = uint32_t(std::size(kTestFunctions));
    *functions = kTestFunctions;
}

inline void testContextFinalizer(ZREContext) { ++journal.contextFinalizerCalls; }

inline void testInitializer(void** data, ZREContextInitializer* initializer, ZREContextFinalizer* finalizer)
{
    ++journal.initializerCalls;
    *data = nullptr;
    *initializer = &testContextInitializer;
    *finalizer = &testContextFinalizer;
}

class TestExtension final : public NativeExtension {
public:
    explicit TestExtension(const char* id = "test.ext")
        : NativeExtension({id, std::string("/extensions/") + id, false, "", "init", ""})
    {
    }

protected:
    ZREInitializer resolveInitializer() override { return journal.hasInitializer ? &testInitializer : nullptr; }
    ZREFinalizer resolveFinalizer() override { return nullptr; }
};

} // namespace coreplayer::api::test
