#pragma once

// The walks over a tree of XMLNodes. Script may assign the link fields
// directly, so the links may lead back to a node the walk is still inside:
// a sibling run that returns to itself, a child that is one of its own
// ancestors, a parent chain that closes. Every walk here ends on such a
// loop and says so; a node that script linked under two parents is no loop
// and is walked under each.

#include <cstdint>

#include "api/xml/XMLNodeSlots.h"
#include "vm/core/AtomHashTable.h"

namespace razuvez {
class ArrayObject;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

enum class LinkChain : uint8_t { ended, stopped, looped };

// Follows one link field from node to node until a null link (ended), a
// node the visit answers true for (stopped), or a link back to a node
// already met (looped): each node of the chain is visited, and a chain
// that loops ends after fewer visits than three times the nodes it holds
// (a 5-node loop sees some nodes three times; a short loop behind a long
// run is gone round many times).
template <typename Visit>
LinkChain followLinks(const NodeFields& fields, razuvez::VmObject* node, NodeSlot link, Visit&& visit)
{
    // The mark moves to the current node after 1, 2, 4, ... steps: a
    // loop brings the walk back onto it once the steps cover the loop.
    razuvez::VmObject* mark = node;
    uint32_t stride = 1;
    uint32_t steps = 0;
    while (node) {
        if (visit(node))
            return LinkChain::stopped;
        node = fields.link(node, link);
        if (node && node == mark)
            return LinkChain::looped;
        if (++steps == stride) {
            mark = node;
            stride *= 2;
            steps = 0;
        }
    }
    return LinkChain::ended;
}

// A walk in document order over a node and the nodes under it, keeping the
// nodes it is inside (the open elements and the siblings already passed at
// each level) in collector lists and a table.
class XMLTreeWalk {
public:
    explicit XMLTreeWalk(const NodeFields& fields);
    ~XMLTreeWalk();
    XMLTreeWalk(const XMLTreeWalk&) = delete;
    XMLTreeWalk& operator=(const XMLTreeWalk&) = delete;

    // visit(node) comes first for each node and answers whether to go into
    // its children; close(node) follows the children of a node gone into.
    // False when the links lead back onto the walk's own way: the walk
    // stops there.
    template <typename Visit, typename Close>
    bool run(razuvez::VmObject* root, Visit&& visit, Close&& close)
    {
        razuvez::VmObject* node = root;
        if (!enter(node))
            return false;
        for (;;) {
            razuvez::VmObject* child = visit(node) ? fields().link(node, NodeSlot::firstChild) : nullptr;
            if (child) {
                openLevel(node);
                if (!enter(child))
                    return false;
                node = child;
                continue;
            }
            for (;;) {
                if (depth() == 0)
                    return true;
                if (razuvez::VmObject* next = fields().link(node, NodeSlot::nextSibling)) {
                    if (!enter(next))
                        return false;
                    node = next;
                    break;
                }
                node = closeLevel();
                close(node);
            }
        }
    }

private:
    const NodeFields& fields() const { return m_fields; }
    // False when the node is on the walk's way already.
    bool enter(razuvez::VmObject* node);
    void openLevel(razuvez::VmObject* parent);
    // Forgets the level's nodes; its parent comes back.
    razuvez::VmObject* closeLevel();
    uint32_t depth() const;

    const NodeFields& m_fields;
    // The nodes on the way, in order; the parent of each open level and
    // where its nodes start in the way.
    razuvez::ArrayObject* m_way;
    razuvez::ArrayObject* m_levels;
    razuvez::AtomHashTable m_onWay;
};

} // namespace coreplayer::api
