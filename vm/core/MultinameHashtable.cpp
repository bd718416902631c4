/*
 * Maps a name and namespace to a word by probing a power-of-two block of quads from a slot taken
 * from the name's address. Adding grows the table first, then finds or claims a quad, stores the
 * value and lowers the quad's version; lookups follow the same probe path until an empty quad ends
 * it. Names are compared by pointer, so equal names must be the same String object. The quads live
 * in a separate collector object, which traces itself and is the container for every barrier on a
 * quad.
 */
#include "vm/core/MultinameHashtable.h"

#include <algorithm>
#include <bit>

#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Above every API version, so that the first add sets the smallest one.
constexpr uintptr_t kNewQuadVersions = uintptr_t(kApiVersionCount) * 2;

using Quad = MultinameHashtable::Quad;

// Value 0 and a null namespace let getMulti copy the fields of a miss without testing for one.
constexpr Quad kNotFoundQuad{nullptr, nullptr, 0, 0};
constexpr Quad kAmbiguousQuad{nullptr, nullptr, MultinameHashtable::kAmbiguousValue, 0};

// The shift drops the kMultiNamespace bit: versions 7 is smallest version 3 with the flag set.
int32_t smallestVersion(const Quad& quad) { return int32_t(quad.versions >> 1); }

} // namespace

// The quads of a table in a collector object of their own. Names and
// namespaces are marked exactly; values conservatively, so that pointer
// values stay alive and binding words are passed over.
class MultinameHashtable::QuadBlock : public TVgc::GCTraceableObject {
public:
    static constexpr int32_t kChunk = 250;

