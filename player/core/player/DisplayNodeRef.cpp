/*
 * Refers to a display node without keeping a collected one alive. set stores a weak reference to
 * the node's collector object and the node's byte offset within it, or a plain pointer for a node
 * outside the collector; get and peek turn either back into the node.
 */
#include "player/core/player/DisplayNodeRef.h"

#include "player/core/player/DisplayNode.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer {

namespace {

DisplayNode* nodeIn(void* object, std::ptrdiff_t offset)
{
    return object ? reinterpret_cast<DisplayNode*>(static_cast<char*>(object) + offset) : nullptr;
}

} // namespace

void DisplayNodeRef::set(DisplayNode* node)
{
    reset();
    if (!node)
        return;
    const void* object = node->collectorObject();
    if (!object) {
        m_plain = node;
        return;
    }
    m_weak = TVgc::GC::collectorOf(object)->weakRefFor(object);
    m_offset = reinterpret_cast<const char*>(node) - static_cast<const char*>(object);
}

DisplayNode* DisplayNodeRef::get() const
{
    return m_weak ? nodeIn(m_weak->get(), m_offset) : m_plain;
}

DisplayNode* DisplayNodeRef::peek() const
{
    return m_weak ? nodeIn(m_weak->peek(), m_offset) : m_plain;
}

bool DisplayNodeRef::collectedNow() const
{
    // An emptied weak reference counts as collected, while a reference never set does not.
    if (m_weak && !m_weak->peek())
        return true;
    const DisplayNode* node = peek();
    return node && node->collectedNow();
}

void DisplayNodeRef::reset()
{
    m_weak = nullptr;
    m_offset = 0;
    m_plain = nullptr;
}

} // namespace coreplayer
