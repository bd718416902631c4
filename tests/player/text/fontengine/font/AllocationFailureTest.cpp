/*
 * Opens each fixture font and the built-in one again and again, with a new client each time and
 * the refused request moved on by one. An attempt must either fail with an allocation error or,
 * once the refused number lies beyond what the opening asks for, succeed and end the loop for that
 * font. Both outcomes must leave no live blocks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace allocation_failure_test {

std::vector<std::vector<uint8_t>> everyFixture()
{
    std::vector<std::vector<uint8_t>> fonts;
    for (const auto& entry : std::filesystem::directory_iterator(FONTENGINE_FIXTURE_DIR)) {
        if (entry.path().extension() == ".ttf")
            fonts.push_back(test::readFile(entry.path()));
    }
    fonts.emplace_back(kBuiltinFontData, kBuiltinFontData + kBuiltinFontLength);
    return fonts;
}

// Every request of an opening fails in turn: the opening always ends in
// null with kind 1 and hands every block back.
TEST(AllocationFailureTest, EveryRefusedRequestFailsTheOpeningCleanly)
{
    const std::vector<std::vector<uint8_t>> fonts = everyFixture();
    // Without enough fixtures the loops below would pass while testing almost nothing.
    ASSERT_GT(fonts.size(), 10u);
    for (size_t f = 0; f < fonts.size(); ++f) {
        const std::vector<uint8_t>& bytes = fonts[f];
        for (int64_t n = 1;; ++n) {
            test::TestClient client;
            client.failRequest(n);
            int32_t error = 0;
            FontSource* source = createMemoryFontSource(&client, &error, bytes.data(), int64_t(bytes.size()), 0);
            FontObject* font = openFontObject(&client, &error, source, 0);
            // Noted before the font is destroyed, because the block count is checked first for
            // both outcomes.
            const bool opened = font != nullptr;
            destroyFontObject(font);
            destroyFontSource(source);
            ASSERT_EQ(client.liveBlocks(), 0u) << "font " << f << ", request " << n;
            if (opened) {
                // An opening that makes 5 requests fails for n = 1 to 5 and succeeds at n = 6,
                // where 6 > 5 holds.
                EXPECT_GT(n, client.requests()) << "font " << f << ": opened although request " << n << " failed";
                break;
            }
            ASSERT_EQ(errorKindOf(error), ErrorKind::kAllocation) << "font " << f << ", request " << n;
        }
    }
}

} // namespace allocation_failure_test
} // namespace fontengine
