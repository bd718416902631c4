#pragma once

// What the font engine's benchmarks share: a client that hands blocks
// straight to malloc, so that the engine's own work is measured, and the
// paragraphs of text they lay out.

#include <cstdlib>
#include <string>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace bench {

inline void* allocateBlock(fontengine::FontEngineClientCallbacks*, uint64_t size) { return std::malloc(size); }
inline void* reallocateBlock(fontengine::FontEngineClientCallbacks*, void* block, uint64_t size)
{
    return std::realloc(block, size);
}
inline void freeBlock(fontengine::FontEngineClientCallbacks*, void* block) { std::free(block); }
// The option slot of a client that turns every option on.
inline int32_t everyOptionOn(fontengine::FontEngineClientCallbacks*, int32_t) { return 1; }

// A sentence repeated and cut to 1,000 characters.
inline std::u16string paragraphOf(const std::u16string& sentence)
{
    std::u16string text;
    while (text.size() < 1000)
        text += sentence;
    text.resize(1000);
    return text;
}

} // namespace bench
