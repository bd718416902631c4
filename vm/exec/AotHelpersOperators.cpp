/*
 * Turns operator calls on atoms into plain results: a 0 or 1, an atom or a method environment.
 * Each helper reaches the VmCore or the Toplevel through the frame link's environment and keeps no
 * state of its own.
 */
#include "vm/exec/AotHelpers.h"

#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

VmCore* coreOf(AotFrameLink* link) { return link->env()->core(); }
Toplevel* toplevelOf(AotFrameLink* link) { return link->env()->toplevel(); }

// The class value becomes its instance traits first, so the test is against instances of the
// class; both late type tests rely on this one answer.
bool isOfClass(AotFrameLink* link, Atom value, Atom classValue)
{
    Traits* type = toplevelOf(link)->classInstanceTraits(classValue);
    return coreOf(link)->atomIsOfType(value, type);
}

} // namespace

MethodEnv* aotLookupVTableMethod(AotFrameLink* link, uint32_t dispId, Atom receiver)
{
    return toplevelOf(link)->toDispatchTable(receiver)->methodEnv(dispId);
}

int32_t aotEquals(AotFrameLink* link, Atom a, Atom b) { return coreOf(link)->equals(a, b) == trueAtom ? 1 : 0; }

int32_t aotStrictEquals(AotFrameLink* link, Atom a, Atom b)
{
    return coreOf(link)->strictEquals(a, b) == trueAtom ? 1 : 0;
}

// The undefined answer of a NaN comparison is not false, so both give 0.
int32_t aotLessEquals(AotFrameLink* link, Atom a, Atom b)
{
    // a <= b is asked as "not b < a": for 2 and 3, 3 < 2 answers falseAtom, which gives 1.
    return coreOf(link)->compareLessThan(b, a) == falseAtom ? 1 : 0;
}

int32_t aotGreaterEquals(AotFrameLink* link, Atom a, Atom b)
{
    // The operands keep their order here: 3 and 3 answer falseAtom for 3 < 3, which gives 1.
    return coreOf(link)->compareLessThan(a, b) == falseAtom ? 1 : 0;
}

int32_t aotInstanceOf(AotFrameLink* link, Atom value, Atom type)
{
    return toplevelOf(link)->instanceOf(value, type) == trueAtom ? 1 : 0;
}

int32_t aotIsTypeLate(AotFrameLink* link, Atom value, Atom classValue)
{
    return isOfClass(link, value, classValue) ? 1 : 0;
}

Atom aotAsTypeLate(AotFrameLink* link, Atom value, Atom classValue)
{
    return isOfClass(link, value, classValue) ? value : nullObjectAtom;
}

int32_t aotIn(AotFrameLink* link, Atom name, Atom object) { return toplevelOf(link)->hasProperty(name, object) ? 1 : 0; }

} // namespace razuvez
