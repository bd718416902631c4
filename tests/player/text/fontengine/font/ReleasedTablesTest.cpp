/*
 * Checks that a font keeps answering after its source has thrown away table bytes it had handed
 * out. CopyingSource wraps the memory source and lends copies allocated from the client; holds,
 * counted by tag, decide which copies survive releaseTables. The test opens a font over it,
 * releases the tables and repeats its lookups: a held table must still be readable, and one that
 * was dropped must be fetched afresh. The font is destroyed first, then the wrapper, then the
 * inner source, since each depends on the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace released_tables_test {

// A source in the manner of device fonts: it copies every table it hands out
// and, when told to release, poisons and frees every copy nobody holds.
class CopyingSource final : public FontSource {
public:
    CopyingSource(FontEngineClientCallbacks* client, FontSource* inner) : FontSource(client, kDevice), m_inner(inner) {}

    const uint8_t* getTableData(int32_t* error, int32_t face, uint32_t tag, int64_t* length) override
    {
        Copy& copy = m_copies[tag];
        // Copies are keyed by tag alone, which suits a test that opens only face 0. A table the
        // inner source lacks returns null and leaves *length untouched.
        if (!copy.bytes) {
            const uint8_t* original = m_inner->getTableData(error, face, tag, &copy.length);
            if (!original)
                return nullptr;
            copy.bytes = static_cast<uint8_t*>(client()->allocate(client(), uint64_t(copy.length)));
            std::memcpy(copy.bytes, original, size_t(copy.length));
            ++fetches;
        }
        *length = copy.length;
        return copy.bytes;
    }
    bool hasTable(int32_t* error, int32_t face, uint32_t tag) override { return m_inner->hasTable(error, face, tag); }
    int64_t tableLength(int32_t* error, int32_t face, uint32_t tag) override
    {
        return m_inner->tableLength(error, face, tag);
    }
    void releaseTables() override
    {
        for (auto& [tag, copy] : m_copies) {
            if (copy.bytes && copy.holds == 0) {
                // Overwriting before the free makes a stale pointer read 0xDD instead of bytes
                // that still look right.
                std::memset(copy.bytes, 0xDD, size_t(copy.length));
                client()->free(client(), copy.bytes);
                copy.bytes = nullptr;
            }
        }
    }
    void holdTable(int32_t, uint32_t tag) override { ++m_copies[tag].holds; }
    void releaseTableHold(int32_t, uint32_t tag) override { --m_copies[tag].holds; }
    void destroy() override
    {
        // A copy still held is not freed here, so a hold that the font fails to give back shows up
        // in the test's final count of live blocks.
        releaseTables();
        delete this;
    }

    int fetches = 0;

private:
    struct Copy {
        uint8_t* bytes = nullptr;
        int64_t length = 0;
        int holds = 0;
    };
    FontSource* m_inner;
    std::map<uint32_t, Copy> m_copies;
};

TEST(ReleasedTablesTest, LockedCharacterMapsOutliveReleasedTableData)
{
    const std::vector<uint8_t> bytes = test::readFile(test::fixturePath("format4.ttf"));
    test::TestClient client;
    int32_t error = 0;
    FontSource* inner = createMemoryFontSource(&client, &error, bytes.data(), int64_t(bytes.size()), 0);
    CopyingSource* source = new CopyingSource(&client, inner);
    FontObject* font = openFontObject(&client, &error, source, 0);
    ASSERT_NE(font, nullptr) << error;
    const int32_t advance = getAdvanceWidth(&error, font, 1);
    // Read after the first advance lookup, so that only copies made after the release can raise
    // the count.
    const int fetchesBefore = source->fetches;
    releaseFontTableData(font);
    EXPECT_EQ(glyphForChar(&error, font, 0xE9), 4u) << "a lookup in the subtable, past the ASCII cache";
    EXPECT_EQ(getAdvanceWidth(&error, font, 1), advance) << "'hmtx' fetched again";
    EXPECT_GT(source->fetches, fetchesBefore);
    EXPECT_EQ(error, 0);
    destroyFontObject(font);
    destroyFontSource(source);
    destroyFontSource(inner);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

} // namespace released_tables_test
} // namespace fontengine
