/*
 * Builds a signature as one collector object whose types and default values lie in the words right
 * behind it. create sizes and zeroes that tail, the setters fill it through write barriers, and
 * gcTrace marks exactly the slots the two counts describe, which is why the counts are const.
 */
#include "vm/core/MethodSignature.h"

#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

MethodSignature::MethodSignature(int32_t paramCount, int32_t optionalCount)
    : m_paramCount(paramCount), m_optionalCount(optionalCount), m_argBytes(8 * paramCount + 8)
{
}

MethodSignature* MethodSignature::create(TVgc::GC* gc, int32_t paramCount, int32_t optionalCount)
{
    // Two parameters with one default take four words: receiver, two parameter types, one default.
    const size_t words = size_t(paramCount) + 1 + size_t(optionalCount);
    void* memory = gc->allocateExtra(sizeof(MethodSignature), words * sizeof(void*),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return new (memory) MethodSignature(paramCount, optionalCount);
}

bool MethodSignature::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_returnType);
    // The bound is inclusive because slot 0 is the receiver. Slots not yet set are still zero from
    // the allocation.
    for (int32_t i = 0; i <= m_paramCount; ++i)
        gc->markReference(types()[i]);
    for (int32_t i = 0; i < m_optionalCount; ++i)
        gc->markAtom(defaults()[i]);
    return false;
}

void MethodSignature::setReturnType(Traits* type)
{
    TVgc::GC::writeBarrier(collector(), this, &m_returnType, type);
}

void MethodSignature::setParamType(int32_t i, Traits* type)
{
    TVgc::GC::writeBarrier(collector(), this, &types()[i], type);
}

void MethodSignature::setOptionalDefault(int32_t i, Atom value)
{
    storeAtomWithBarrier(collector(), this, &defaults()[i], value);
}

void MethodSignature::setFrame(int32_t maxStack, int32_t localCount, int32_t maxScope)
{
    m_maxStack = maxStack;
    m_localCount = localCount;
    m_maxScope = maxScope;
    m_frameSize = maxStack + localCount + maxScope;
}

void MethodSignature::setKind(bool isNative, bool needsArgArray)
{
    m_isNative = isNative;
    m_needsArgArray = needsArgArray;
}

} // namespace razuvez
