/*
 * Writes value slots inside collector objects. The setters build a value and pass it to assign,
 * which drops writes that change nothing; storeCounted then does the counting, the barrier and the
 * write. setBoundName goes to storeCounted directly, so it stores even an equal value.
 */
#include "player/core/legacy/RCScriptAtom.h"

#include "player/core/legacy/ScriptValueBox.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

bool tagIsCounted(uint64_t word)
{
    // Accepts tags 6 and 7, the two with both bits set.
    return (word & 6) == 6;
}

// Integers, constants and handles move no count and need no barrier.
bool tagNeedsNoBarrier(uint64_t word)
{
    const uint64_t tag = word & 7;
    return tag == 0 || tag == 2 || tag == 3;
}

TVgc::RCObject* countedTarget(uint64_t word)
{
    // Clears the tag to get the address: 0x1006 gives 0x1000. A word below 8 is a bare tag with no
    // object behind it.
    return word >= 8 ? reinterpret_cast<TVgc::RCObject*>(word & ~uint64_t(7)) : nullptr;
}

} // namespace

void RCScriptAtom::assign(ScriptAtom value)
{
    const ScriptAtom old = seen();
    if (value == old)
        return;
    if (ScriptValueBox* box = value.asBox(); box && ScriptAtom(box->value) == old)
        return;
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    storeCounted(gc, gc->findObjectStart(this), value);
}

void RCScriptAtom::storeCounted(TVgc::GC* gc, const void* container, ScriptAtom value)
{
    // The new target is counted before the old one is released; otherwise storing the same object
    // again, or one kept alive only by the old value, could destroy it midway.
    if (tagIsCounted(value.bits))
        if (TVgc::RCObject* target = countedTarget(value.bits))
            target->incrementRef();
    const uint64_t old = bits;
    if (!tagNeedsNoBarrier(value.bits) && gc->isMarking() && container)
        TVgc::barrier::regrayIfBlack(gc, container);
    bits = value.bits;
    if (tagIsCounted(old))
        if (TVgc::RCObject* target = countedTarget(old))
            target->decrementRef();
}

void RCScriptAtom::setBoundName(CorePlayer& player, ScriptAtom name)
{
    const ScriptAtom bound = ScriptAtom::boundValue(player, *this, name);
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    storeCounted(gc, gc->findObjectStart(this), bound);
}

void RCScriptAtom::setUtf8(CorePlayer& player, const char* text, int32_t swfVersion)
{
    assign(ScriptAtom::fromUtf8(player, text, swfVersion));
}

void RCScriptAtom::setObject(ScriptObject* object)
{
    assign(object ? ScriptAtom::fromObject(object) : ScriptAtom::undefined());
}

} // namespace coreplayer
