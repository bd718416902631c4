#pragma once

// The soft hyphens of a text block for its line breaker: for a word that
// overflows, each U+00AD in it offers the word built again as a paragraph
// of its own with a hyphen-minus in the soft hyphen's place, formatted and
// shaped as the block's paragraph was. Owned by the block's paragraph and
// made when its content holds a soft hyphen.

#include <cstdint>

#include "player/text/SoftHyphenHyphenator.h"

namespace coreplayer::api {

class TextBlockParagraph;

class SoftHyphenSupport final : public HyphenationPipeline {
public:
    SoftHyphenSupport(TextBlockParagraph& paragraph, fontengine::FontEngineClientCallbacks* client);

    fontengine::Hyphenator* hyphenator() { return &m_hyphenator; }

private:
    static fontengine::LayoutBuffer* buildVariant(HyphenationPipeline* pipeline, int32_t* error, const uint16_t* text,
                                                  int32_t start, int32_t end);

    TextBlockParagraph& m_paragraph;
    SoftHyphenHyphenator m_hyphenator;
};

} // namespace coreplayer::api
