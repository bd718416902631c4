#pragma once

// Lines recorded straight from the font engine's layout buffer: one placed
// glyph per character, each with the font, size, colour and advance a test
// gives it, so that what the line's drawing and dump read is known.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/display/SCharacter.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace coreplayer::test {

struct EngineGlyph {
    fontengine::FontObject* font = nullptr;
    uint32_t glyph = 0;
    // 1/2048 pixel.
    int32_t size = 12 * 2048;
    int32_t advance = 2048;
    uint32_t color = 0xFF000000;
    // Quarter turns of the glyph within its run.
    int32_t rotation = 0;
    // An inline graphic unit in place of a glyph.
    void* graphicElement = nullptr;
    // The run's second attribute.
    uint8_t rendering = 0;
};

class EngineLineFixture {
public:
    ~EngineLineFixture()
    {
        release();
        for (SCharacter* record : m_records)
            SCharacter::destroy(record);
    }

    // A font object whose client data is a DefineFont4 record of the name
    // and flags (bold 1, italic 2), as embedded fonts carry; an empty name
    // is the built-in fallback font's record.
    fontengine::FontObject* embeddedFont(const std::string& name, uint8_t flags = 0)
    {
        SCharacter* record = SCharacter::createRuntimeRecord(nullptr, 0, SCharacter::kFont, 91);
        auto& body = m_bodies.emplace_back(1, uint8_t(flags | 4));
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0);
        record->font.body = body.data();
        record->font.bodyLength = int32_t(body.size());
        record->font.fontFlags = uint8_t(flags | 4);
        m_records.push_back(record);
        auto& font = m_fonts.emplace_back(std::make_unique<fontengine::FontObject>());
        font->clientData = record;
        return font.get();
    }

    // The glyphs as one line; units [groupStart, groupEnd) become an
    // embedded run turned by groupRotation quarter turns.
    const fontengine::LineRecording* record(const std::vector<EngineGlyph>& glyphs, int32_t groupStart = -1,
                                            int32_t groupEnd = -1, int32_t groupRotation = 0,
                                            int32_t groupAscent = 0, int32_t groupDescent = 0)
    {
        release();
        buffer = fontengine::createLayoutBuffer(&client, &error, 0);
        const std::u16string text(glyphs.size(), u'a');
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()),
                           fontengine::decodeUtf16, 0);
        fontengine::analyzeText(buffer, 0, buffer->count());
        for (int32_t i = 0; i < buffer->count(); ++i)
            place(buffer->element(i), glyphs[size_t(i)]);
        if (groupStart >= 0) {
            fontengine::groupRange(buffer, groupStart, groupEnd);
            fontengine::LayoutElement& group = buffer->element(groupStart);
            group.flags = (group.flags & ~fontengine::element_flags::kRotationMask)
                          | uint32_t(groupRotation) << fontengine::element_flags::kRotationShift;
            int32_t box[8] = {};
            box[6] = groupAscent;
            box[7] = groupDescent;
            buffer->setGroupBox(groupStart, reinterpret_cast<const uint8_t*>(box));
            group.advance = 0;
            for (int32_t i = groupStart; i < groupEnd; ++i)
                group.advance += glyphs[size_t(i)].advance;
            group.rightExtent = group.advance;
        }
        const int32_t values[2] = {0, 0};
        recording = fontengine::recordLine(buffer, 0, buffer->count(), buffer->count(), values);
        return recording;
    }

    fontengine::test::TestClient client;
    int32_t error = 0;
    fontengine::LayoutBuffer* buffer = nullptr;
    fontengine::LineRecording* recording = nullptr;

private:
    static void place(fontengine::LayoutElement& e, const EngineGlyph& g)
    {
        const uint32_t kind = g.graphicElement ? fontengine::kElementInlineObject : fontengine::kElementGlyph;
        e.flags = (e.flags & ~(fontengine::element_flags::kKindMask | fontengine::element_flags::kRotationMask)) | kind
                  | uint32_t(g.rotation) << fontengine::element_flags::kRotationShift;
        e.code = g.glyph;
        e.advance = e.rightExtent = g.advance;
        e.fontSize = g.size;
        if (g.graphicElement)
            e.languageOrContent = nullptr;
        else
            e.fontOrGroupBox = g.font;
        EngineUnitAttributes attributes;
        attributes.color = g.color;
        attributes.element = g.graphicElement;
        attributes.rendering = g.rendering;
        attributes.write(e.clientArea);
    }

    void release()
    {
        if (recording)
            fontengine::freeRecording(&client, recording);
        recording = nullptr;
        fontengine::destroyLayoutBuffer(buffer);
        buffer = nullptr;
    }

    std::vector<SCharacter*> m_records;
    std::vector<std::vector<uint8_t>> m_bodies;
    std::vector<std::unique_ptr<fontengine::FontObject>> m_fonts;
};

} // namespace coreplayer::test
