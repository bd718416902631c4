/*
 * Tests bounded reads and range locks over a single font table, for readers backed by a font
 * source and for readers over plain memory. The fixture builds a font with one table named 'test',
 * opens a source on it and takes the table's reader. Locked ranges hold pointers into the table's
 * bytes, so each lock must be paired with an unlock; the tests follow this through lockCount.
 */
#include <gtest/gtest.h>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/MemoryFontSource.h"

namespace fontengine {
namespace font_table_reader_test {

using test::Bytes;
using test::SfntBuilder;
using test::TestClient;

// A source-backed reader over one table of a one-table font.
class FontTableReaderTest : public ::testing::Test {
protected:
    // Stores font, source and reader in the fixture, so that the bytes stay alive as long as the
    // reader and TearDown can release both objects. Call it once per test, as a second call would
    // lose the first pair.
    FontTableReader* readerOver(std::vector<uint8_t> table)
    {
        font = SfntBuilder().add("test", std::move(table)).build();
        source = createMemoryFontSource(&client, &error, font.data(), int64_t(font.size()), FontSource::kMemory);
        reader = source->getTableReader(&client, &error, 0, makeTag('t', 'e', 's', 't'));
        return reader;
    }
    // The reader goes before the source it came from, and the block count is taken after both.
    void TearDown() override
    {
        if (reader)
            reader->destroy();
        destroyFontSource(source);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    TestClient client;
    int32_t error = 0;
    std::vector<uint8_t> font;
    FontSource* source = nullptr;
    FontTableReader* reader = nullptr;
};

TEST_F(FontTableReaderTest, ReadsStayInsideTheTable)
{
    readerOver(Bytes().u8(0x80).u8(0x01).u8(0xFE).u8(0xFF));
    struct Probe {
        const char* what;
        uint32_t (FontTableReader::*operation)(int32_t*, int64_t);
        int64_t offset;
        uint32_t expected;
        bool fails;
    };
    // The table is 4 bytes long. A read must fit as a whole: two bytes at offset 3 would need byte
    // 4, so the result is 0 and not a partial value.
    const Probe probes[] = {
        {"u32 at 0", &FontTableReader::readU32, 0, 0x8001FEFF, false},
        {"u8 at 3", &FontTableReader::readU8, 3, 0xFF, false},
        {"u24 at 1", &FontTableReader::readU24, 1, 0x01FEFF, false},
        {"u16 at 3", &FontTableReader::readU16, 3, 0, true},
        {"u32 at 1", &FontTableReader::readU32, 1, 0, true},
        {"u8 at -1", &FontTableReader::readU8, -1, 0, true},
    };
    for (const Probe& p : probes) {
        // A fresh word per probe is needed because a set one would carry the failure into the
        // next.
        int32_t word = 0;
        EXPECT_EQ((reader->*p.operation)(&word, p.offset), p.expected) << p.what;
        EXPECT_EQ(word != 0, p.fails) << p.what;
        if (p.fails) {
            EXPECT_EQ(errorKindOf(word), ErrorKind::kDataUnavailable) << p.what;
            EXPECT_EQ(errorModuleOf(word), ErrorModule::kTableReader) << p.what;
        }
    }
    int32_t word = 0;
    // The same bytes read as signed: 0x8001 is 32769 - 65536 = -32767, and 0xFE is -2.
    EXPECT_EQ(reader->readS16(&word, 0), -32767);
    EXPECT_EQ(reader->readS8(&word, 2), -2);
    EXPECT_EQ(reader->readS32(&word, 0), int32_t(0x8001FEFF));
    EXPECT_EQ(word, 0);
}

TEST_F(FontTableReaderTest, LockedRangesAreClampedToTheTable)
{
    readerOver(Bytes().zeros(10));
    struct Lock {
        int64_t offset, wanted, locked;
        bool fails;
    };
    // A wanted length of -1 means up to the end, so offset 2 of 10 bytes gives 8. Asking for too
    // much is shortened without an error: 100 from offset 4 becomes 6. Starting exactly at the end
    // gives an empty range and no error, while starting beyond it fails.
    const Lock locks[] = {{2, -1, 8, false}, {12, -1, 0, true}, {4, 100, 6, false}, {10, -1, 0, false}};
    for (const Lock& l : locks) {
        int32_t word = 0;
        TableRange range;
        range.offset = l.offset;
        range.length = l.wanted;
        reader->lockRange(&word, range);
        EXPECT_EQ(range.length, l.locked) << "offset " << l.offset;
        EXPECT_EQ(word != 0, l.fails) << "offset " << l.offset;
        EXPECT_EQ(range.pointer != nullptr, l.locked > 0) << "offset " << l.offset;
        // An empty range takes no lock and has a null pointer. Passing it to unlockRange must
        // leave the count at 0.
        EXPECT_EQ(reader->lockCount(), l.locked > 0 ? 1 : 0) << "offset " << l.offset;
        reader->unlockRange(range);
        EXPECT_EQ(reader->lockCount(), 0);
    }
}

// Under a held range a range inside the table borrows its lock; anything
// else (no held lock, a range past the end, a range to the table's end)
// locks, and is clamped, as lockRange does.
TEST_F(FontTableReaderTest, RangesUnderAHeldLockBorrowItOrLockAsUsual)
{
    // The byte at offset n is n + 1, so the first byte behind a pointer tells where the range
    // really starts.
    readerOver(Bytes().u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(7).u8(8).u8(9).u8(10));
    TableRange held;
    held.offset = 2;
    held.length = 3;
    reader->lockRange(&error, held);
    ASSERT_EQ(reader->lockCount(), 1);
    // This range is never locked; it stands for a caller that holds nothing.
    TableRange unlocked;
    struct Lock {
        const char* what;
        bool underHeld;
        int64_t offset, wanted, locked;
        int32_t count; // locks held while the range is locked
        bool fails;
    };
    // Borrowing leaves the count at 1, a lock of its own makes it 2. The borrowed range need not
    // lie within the held one, as the first case starts before it. A length of -1 takes its own
    // lock even though its 3 bytes fit, and a start past the table fails without one.
    const Lock locks[] = {
        {"inside, before the held range", true, 0, 2, 2, 1, false},
        {"up to the table's end", true, 6, 4, 4, 1, false},
        {"without a held lock", false, 6, 4, 4, 2, false},
        {"past the table's end", true, 8, 4, 2, 2, false},
        {"to the table's end", true, 7, -1, 3, 2, false},
        {"starting past the table", true, 12, 1, 0, 1, true},
    };
    for (const Lock& l : locks) {
        int32_t word = 0;
        TableRange range;
        range.offset = l.offset;
        range.length = l.wanted;
        reader->lockRangeUnder(&word, l.underHeld ? held : unlocked, range);
        EXPECT_EQ(range.length, l.locked) << l.what;
        EXPECT_EQ(word != 0, l.fails) << l.what;
        EXPECT_EQ(reader->lockCount(), l.count) << l.what;
        if (l.locked > 0) {
            EXPECT_EQ(range.pointer[0], l.offset + 1) << l.what;
        }
        // The unlock must tell the two kinds apart: a borrowed range gives nothing back, an own
        // lock is released, and the held lock remains in both cases.
        reader->unlockRange(range);
        EXPECT_EQ(reader->lockCount(), 1) << l.what;
    }
    reader->unlockRange(held);
    EXPECT_EQ(reader->lockCount(), 0);
    EXPECT_EQ(error, 0);
}

TEST_F(FontTableReaderTest, LockingARangeTwiceHoldsOneLock)
{
    readerOver(Bytes().zeros(10));
    TableRange range;
    reader->lockRange(&error, range);
    // The first lock wrote the locked length into the range, so it is set back to ask for the
    // whole table again. Locking the same range again must not add to the count, or the single
    // unlock below would leave a lock behind.
    range.length = -1;
    reader->lockRange(&error, range);
    EXPECT_EQ(reader->lockCount(), 1);
    reader->unlockRange(range);
    EXPECT_EQ(reader->lockCount(), 0);
    EXPECT_EQ(error, 0);
}

TEST_F(FontTableReaderTest, ReleasedDataIsFetchedAgainUnlessLocked)
{
    readerOver(Bytes().u32(7));
    EXPECT_EQ(reader->readU32(&error, 0), 7u);
    // With nothing locked the bytes are dropped, and the next lock or read fetches them again.
    reader->releaseData();
    EXPECT_FALSE(reader->hasData());
    TableRange range;
    reader->lockRange(&error, range);
    reader->releaseData();
    EXPECT_TRUE(reader->hasData()) << "a locked range points into the bytes";
    reader->unlockRange(range);
    EXPECT_EQ(reader->readU32(&error, 0), 7u);
    EXPECT_EQ(reader->length(&error), 4);
    EXPECT_EQ(error, 0);
}

TEST_F(FontTableReaderTest, AnAbsentTableHasNoReaderAndNoError)
{
    readerOver(Bytes().u32(7));
    // A null reader with a clear error word means that the font lacks the table, which callers can
    // tell from a failure.
    EXPECT_EQ(source->getTableReader(&client, &error, 0, makeTag('n', 'o', 'n', 'e')), nullptr);
    EXPECT_EQ(error, 0);
}

TEST(MemoryTableReaderTest, RefusesANegativeLengthAndASetWord)
{
    TestClient client;
    const uint8_t bytes[2] = {1, 2};
    int32_t error = 0;
    EXPECT_EQ(createMemoryTableReader(&client, &error, bytes, -1), nullptr);
    EXPECT_EQ(errorKindOf(error), ErrorKind::kInvalidArgument);
    const int32_t first = error;
    // These arguments are valid, so the null comes from the error word left set above. It keeps
    // its first code, and clearing it lets the same call succeed.
    EXPECT_EQ(createMemoryTableReader(&client, &error, bytes, 2), nullptr);
    EXPECT_EQ(error, first);
    error = 0;
    FontTableReader* reader = createMemoryTableReader(&client, &error, bytes, 2);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->readU16(&error, 0), 0x0102u);
    reader->releaseData();
    EXPECT_EQ(reader->readU16(&error, 0), 0x0102u) << "memory readers keep their bytes";
    reader->destroy();
    EXPECT_EQ(client.liveBlocks(), 0u);
}

} // namespace font_table_reader_test
} // namespace fontengine