    static QuadBlock* create(TVgc::GC* gc, int32_t capacity)
    {
        void* memory = gc->allocateExtra(sizeof(QuadBlock), size_t(capacity) * sizeof(Quad),
                                         TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
        return new (memory) QuadBlock(capacity);
    }

    Quad* quads() { return reinterpret_cast<Quad*>(this + 1); }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override
    {
        // Each call marks one chunk and returns true while more remain. A block of 512 quads takes
        // cursors 0, 1 and 2, covering 0 to 249, 250 to 499 and 500 to 511.
        const int64_t begin = int64_t(cursor) * kChunk;
        const int64_t end = std::min<int64_t>(begin + kChunk, m_capacity);
        for (int64_t i = begin; i < end; ++i) {
            const Quad& quad = quads()[i];
            gc->markReference(quad.name);
            gc->markReference(quad.ns);
            gc->markIfManaged(reinterpret_cast<const void*>(quad.value), false);
        }
        return end < m_capacity;
    }

private:
    explicit QuadBlock(int32_t capacity) : m_capacity(capacity) {}

    int64_t m_capacity;
};

static_assert(sizeof(Quad) == 32, "a quad is four words");

MultinameHashtable* MultinameHashtable::create(TVgc::GC* gc, ValueStore store, int32_t capacity)
{
    if (capacity > kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    MultinameHashtable* table = new (gc) MultinameHashtable(store);
    // Probing masks with capacity - 1, so the capacity must be a power of two: 5 becomes 8, and 1
    // becomes 2. The limit is itself a power of two, so rounding up cannot pass it.
    if (capacity > 0)
        table->rehash(int32_t(std::bit_ceil(uint32_t(std::max(capacity, 2)))));
    return table;
}

Quad* MultinameHashtable::quads() const
{
    return m_block ? m_block->quads() : nullptr;
}

uint32_t MultinameHashtable::startIndex(const String* name) const
{
    // Needs a nonzero capacity; callers make sure there is a block first. The shift drops the
    // lowest address bits, which would say little about the name.
    return uint32_t(reinterpret_cast<uintptr_t>(name) >> 3) & 0xFFFFFFF & (uint32_t(m_capacity) - 1);
}

// A public namespace stands for its URI in every API version from the
// quad's smallest one on.
bool MultinameHashtable::serves(const Quad& quad, const Namespace* requested)
{
    const Namespace* stored = quad.ns;
    if (stored == requested)
        return true;
    // A quad whose smallest version is 2 serves a public request of the same URI in version 3, but
    // not one in version 1. Namespaces that are not public are served only by the same object.
    return requested && stored->uriAndKind() == requested->uriAndKind() && stored->kind() == Namespace::kPublic
        && requested->apiVersion() >= smallestVersion(quad);
}

const Namespace* MultinameHashtable::firstServedMember(const Quad& quad, const NamespaceSet* set)
{
    for (int32_t i = 0; i < set->count(); ++i) {
        const Namespace* member = set->at(i);
        if (member && serves(quad, member))
            return member;
    }
    return nullptr;
}

// ---- Adding ----------------------------------------------------------------------

void MultinameHashtable::growIfNeeded()
{
    // Keeps the table under four fifths full, counting the entry about to come. Capacity 4 takes a
    // third entry (15 < 16) but doubles before a fourth (20 is not below 16). The empty quads this
    // leaves are what ends every probe loop.
    if (int64_t(m_count) * 5 + 5 < int64_t(m_capacity) * 4)
        return;
    if (m_capacity >= kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    rehash(m_capacity ? m_capacity * 2 : 2);
}

// The quads move with their counts; the new block is fresh, and one that
// marking already blackened is traced again.
void MultinameHashtable::rehash(int32_t newCapacity)
{
    TVgc::GC* gc = collector();
    QuadBlock* oldBlock = m_block;
    const int32_t oldCapacity = m_capacity;
    QuadBlock* newBlock = QuadBlock::create(gc, newCapacity);
    Quad* target = newBlock->quads();
    const uint32_t mask = uint32_t(newCapacity) - 1;
    for (int32_t i = 0; i < oldCapacity; ++i) {
        const Quad& quad = oldBlock->quads()[i];
        if (!quad.name)
            continue;
        // The same start and steps as startIndex and nextIndex, written out because m_capacity
        // still holds the old size. If the two differ, lookups miss moved quads.
        uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(quad.name) >> 3) & 0xFFFFFFF & mask;
        // The entries are already distinct, so the first empty slot will do.
        for (uint32_t step = 7; target[index].name; ++step)
            index = (index + step) & mask;
        target[index] = quad;
    }
    if (gc->isMarking())
        TVgc::GC::regrayContaining(gc, newBlock);
    TVgc::GC::writeBarrier(gc, this, &m_block, newBlock);
    m_capacity = newCapacity;
    // Quad references handed out before this point are dead, so a caller must not keep one across
    // an add.
    if (oldBlock)
        TVgc::GC::freeObject(oldBlock);
}

void MultinameHashtable::claim(Quad& quad, String* name, Namespace* ns, bool multiNamespace)
{
    TVgc::GC* gc = collector();
    // The block is named as the container, since the quad lies in it and not in the table object.
    TVgc::GC::writeBarrierRC(gc, m_block, &quad.name, name);
    TVgc::GC::writeBarrierRC(gc, m_block, &quad.ns, ns);
    quad.versions = kNewQuadVersions | (multiNamespace ? kMultiNamespace : 0);
    ++m_count;
}

// Quads of the same name under another URI or kind learn that the name is
// entered more than once; one of the same URI and kind that cannot stand for
// ns (a public one of a later version, or another non-public namespace
// object) is passed over as it is.
MultinameHashtable::Quad& MultinameHashtable::findForAdd(String* name, Namespace* ns)
{
    // Relies on growIfNeeded having just run: there is a block, and it has an empty quad for the
    // loop to stop at.
    Quad* table = quads();
    bool passedOther = false;
    uint32_t index = startIndex(name);
    for (uint32_t step = 7;; index = nextIndex(index, step)) {
        Quad& quad = table[index];
        if (!quad.name) {
            claim(quad, name, ns, passedOther);
            return quad;
        }
        if (quad.name != name)
            continue;
        if (serves(quad, ns))
            return quad;
        if (quad.ns->uriAndKind() != ns->uriAndKind()) {
            // Both sides get the flag: with x entered under A and then under B, A's quad is marked
            // in passing and B's is claimed with it.
            quad.versions |= kMultiNamespace;
            passedOther = true;
        }
    }
}

void MultinameHashtable::storeValue(Quad& quad, uintptr_t value)
{
    if (m_store == ValueStore::kCollectorPointer)
        TVgc::GC::writeBarrier(collector(), m_block, &quad.value, reinterpret_cast<const void*>(value));
    else
        quad.value = value;
}

void MultinameHashtable::add(String* name, Namespace* ns, uintptr_t value)
{
    growIfNeeded();
    Quad& quad = findForAdd(name, ns);
    storeValue(quad, value);
    const uintptr_t version = uintptr_t(ns->apiVersion()) << 1;
    // A new quad starts above every version, so its first add sets the real one; later adds keep
    // the smaller. The flag is masked out of the comparison and put back.
    quad.versions = (quad.versions & kMultiNamespace) | std::min(quad.versions & ~kMultiNamespace, version);
}

// ---- Lookups ---------------------------------------------------------------------

uintptr_t MultinameHashtable::get(String* name, Namespace* ns) const
{
    const Quad* table = quads();
    if (!table)
        return 0;
    uint32_t index = startIndex(name);
    for (uint32_t step = 7;; index = nextIndex(index, step)) {
        const Quad& quad = table[index];
        // Nothing is ever removed, so an empty quad proves that the name is not further along.
        if (!quad.name)
            return 0;
        if (quad.name == name && serves(quad, ns))
            return quad.value;
    }
}

const Quad& MultinameHashtable::getMultiQuad(String* name, const NamespaceSet* set) const
{
    const Quad* table = quads();
    if (!table || set->count() == 0)
        return kNotFoundQuad;
    const Quad* candidate = nullptr;
    uint32_t index = startIndex(name);
    for (uint32_t step = 7;; index = nextIndex(index, step)) {
        const Quad& quad = table[index];
        if (!quad.name)
            return candidate ? *candidate : kNotFoundQuad;
        if (quad.name != name || !firstServedMember(quad, set))
            continue;
        if (!candidate) {
            // Without the flag no other URI or kind holds this name, so the first match is final
            // and the rest of the probe is saved.
            if (!(quad.versions & kMultiNamespace))
                return quad;
            candidate = &quad;
        } else if (quad.value != candidate->value) {
            return kAmbiguousQuad;
        }
    }
}

uintptr_t MultinameHashtable::getMulti(const Multiname& name, Namespace*& foundNs) const
{
    if (name.hasNamespaceSet()) {
        const Quad& quad = getMultiQuad(name.name(), name.namespaceSet());
        // This is the namespace stored in the quad, which may be another API version than the
        // set's member. An ambiguous answer leaves it null with a nonzero value, so callers must
        // look at the value too.
        foundNs = quad.ns;
        return quad.value;
    }
    Namespace* ns = name.singleNamespace();
    const uintptr_t value = get(name.name(), ns);
    // A stored 0 reads as missing, and the namespace given back is the requested one, not the
    // quad's.
    foundNs = value ? ns : nullptr;
    return value;
}

uintptr_t MultinameHashtable::getName(String* name, Namespace*& foundNs) const
{
    const Quad* table = quads();
    // The namespace is unknown, so every slot is scanned. Without a block the capacity is 0 and
    // the null table is not read.
    for (int32_t i = 0; i < m_capacity; ++i) {
        if (table[i].name == name) {
            foundNs = table[i].ns;
            return table[i].value;
        }
    }
    foundNs = nullptr;
    return 0;
}

// ---- Enumeration -----------------------------------------------------------------

int32_t MultinameHashtable::next(int32_t index) const
{
    const Quad* table = quads();
    // The answer is one past the quad and so also where the next search begins. With slots 1 and 4
    // used in a table of 8, the answers are 2, 5 and 0.
    for (int32_t i = std::max(index, 0); i < m_capacity; ++i) {
        if (table[i].name)
            return i + 1;
    }
    return 0;
}

const Quad& MultinameHashtable::quadAt(int32_t index) const
{
    // The index must be a nonzero answer of next(), taken since the last add, because growing
    // moves the quads.
    return quads()[index - 1];
}

const Quad& MultinameHashtable::notFoundQuad() { return kNotFoundQuad; }
const Quad& MultinameHashtable::ambiguousQuad() { return kAmbiguousQuad; }

bool MultinameHashtable::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_block);
    return false;
}

} // namespace razuvez
