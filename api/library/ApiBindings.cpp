#include "api/library/ApiBindings.h"

#include "api/ApiIndices.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

// Generated with the block: one entry per method, filled by registrations.
extern const void* kApiAbcRecordMethods[];

namespace {

// Constant-initialised, so that registrations of files initialised earlier
// find the tables ready. Each keeps its end entry behind the last one.
struct MethodTable {
    razuvez::NativeMethodBinding entries[kMethodCount + 1];
    uint32_t count;
    bool registered[kMethodCount];
};

struct ClassTable {
    razuvez::NativeClassBinding entries[kClassCount + 1];
    uint32_t count;
    bool registered[kClassCount];
};

constinit MethodTable methodTable{};
constinit ClassTable classTable{};
constinit PlayerHostServices* hostServices = nullptr;

constexpr razuvez::NativeMethodBinding kEndOfMethods{nullptr, 0, nullptr, razuvez::NativeMethodBinding::kEndOfTable,
                                                     0};
constexpr razuvez::NativeClassBinding kEndOfClasses{nullptr, razuvez::NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0,
                                                    0, 0, 0};

void claim(bool* registered, uint32_t size, int32_t index, const char* what)
{
    if (index < 0 || uint32_t(index) >= size || registered[index])
        TVgc::GCHeap::failInconsistentState(what);
    registered[index] = true;
}

void registerNative(const razuvez::NativeMethodBinding& binding)
{
    claim(methodTable.registered, kMethodCount, binding.methodIndex, "API native registered twice or outside the block");
    methodTable.entries[methodTable.count++] = binding;
    methodTable.entries[methodTable.count] = kEndOfMethods;
}

void registerCompiled(const razuvez::builtin::CompiledMethodEntry& entry)
{
    if (entry.methodIndex < 0 || uint32_t(entry.methodIndex) >= kMethodCount || kApiAbcRecordMethods[entry.methodIndex])
        TVgc::GCHeap::failInconsistentState("API compiled method registered twice or outside the block");
    kApiAbcRecordMethods[entry.methodIndex] = entry.code;
}

void registerClass(const razuvez::NativeClassBinding& binding)
{
    claim(classTable.registered, kClassCount, binding.classIndex, "API class binding registered twice or outside the block");
    classTable.entries[classTable.count++] = binding;
    classTable.entries[classTable.count] = kEndOfClasses;
}

} // namespace

ApiBindings::ApiBindings(std::initializer_list<razuvez::NativeMethodBinding> natives,
                         std::initializer_list<razuvez::builtin::CompiledMethodEntry> compiledMethods,
                         std::initializer_list<razuvez::NativeClassBinding> classes)
{
    for (const razuvez::NativeMethodBinding& binding : natives)
        registerNative(binding);
    for (const razuvez::builtin::CompiledMethodEntry& entry : compiledMethods)
        registerCompiled(entry);
    for (const razuvez::NativeClassBinding& binding : classes)
        registerClass(binding);
}

const razuvez::NativeMethodBinding* nativeMethodBindings()
{
    return methodTable.count ? methodTable.entries : &kEndOfMethods;
}

const razuvez::NativeClassBinding* nativeClassBindings()
{
    return classTable.count ? classTable.entries : &kEndOfClasses;
}

void registerHostServices(PlayerHostServices* services)
{
    if (hostServices)
        TVgc::GCHeap::failInconsistentState("API host services registered twice");
    hostServices = services;
}

PlayerHostServices* registeredHostServices() { return hostServices; }

} // namespace coreplayer::api
