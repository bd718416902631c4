#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/layout/LineBreaking.h"

namespace fontengine {
class LayoutBuffer;
}

namespace coreplayer {

// The text block's own road from text to placed glyphs: a new buffer of
// text[start, end) with text offsets from start, formatted, analysed,
// break-analysed and shaped like the block's buffer; null, with the error in
// the word, when anything failed.
struct HyphenationPipeline {
    fontengine::LayoutBuffer* (*buildBuffer)(HyphenationPipeline* pipeline, int32_t* error, const uint16_t* text,
                                             int32_t start, int32_t end);
};

// Offers, for each soft hyphen of a word, the word broken there with a
// hyphen-minus in the soft hyphen's place. Made by a text block whose text
// holds U+00AD; the text must outlive it.
class SoftHyphenHyphenator : public fontengine::Hyphenator {
public:
    SoftHyphenHyphenator(fontengine::FontEngineClientCallbacks* client, const uint16_t* text, int32_t length,
                         HyphenationPipeline* pipeline);

    struct Iterator;

private:
    static fontengine::HyphenationIterator* begin(fontengine::Hyphenator* self, int32_t* error, int32_t start,
                                                  int32_t end);
    static void end(fontengine::Hyphenator* self, int32_t* error, fontengine::HyphenationIterator* iterator);

    int32_t findSoftHyphen(int32_t from, int32_t last) const;

    fontengine::FontEngineClientCallbacks* m_client;
    const uint16_t* m_text;
    int32_t m_length;
    HyphenationPipeline* m_pipeline;
};

} // namespace coreplayer
