/*
 * Gives script a RegExp instance whose matching is done by the pattern object it holds by value.
 * exec runs the pattern on a subject and fills a RegExpMatch, which matchArray turns into the
 * script-visible Array; execNative adds only the conversion to an atom. Flags and lastIndex are
 * kept in the pattern, so the property natives simply forward to it.
 */
#include "vm/builtins/RegExpObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"

namespace razuvez {

RegExpObject::RegExpObject(DispatchTable* dispatchTable, VmObject* delegate, String* source, String* flags)
    : VmObject(dispatchTable, delegate), m_pattern(core(), toplevel(), source, flags)
{
}

RegExpObject::RegExpObject(DispatchTable* dispatchTable, VmObject* delegate, const RegExpObject& other)
    : VmObject(dispatchTable, delegate), m_pattern(other.m_pattern)
{
}

RegExpObject* RegExpObject::fromAtom(Atom value)
{
    // atomObject may be applied only to an object atom, so strings, numbers and the like leave
    // here.
    if (!isObjectAtom(value))
        return nullptr;
    VmObject* object = atomObject(value);
    // The walk over the base Traits accepts instances of subclasses too: the subclass itself does
    // not match, but a base further up does.
    for (const Traits* traits = object->traits(); traits; traits = traits->base()) {
        if (traits->builtinType() == BuiltinType::RegExp)
            return static_cast<RegExpObject*>(object);
    }
    return nullptr;
}

bool RegExpObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    // The pattern is traced on the call with cursor 0 only, while the base class gets each cursor
    // and decides the result.
    if (cursor == 0)
        m_pattern.trace(gc);
    return VmObject::gcTrace(gc, cursor);
}

ArrayObject* RegExpObject::matchArray(Toplevel* toplevel, const RegExpMatch& match)
{
    VmCore* core = toplevel->core();
    const uint32_t count = match.groups.length();
    ArrayObject* array = ArrayClass::of(toplevel)->newArray(count);
    for (uint32_t i = 0; i < count; ++i)
        array->setByIndex(i, match.groups.get(i));
    array->setByAtom(core->internCString("index")->toAtom(), intAtom(match.index));
    array->setByAtom(core->internCString("input")->toAtom(), match.input->toAtom());
    // namedGroups alternates name and value: with length 4 the pairs start at 0 and 2. Testing i +
    // 1 rather than subtracting from the unsigned length keeps an empty list from wrapping around.
    // These stores come last, so a group named "index" replaces the position stored above.
    for (uint32_t i = 0; i + 1 < match.namedGroups.length(); i += 2)
        array->setByAtom(match.namedGroups.get(i), match.namedGroups.get(i + 1));
    return array;
}

ArrayObject* RegExpObject::exec(String* subject)
{
    RegExpMatch match(core()->gc());
    if (!m_pattern.exec(subject, match))
        return nullptr;
    return matchArray(toplevel(), match);
}

String* RegExpObject::source(RegExpObject* self, MethodEnv*) { return self->m_pattern.source(); }
bool RegExpObject::global(RegExpObject* self, MethodEnv*) { return self->m_pattern.global(); }
bool RegExpObject::ignoreCase(RegExpObject* self, MethodEnv*) { return self->m_pattern.ignoreCase(); }
bool RegExpObject::multiline(RegExpObject* self, MethodEnv*) { return self->m_pattern.multiline(); }
bool RegExpObject::dotall(RegExpObject* self, MethodEnv*) { return self->m_pattern.dotall(); }
bool RegExpObject::extended(RegExpObject* self, MethodEnv*) { return self->m_pattern.extended(); }
int32_t RegExpObject::lastIndex(RegExpObject* self, MethodEnv*) { return self->m_pattern.lastIndex(); }
void RegExpObject::setLastIndex(RegExpObject* self, int32_t index, MethodEnv*) { self->m_pattern.setLastIndex(index); }

Atom RegExpObject::execNative(RegExpObject* self, String* subject, MethodEnv*)
{
    // A failed match reaches script as null, not as an empty Array.
    ArrayObject* result = self->exec(subject);
    return result ? result->toAtom() : nullObjectAtom;
}

} // namespace razuvez
