#pragma once

// The list object an element keeps its attributes, or its children when it
// has more than one, in.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class XmlNode;

class XmlNodeList : public TVgc::GCTraceableObject {
public:
    static XmlNodeList* create(TVgc::GC* gc, uint32_t capacity);
    ~XmlNodeList() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    TVgc::GCList<XmlNode>& nodes() { return m_nodes; }
    const TVgc::GCList<XmlNode>& nodes() const { return m_nodes; }

private:
    XmlNodeList(TVgc::GC* gc, uint32_t capacity) : m_nodes(gc, capacity) {}

    // A union member, so that the destructor can leave the list alone inside
    // a collector sweep, where its block may already be gone.
    union {
        TVgc::GCList<XmlNode> m_nodes;
    };
};

} // namespace razuvez
