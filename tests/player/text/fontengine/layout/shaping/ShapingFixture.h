/*
 * Builds a layout buffer from UTF-16 text, runs the text analysis over it and lets a test read
 * back or adjust the result. Tests call analyse first, since the helpers all reach through the
 * buffer it creates.
 */
#pragma once

// Buffers of analysed text for the shapers' tests: levels, clusters and
// scripts as the text analysis leaves them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine::test {

class ShapingFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The buffer's blocks come from client, so it has to go before the live count is taken.
        destroyLayoutBuffer(buffer);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    void analyse(const std::u16string& text, int32_t paragraphLevel = 0)
    {
        // A test may analyse several texts; the previous buffer is released here, or overwriting
        // the pointer would leak it.
        destroyLayoutBuffer(buffer);
        buffer = createLayoutBuffer(&client, &error, paragraphLevel);
        // The length is in UTF-16 units, so a surrogate pair counts as two.
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        analyzeText(buffer, 0, buffer->count());
    }

    std::u32string codes() const
    {
        std::u32string out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out += char32_t(buffer->element(i).code);
        return out;
    }

    std::vector<uint32_t> shapingCategories() const
    {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < buffer->count(); ++i)
            out.push_back(shapingCategory(buffer->element(i)));
        return out;
    }

    uint32_t ligatureLevelAt(int32_t i) const
    {
        return uint32_t((buffer->boundary(i) & boundary_bits::kLigatureMask) >> boundary_bits::kLigatureShift);
    }

    void prohibitBreakAt(int32_t i)
    {
        // The old break value is cleared first, as OR alone would mix its bits with the new one;
        // the other fields stay.
        buffer->boundary(i) = (buffer->boundary(i) & ~boundary_bits::kBreakMask) |
                              (uint64_t(kBreakProhibited) << boundary_bits::kBreakShift);
    }

    bool hasFlag(int32_t i, uint32_t flag) const { return (buffer->element(i).flags & flag) != 0; }

    TestClient client;
    int32_t error = 0;
    LayoutBuffer* buffer = nullptr;
};

} // namespace fontengine::test
