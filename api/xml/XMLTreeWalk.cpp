/*
 * Keeps the state behind XMLTreeWalk::run: a stack of nodes, a table of the same nodes for quick
 * loop checks, and a stack of open levels. enter and closeLevel change the node stack and the
 * table together.
 */
#include "api/xml/XMLTreeWalk.h"

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr uint32_t kInitialEntries = 16;

} // namespace

XMLTreeWalk::XMLTreeWalk(const NodeFields& fields)
    : m_fields(fields),
      m_way(razuvez::ArrayClass::of(fields.frame().toplevel())->newArray(0)),
      m_levels(razuvez::ArrayClass::of(fields.frame().toplevel())->newArray(0))
{
    m_onWay.initialize(fields.frame().core()->gc(), kInitialEntries);
}

XMLTreeWalk::~XMLTreeWalk()
{
    m_onWay.destroy();
}

bool XMLTreeWalk::enter(razuvez::VmObject* node)
{
    const razuvez::Atom atom = node->toAtom();
    if (m_onWay.contains(atom))
        return false;
    m_onWay.put(atom, razuvez::trueAtom);
    m_way->push(&atom, 1);
    return true;
}

void XMLTreeWalk::openLevel(razuvez::VmObject* parent)
{
    // The start is taken before the first child is entered: with only the root on the way it is 1,
    // and after two children closeLevel cuts the length from 3 back to 1, leaving the parent on
    // the way.
    const razuvez::Atom level[2] = {parent->toAtom(), razuvez::intAtom(int32_t(m_way->getLength()))};
    m_levels->push(level, 2);
}

razuvez::VmObject* XMLTreeWalk::closeLevel()
{
    // Popped in reverse order of the push, start first.
    const uint32_t start = uint32_t(razuvez::atomInt(m_levels->removeAt(-1)));
    razuvez::VmObject* parent = razuvez::atomObject(m_levels->removeAt(-1));
    while (m_way->getLength() > start)
        m_onWay.remove(m_way->removeAt(-1));
    return parent;
}

uint32_t XMLTreeWalk::depth() const
{
    return m_levels->getLength() / 2;
}

} // namespace coreplayer::api
