#pragma once

// The table from (name, namespace) to a word that traits bindings, pools and
// domains look names up in. Open addressing without deletions over a block
// of quads. One quad serves the same public name in every API version from
// the smallest one it was added with; a lookup over a namespace set answers
// the ambiguous quad when two different values match.
//
// Values are plain words (binding words) or uncounted collector pointers
// (Traits, script initialisers), chosen when the table is made; the block's
// tracer marks them conservatively, so binding words cost nothing.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

class Multiname;
class Namespace;
class NamespaceSet;
class String;

class MultinameHashtable : public TVgc::GCTraceableObject {
public:
    enum class ValueStore : uint8_t {
        kPlainWord,
        // Stored through the collector's write barrier.
        kCollectorPointer,
    };

    struct Quad {
        // Counted; null for an empty quad.
        String* name;
        // Counted.
        Namespace* ns;
        uintptr_t value;
        // Bit 0: kMultiNamespace; above it, twice the smallest API version
        // among the namespaces the quad was added with.
        uintptr_t versions;
    };

    // The same name is also entered under a namespace of another URI or kind.
    static constexpr uintptr_t kMultiNamespace = 1;
    // The value of the ambiguous quad, and so the ambiguous binding.
    static constexpr uintptr_t kAmbiguousValue = ~uintptr_t(0);
    // Beyond this the block would not fit the collector's objects.
    static constexpr int32_t kMaxCapacity = 1 << 25;

    // capacity 0 makes no block until the first add; any other is raised to
    // a power of two of at least 2.
    static MultinameHashtable* create(TVgc::GC* gc, ValueStore store, int32_t capacity);

    void add(String* name, Namespace* ns, uintptr_t value);
    // 0 when missing.
    uintptr_t get(String* name, Namespace* ns) const;
    // A set lookup for a multiname with a namespace set, else a lookup of its
    // single namespace; foundNs is the namespace the value was found under,
    // or null.
    uintptr_t getMulti(const Multiname& name, Namespace*& foundNs) const;
    // A quad of the table, notFoundQuad() or ambiguousQuad().
    const Quad& getMultiQuad(String* name, const NamespaceSet* set) const;
    // The first quad with that name in table order, whatever its namespace;
    // 0 and null when there is none.
    uintptr_t getName(String* name, Namespace*& foundNs) const;

    // Enumeration: next(0) starts; each answer is one past a used quad, which
    // quadAt reads; 0 ends.
    int32_t next(int32_t index) const;
    const Quad& quadAt(int32_t index) const;

    static const Quad& notFoundQuad();
    static const Quad& ambiguousQuad();

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    class QuadBlock;

    explicit MultinameHashtable(ValueStore store) : m_store(store) {}

    Quad* quads() const;
    uint32_t startIndex(const String* name) const;
    uint32_t nextIndex(uint32_t index, uint32_t& step) const { return (index + step++) & (uint32_t(m_capacity) - 1); }
    static bool serves(const Quad& quad, const Namespace* requested);
    static const Namespace* firstServedMember(const Quad& quad, const NamespaceSet* set);
    void growIfNeeded();
    void rehash(int32_t newCapacity);
    Quad& findForAdd(String* name, Namespace* ns);
    void claim(Quad& quad, String* name, Namespace* ns, bool multiNamespace);
    void storeValue(Quad& quad, uintptr_t value);

    QuadBlock* m_block = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ValueStore m_store;
};

} // namespace razuvez
