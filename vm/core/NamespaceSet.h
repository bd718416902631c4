#pragma once

// An ordered set of namespaces that a multiname may be looked up in, with a
// bit that says whether any member is the public namespace. Members are held
// with counted references: a namespace reached only through a set must not be
// reaped as unreferenced.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Namespace;
class TextWriter;

class NamespaceSet : public TVgc::GCTraceableObject {
public:
    // Beyond this the members' size would not fit the collector's objects.
    static constexpr int32_t kMaxCount = 0x0FFFFFFF;

    // count empty members; a larger count than kMaxCount stops the process.
    static NamespaceSet* create(TVgc::GC* gc, int32_t count);

    int32_t count() const { return int32_t(m_countAndPublic >> 1); }
    bool containsAnyPublic() const { return m_countAndPublic & 1; }
    Namespace* at(int32_t index) const { return members()[index]; }
    // A public member sets the set's public bit.
    void setAt(int32_t index, Namespace* ns);

    // "{", the members separated by ",", "}".
    void print(TextWriter& writer) const;
    // "public" for the public namespace, else the URI.
    static void printMember(TextWriter& writer, const Namespace* ns);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    explicit NamespaceSet(int32_t count) : m_countAndPublic(uint32_t(count) << 1) {}

    // The members follow the object's own fields in the same allocation.
    Namespace** members() { return reinterpret_cast<Namespace**>(this + 1); }
    Namespace* const* members() const { return reinterpret_cast<Namespace* const*>(this + 1); }

    uint32_t m_countAndPublic;
};

} // namespace razuvez
