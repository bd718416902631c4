#include "player/core/legacy/ScriptVariable.h"

#include "player/core/legacy/ScriptObject.h"
#include "vm/gc/GC.h"

namespace coreplayer {

ScriptAtom ScriptVariable::nameAtom() const
{
    StringRep16* body = name();
    return body ? ScriptAtom::fromName(body) : ScriptAtom::undefined();
}

uint32_t ScriptVariable::flags() const
{
    if (ScriptVariableExtension* extended = extension())
        return extended->flags;
    return uint32_t(nameWord & kLowFlagMask);
}

ScriptVariableExtension* ScriptVariable::ensureExtension(ScriptObject& owner)
{
    if (ScriptVariableExtension* extended = extension())
        return extended;
    auto* extended = new (owner.collector(), TVgc::GC::ContainsPointers) ScriptVariableExtension();
    extended->name = name();
    extended->flags = uint16_t(nameWord & kLowFlagMask);
    owner.storeInTable(&nameWord, reinterpret_cast<uintptr_t>(extended) | kExtended | (nameWord & kLowFlagMask));
    return extended;
}

void ScriptVariable::setFlags(ScriptObject& owner, uint32_t bits)
{
    bits &= 0xffff;
    if (bits & ~uint32_t(kLowFlagMask) || extension())
        ensureExtension(owner)->flags |= uint16_t(bits);
    nameWord |= bits & kLowFlagMask;
}

void ScriptVariable::clearFlags(uint32_t bits)
{
    if (ScriptVariableExtension* extended = extension())
        extended->flags &= uint16_t(~bits);
    nameWord &= ~uintptr_t(bits & kLowFlagMask);
}

void ScriptVariable::setName(ScriptObject& owner, StringRep16* body)
{
    if (ScriptVariableExtension* extended = extension()) {
        extended->name = body;
        extended->flags = 0;
        nameWord &= ~kLowFlagMask;
        return;
    }
    owner.storeInTable(&nameWord, reinterpret_cast<uintptr_t>(body));
}

void ScriptVariable::clear()
{
    // The extension is left to the collector: a dying owner's may be dead too.
    value.clear();
    nameWord = 0;
    debugIds[0] = debugIds[1] = 0;
}

uint8_t ScriptVariable::syncFlags() const
{
    ScriptVariableExtension* extended = extension();
    return extended ? extended->syncFlags : 0;
}

void ScriptVariable::setSyncFlags(ScriptObject& owner, uint8_t flags)
{
    if (flags || extension())
        ensureExtension(owner)->syncFlags = flags;
}

} // namespace coreplayer
