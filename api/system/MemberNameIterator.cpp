/*
 * Walks the names bound by a traits and its bases through the VM's iteration hooks: nextIndex
 * finds the next used slot in the current name table, and valueAtIndex turns that slot into a
 * QName. Both depend on m_traits, which nextIndex moves to the base once a table runs out, so an
 * index only has meaning until the next call of nextIndex. The walk uses the object up: once
 * m_traits is null, nextIndex keeps answering 0.
 */
#include "api/system/MemberNameIterator.h"

#include "api/system/SingletonTable.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

MemberNameIterator* MemberNameIterator::make(razuvez::Toplevel* toplevel, razuvez::Traits* traits)
{
    // Object's prototype behind it, so that script can print it.
    auto* objectClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId));
    return new (toplevel->core()->gc(), 0)
        MemberNameIterator(sharedTable(PlayerToplevel::from(toplevel)), objectClass->prototype(), traits);
}

// Made with the first iterator and kept by the toplevel, so that listing
// members again and again makes no new class each time.
razuvez::DispatchTable* MemberNameIterator::sharedTable(PlayerToplevel* toplevel)
{
    if (!toplevel->memberNameIteratorTable())
        toplevel->setMemberNameIteratorTable(singletonObjectTable(toplevel));
    return toplevel->memberNameIteratorTable();
}

MemberNameIterator::MemberNameIterator(razuvez::DispatchTable* table, razuvez::VmObject* delegate,
                                       razuvez::Traits* traits)
    : VmObject(table, delegate)
{
    TVgc::GC::writeBarrier(gc(), this, &m_traits, traits);
}

MemberNameIterator::~MemberNameIterator() { m_traits = nullptr; }

bool MemberNameIterator::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Keeps the traits reachable while the walk still needs its name table.
    gc->markReference(m_traits);
    return false;
}

// Index 0 both starts a table and marks its end. With names in slots 2 and 5, the calls give 2,
// then 5; next(5) is then 0, so the loop moves to the base and searches its table from 0 again. A
// traits without bindings is passed over in the same way.
int32_t MemberNameIterator::nextIndex(int32_t index)
{
    while (m_traits) {
        razuvez::TraitsBindings* bindings = m_traits->getBindings();
        const int32_t next = bindings ? bindings->names().next(index) : 0;
        if (next != 0)
            return next;
        TVgc::GC::writeBarrier(gc(), this, &m_traits, m_traits->base());
        index = 0;
    }
    return 0;
}

razuvez::Atom MemberNameIterator::valueAtIndex(int32_t index)
{
    razuvez::TraitsBindings* bindings = m_traits ? m_traits->getBindings() : nullptr;
    // Slots count from 1, so capacity itself is still a valid index.
    if (!bindings || index <= 0 || index > bindings->names().capacity())
        return razuvez::undefinedAtom;
    const razuvez::MultinameHashtable::Quad& quad = bindings->names().quadAt(index);
    if (!quad.name)
        return razuvez::undefinedAtom;
    razuvez::Toplevel* toplevel = this->toplevel();
    auto* qnameClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kQNameClassId));
    return (new (gc()) razuvez::QNameObject(qnameClass, quad.ns, quad.name->toAtom(), false))->toAtom();
}

razuvez::Atom MemberNameIterator::nameAtIndex(int32_t)
{
    // With the traits cleared, the following nextIndex returns 0 and the loop ends.
    TVgc::GC::writeBarrier(gc(), this, &m_traits, nullptr);
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
