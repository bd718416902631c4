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

// The sample paragraphs the analysis and line benchmarks share.
struct SampleParagraph {
    const char* name;
    const std::u16string* text;
};

inline const std::u16string& latinParagraph()
{
    static const std::u16string text = paragraphOf(u"The quick brown fox jumps over the lazy dog, 12 times. ");
    return text;
}

inline const std::u16string& arabicAndLatinParagraph()
{
    static const std::u16string text =
        paragraphOf(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 (hello, world) 2024 ");
    return text;
}

inline const std::u16string& japaneseParagraph()
{
    static const std::u16string text = paragraphOf(
        u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790\u3057\u307E\u3059\u3002\u30AB\u30BF\u30AB\u30CA\u3082\u3002");
    return text;
}

} // namespace bench
