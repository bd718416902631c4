/*
 * Builds small fonts and collections in memory, opens them with createMemoryFontSource and checks
 * what comes back for sound, damaged and unrecognised bytes. Three of the four tests go through
 * Opened, which keeps client, error word, bytes and source together and checks at its end that the
 * client has no live blocks. Readers are made with that same client, so a test destroys them
 * before Opened goes. The last test makes its source by hand, because it has to start with an
 * error word already set.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/MemoryFontSource.h"

namespace fontengine {
namespace memory_font_source_test {

using test::Bytes;
using test::SfntBuilder;
using test::TestClient;

constexpr uint32_t kHead = makeTag('h', 'e', 'a', 'd');
constexpr uint32_t kTest = makeTag('t', 'e', 's', 't');

struct Opened {
    TestClient client;
    int32_t error = 0;
    uint32_t fontCount = 0;
    FontSource* source = nullptr;
    std::vector<uint8_t> bytes;

    explicit Opened(std::vector<uint8_t> data) : bytes(std::move(data))
    {
        source = createMemoryFontSource(&client, &error, bytes.data(), int64_t(bytes.size()), FontSource::kMemory,
                                        &fontCount);
    }
    // The body runs before the members go, so the source is destroyed while its client and bytes
    // are still there. The source is null here when opening failed.
    ~Opened()
    {
        destroyFontSource(source);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }
};

TEST(MemoryFontSourceTest, CollectionsReportTheirFaceCount)
{
    SfntBuilder first;
    first.add("test", Bytes().u32(1));
    SfntBuilder second;
    second.add("test", Bytes().u32(2));
    Opened two(SfntBuilder::collection({first, second}));
    ASSERT_NE(two.source, nullptr);
    EXPECT_EQ(two.fontCount, 2u);
    // Face 0 holds the value 1 and face 1 the value 2, so a reader on the wrong face would show.
    for (int32_t face : {0, 1}) {
        FontTableReader* reader = two.source->getTableReader(&two.client, &two.error, face, kTest);
        ASSERT_NE(reader, nullptr) << face;
        EXPECT_EQ(reader->readU32(&two.error, 0), uint32_t(face + 1));
        reader->destroy();
    }
    EXPECT_FALSE(two.source->hasTable(&two.error, 2, kTest)) << "a face beyond the collection has no tables";
    EXPECT_EQ(two.error, 0);

    // A collection header that announces 0 faces is an error, unlike the unknown bytes of the next
    // test, which still give a source.
    Opened none(Bytes().tag("ttcf").u32(0x00010000).u32(0));
    EXPECT_EQ(none.source, nullptr);
    EXPECT_EQ(errorKindOf(none.error), ErrorKind::kMalformed);
    EXPECT_EQ(errorModuleOf(none.error), ErrorModule::kMemorySource);
}

TEST(MemoryFontSourceTest, BytesThatAreNoFontGiveASourceWithoutTables)
{
    Opened junk(Bytes().u32(0x12345678).u32(0xFFFFFFFF));
    ASSERT_NE(junk.source, nullptr);
    EXPECT_EQ(junk.fontCount, 1u);
    EXPECT_FALSE(junk.source->hasTable(&junk.error, 0, kHead));
    EXPECT_EQ(junk.error, 0);
    // The refusal comes only when a face is opened, not when the source is made.
    EXPECT_EQ(openFontObject(&junk.client, &junk.error, junk.source, 0), nullptr);
    EXPECT_NE(junk.error, 0) << "the face lacks its required tables";
}

TEST(MemoryFontSourceTest, ABadTableRecordFailsThatTableOnly)
{
    SfntBuilder font;
    // 65536 is far more than the size of this small font, so the record can't be met from its
    // bytes.
    font.add("good", Bytes().u32(5)).add("bad ", Bytes().u32(6)).lie("bad ", 8, 0x10000);
    Opened opened(font.build());
    ASSERT_NE(opened.source, nullptr);
    FontTableReader* good = opened.source->getTableReader(&opened.client, &opened.error, 0, makeTag('g', 'o', 'o', 'd'));
    FontTableReader* bad = opened.source->getTableReader(&opened.client, &opened.error, 0, makeTag('b', 'a', 'd', ' '));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(bad, nullptr);
    // A reader is handed out even for the bad table; reading through it gives 0 and leaves the
    // error set.
    EXPECT_EQ(bad->readU32(&opened.error, 0), 0u);
    EXPECT_EQ(errorKindOf(opened.error), ErrorKind::kMalformed);
    EXPECT_EQ(errorModuleOf(opened.error), ErrorModule::kMemorySource);
    // The shared word already carries the bad table's error, so the good table is read with a word
    // of its own.
    int32_t fresh = 0;
    EXPECT_EQ(good->readU32(&fresh, 0), 5u);
    EXPECT_EQ(fresh, 0);
    good->destroy();
    bad->destroy();
}

TEST(MemoryFontSourceTest, AConstructorGivenASetWordReturnsNullAndKeepsIt)
{
    TestClient client;
    const std::vector<uint8_t> bytes = SfntBuilder().add("test", Bytes().u32(1)).build();
    int32_t error = 0x4242;
    EXPECT_EQ(createMemoryFontSource(&client, &error, bytes.data(), int64_t(bytes.size()), 0), nullptr);
    error = 0;
    FontSource* source = createMemoryFontSource(&client, &error, bytes.data(), int64_t(bytes.size()), 0);
    ASSERT_NE(source, nullptr);
    error = 0x4242;
    // With the word set, both calls must return null and leave 0x4242 as it was.
    EXPECT_EQ(source->getTableReader(&client, &error, 0, kTest), nullptr);
    EXPECT_EQ(openFontObject(&client, &error, source, 0), nullptr);
    EXPECT_EQ(error, 0x4242);
    destroyFontSource(source);
    // The one request belongs to the source made with a clear word: the three refused calls asked
    // the client for nothing.
    EXPECT_EQ(client.requests(), 1);
    EXPECT_EQ(client.liveBlocks(), 0u);
}

} // namespace memory_font_source_test
} // namespace fontengine
