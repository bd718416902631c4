/*
 * Connects a paragraph to its soft hyphen hyphenator: the constructor registers buildVariant with
 * the pipeline and hands the hyphenator the raw text and this object, and buildVariant passes a
 * request on to the paragraph.
 */
#include "api/text/engine/SoftHyphenSupport.h"

#include "api/text/engine/TextBlockParagraph.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace coreplayer::api {

SoftHyphenSupport::SoftHyphenSupport(TextBlockParagraph& paragraph, fontengine::FontEngineClientCallbacks* client)
    : HyphenationPipeline{&SoftHyphenSupport::buildVariant}
    , m_paragraph(paragraph)
    , m_hyphenator(client, reinterpret_cast<const uint16_t*>(paragraph.rawText().data()),
                   int32_t(paragraph.rawText().size()), this)
{
}

// A variant that fails is not offered; its status goes to the breaker.
fontengine::LayoutBuffer* SoftHyphenSupport::buildVariant(HyphenationPipeline* pipeline, int32_t* error,
                                                          const uint16_t* text, int32_t start, int32_t end)
{
    // The downcast holds because the constructor gives m_hyphenator this same object as its
    // pipeline; it brings back the paragraph.
    auto* self = static_cast<SoftHyphenSupport*>(pipeline);
    int32_t status = 0;
    fontengine::LayoutBuffer* variant = self->m_paragraph.buildHyphenVariant(text, start, end, &status);
    if (!variant)
        fontengine::latchError(error, status);
    return variant;
}

} // namespace coreplayer::api
