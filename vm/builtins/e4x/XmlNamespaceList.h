#pragma once

// The list object of the namespaces an element declares itself, in
// declaration order.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/RCList.h"

namespace razuvez {

class Namespace;

class XmlNamespaceList : public TVgc::GCTraceableObject {
public:
    static XmlNamespaceList* create(TVgc::GC* gc, uint32_t capacity);
    ~XmlNamespaceList() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    TVgc::RCList<Namespace>& namespaces() { return m_namespaces; }
    const TVgc::RCList<Namespace>& namespaces() const { return m_namespaces; }

private:
    XmlNamespaceList(TVgc::GC* gc, uint32_t capacity) : m_namespaces(gc, capacity) {}

    // A union member, so that the destructor can leave the list alone inside
    // a collector sweep, where the namespaces it counts may be dead.
    union {
        TVgc::RCList<Namespace> m_namespaces;
    };
};

} // namespace razuvez
