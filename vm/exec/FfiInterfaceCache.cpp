/*
 * Calls native functions through libffi, keeping prepared call interfaces so that a repeated shape
 * need not be prepared again. A shape is packed into a 64-bit key from its parameter count, result
 * kind, extra-values flag and argument kinds, and call looks the key up in a fixed open-addressing
 * table. Shapes too long for a key, or new ones arriving when the table has filled, get an
 * interface for that one call. Signatures with equal kinds share an entry, whatever their classes.
 */
#include "vm/exec/FfiInterfaceCache.h"

#include <ffi.h>

#include "vm/abc/Traits.h"
#include "vm/core/MethodSignature.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

namespace {

// Receiver and parameters, two bits each, must fit the key.
constexpr int32_t kMaxKeyedValues = 24;
// The keyed values, the extra values' address and count, the environment.
constexpr int32_t kMaxCachedTypes = kMaxKeyedValues + 3;
// Keeps a real key from being 0, which marks both a free slot and a shape without a key.
constexpr uint64_t kKeyPresent = uint64_t(1) << 63;

FfiValueKind argumentKind(const Traits* type)
{
    switch (type ? type->builtinType() : BuiltinType::Any) {
    case BuiltinType::Int:
        return FfiValueKind::Int32;
    case BuiltinType::Uint:
    case BuiltinType::Boolean:
        return FfiValueKind::Uint32;
    case BuiltinType::Number:
        return FfiValueKind::Double;
    default:
        return FfiValueKind::Word;
    }
}

FfiValueKind resultKind(const Traits* type)
{
    if (type && type->builtinType() == BuiltinType::Boolean)
        return FfiValueKind::Bool;
    return argumentKind(type);
}

ffi_type* ffiTypeOf(FfiValueKind kind)
{
    switch (kind) {
    case FfiValueKind::Int32:
        return &ffi_type_sint32;
    case FfiValueKind::Uint32:
        return &ffi_type_uint32;
    case FfiValueKind::Double:
        return &ffi_type_double;
    case FfiValueKind::Bool:
        return &ffi_type_uint8;
    case FfiValueKind::Word:
        break;
    }
    return &ffi_type_pointer;
}

// 0 for a shape too long to key.
uint64_t keyOf(const FfiCallShape& shape)
{
    if (shape.paramCount + 1 > kMaxKeyedValues)
        return 0;
    // Bits 0 to 4 hold the parameter count, at most 23, bits 5 to 7 the result and bit 8 the flag.
    // Two bits per value follow: with two parameters they start at 9, 11 and 13; with 23 the last
    // pair is 55 and 56, clear of bit 63.
    uint64_t key = kKeyPresent | uint64_t(shape.paramCount) | uint64_t(shape.result) << 5 |
                   uint64_t(shape.passesExtraValues) << 8;
    for (int32_t i = 0; i <= shape.paramCount; ++i)
        key |= uint64_t(argumentKind(shape.signature->paramType(i))) << (9 + 2 * i);
    return key;
}

void fillTypes(const FfiCallShape& shape, ffi_type** types)
{
    // The order must match the values array handed to call. Two parameters with extra values give
    // 3 + 2 + 1 = 6 types, the environment last.
    int32_t n = 0;
    for (int32_t i = 0; i <= shape.paramCount; ++i)
        types[n++] = ffiTypeOf(argumentKind(shape.signature->paramType(i)));
    if (shape.passesExtraValues) {
        types[n++] = &ffi_type_pointer;
        types[n++] = &ffi_type_sint32;
    }
    types[n] = &ffi_type_pointer;
}

void prepare(ffi_cif* cif, const FfiCallShape& shape, ffi_type** types)
{
    fillTypes(shape, types);
    // libffi keeps the types pointer in the cif, so the array must live as long as the cif does;
    // Entry stores the two together.
    if (ffi_prep_cif(cif, FFI_DEFAULT_ABI, unsigned(shape.valueCount()), ffiTypeOf(shape.result), types) != FFI_OK)
        TVgc::GCHeap::failInconsistentState("native call interface refused");
}

uint64_t callThrough(ffi_cif* cif, void (*code)(), void** values)
{
    // libffi widens small integer results to a full ffi_arg.
    uint64_t result = 0;
    // The eight bytes also take a double, whose bits are then returned unchanged in the integer.
    ffi_call(cif, code, &result, values);
    return result;
}

} // namespace

struct FfiInterfaceCache::Entry {
    uint64_t key;
    ffi_cif cif;
    ffi_type* types[kMaxCachedTypes];
};

FfiCallShape FfiCallShape::of(const MethodSignature* signature, bool passesExtraValues)
{
    return {signature, signature->paramCount(), passesExtraValues, resultKind(signature->returnType())};
}

FfiInterfaceCache::FfiInterfaceCache()
    : m_entries(static_cast<Entry*>(TVgc::systemAlloc(sizeof(Entry) * kCapacity, 1)))
{
}

FfiInterfaceCache::~FfiInterfaceCache() { TVgc::systemFree(m_entries); }

uint64_t FfiInterfaceCache::call(TVgc::GC* gc, const FfiCallShape& shape, void (*code)(), void** values)
{
    const uint64_t key = keyOf(shape);
    if (Entry* entry = key ? findOrPrepare(shape, key) : nullptr)
        return callThrough(&entry->cif, code, values);
    // A handler may leave by a script error: the type list goes where the
    // error's TryFrame releases it.
    NativeArgumentBuffer types(gc, uint64_t(shape.valueCount()));
    ffi_cif cif;
    prepare(&cif, shape, reinterpret_cast<ffi_type**>(types.slots()));
    return callThrough(&cif, code, values);
}

// Open addressing; null once the table is full, and the shape is then
// prepared for the call alone.
FfiInterfaceCache::Entry* FfiInterfaceCache::findOrPrepare(const FfiCallShape& shape, uint64_t key)
{
    // The product's top seven bits choose the slot; the mask works as a wrap only if kCapacity is
    // a power of two.
    uint32_t index = uint32_t((key * 0x9E3779B97F4A7C15ull) >> 57) & (kCapacity - 1);
    for (uint32_t probes = 0; probes < kCapacity; ++probes, index = (index + 1) & (kCapacity - 1)) {
        Entry& entry = m_entries[index];
        if (entry.key == key)
            return &entry;
        if (entry.key)
            continue;
        // Full means three quarters taken. This is tested only at a free slot, so shapes stored
        // earlier are still found.
        if (m_count * 4 >= kCapacity * 3)
            return nullptr;
        prepare(&entry.cif, shape, entry.types);
        // Set after prepare, so a slot with a key holds a finished interface.
        entry.key = key;
        ++m_count;
        return &entry;
    }
    return nullptr;
}

} // namespace razuvez
