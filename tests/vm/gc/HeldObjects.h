#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <type_traits>

#include "vm/gc/GCRoot.h"
#include "vm/gc/RCObject.h"

namespace TVgc {

// The way a test keeps collector objects alive: the collector marks only what
// its roots, the stack and other marked objects reach, so an object a test
// keeps in malloc memory (a fixture member, a std::vector, a make_unique) is
// lost at the next collection unless it is held here. Every chunk is a root;
// an atom may be held as it is, its tag bits are ignored. A root does not stop
// the zero-count reap, so a counted object is also counted once more, for
// good: the collector's end frees it whatever its count.
class HeldObjects {
public:
    explicit HeldObjects(GC* gc) : m_gc(gc) {}

    template <typename T>
    T* hold(T* object)
    {
        if constexpr (std::is_base_of_v<RCObject, T>) {
            if (object)
                object->incrementRef();
        }
        holdWord(reinterpret_cast<uintptr_t>(object));
        return object;
    }

    void holdWord(uintptr_t word)
    {
        if (m_chunks.empty() || m_chunks.back().used == kChunkWords)
            m_chunks.emplace_back(m_gc);
        Chunk& chunk = m_chunks.back();
        chunk.words[chunk.used++] = word;
    }

private:
    static constexpr size_t kChunkWords = 256;

    // The list never moves a chunk, so its root stays over its words.
    struct Chunk {
        explicit Chunk(GC* gc) : root(gc, words, sizeof words) {}
        uintptr_t words[kChunkWords] = {};
        size_t used = 0;
        GCRoot root;
    };

    GC* m_gc;
    std::list<Chunk> m_chunks;
};

} // namespace TVgc
