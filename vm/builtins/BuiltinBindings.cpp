/*
 * Collects the registrations of all builtin classes into static tables while module initialisers
 * run. Native methods and classes are appended in order of registration and read back as
 * terminated lists, while compiled code goes straight into the block's record array at its method
 * index. A bad or repeated index stops the process.
 */
#include "vm/builtins/BuiltinBindings.h"

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/BuiltinLibrary.h"
#include "vm/gc/GCHeap.h"

namespace razuvez::builtin {

namespace {

// Constant-initialised storage: module initialisers of other files may
// register before this file's own initialisers run. Each table keeps its
// end entry behind the last registration.
struct MethodTable {
    // The extra entry holds the terminator when every method is registered. claim accepts each
    // index once, so count cannot pass kMethodCount.
    NativeMethodBinding entries[kMethodCount + 1];
    uint32_t count;
    bool registered[kMethodCount];
};

struct ClassTable {
    NativeClassBinding entries[kClassCount + 1];
    uint32_t count;
    bool registered[kClassCount];
};

constinit MethodTable methodTable{};
constinit ClassTable classTable{};

constexpr NativeMethodBinding kEndOfMethods{nullptr, 0, nullptr, NativeMethodBinding::kEndOfTable, 0};
constexpr NativeClassBinding kEndOfClasses{nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0};

// A second registration of the index, or one outside the block, means the
// tables and the block disagree.
void claim(bool* registered, uint32_t size, int32_t index, const char* what)
{
    // The range tests come first so that registered is never read out of bounds.
    if (index < 0 || uint32_t(index) >= size || registered[index])
        TVgc::GCHeap::failInconsistentState(what);
    registered[index] = true;
}

void registerNative(const NativeMethodBinding& binding)
{
    claim(methodTable.registered, kMethodCount, binding.methodIndex, "builtin native method registered twice or outside the block");
    methodTable.entries[methodTable.count++] = binding;
    // Overwritten by the next registration, so the list is terminated after each step: with 3
    // entries the end entry sits at index 3.
    methodTable.entries[methodTable.count] = kEndOfMethods;
}

void registerCompiled(const CompiledMethodEntry& entry)
{
    // The record array doubles as its own registered flags: a non-null slot is already taken.
    if (entry.methodIndex < 0 || uint32_t(entry.methodIndex) >= kMethodCount || kBuiltinAbcRecordMethods[entry.methodIndex])
        TVgc::GCHeap::failInconsistentState("builtin compiled method registered twice or outside the block");
    kBuiltinAbcRecordMethods[entry.methodIndex] = entry.code;
}

void registerClass(const NativeClassBinding& binding)
{
    claim(classTable.registered, kClassCount, binding.classIndex, "builtin class binding registered twice or outside the block");
    classTable.entries[classTable.count++] = binding;
    classTable.entries[classTable.count] = kEndOfClasses;
}

} // namespace

// The lists are only read during construction; their entries are copied into the tables, so the
// temporaries may go afterwards.
BuiltinBindings::BuiltinBindings(std::initializer_list<NativeMethodBinding> natives,
                                 std::initializer_list<CompiledMethodEntry> compiledMethods,
                                 std::initializer_list<NativeClassBinding> classes)
{
    for (const NativeMethodBinding& binding : natives)
        registerNative(binding);
    for (const CompiledMethodEntry& entry : compiledMethods)
        registerCompiled(entry);
    for (const NativeClassBinding& binding : classes)
        registerClass(binding);
}

const NativeMethodBinding* nativeMethodBindings()
{
    // An empty table is still all zeros, and its first entry would read as method index 0 instead
    // of the end, so the constant end entry is returned.
    return methodTable.count ? methodTable.entries : &kEndOfMethods;
}

const NativeClassBinding* nativeClassBindings()
{
    // As for methods, a zeroed first entry would pass for class index 0.
    return classTable.count ? classTable.entries : &kEndOfClasses;
}

uint32_t nativeMethodBindingCount()
{
    return methodTable.count;
}

uint32_t nativeClassBindingCount()
{
    return classTable.count;
}

} // namespace razuvez::builtin
