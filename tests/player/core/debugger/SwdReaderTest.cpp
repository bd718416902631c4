// SWD files as the movie loader hands them to the debugger, written by a
// small helper: the signature, a version byte, then tagged records.

#include "DebuggerSessionFixture.h"

#include "player/core/debugger/DebugBitSet.h"
#include "player/core/debugger/DebuggerMovie.h"
#include "player/core/debugger/DebuggerMovieTable.h"

namespace coreplayer::debugger_test {
namespace {

// Builds an SWD image through chained calls. Each method except raw() starts its record with a
// 32-bit tag, and records stay in the order of the calls.
class SwdWriter {
public:
    // The text's closing 0 byte takes index 3, which bytes() later overwrites with the version.
    // Without it the first record's tag would be damaged.
    explicit SwdWriter(uint8_t version = 6) { m_bytes.text("FWD").bytes(); m_version = version; }

    // In the record the flags stand before the two texts, although they are the last argument
    // here.
    SwdWriter& script(uint32_t module, const std::string& name, const std::string& source, uint32_t flags = 0)
    {
        m_bytes.u32(0).u32(module).u32(flags).text(name).text(source);
        return *this;
    }
    // The line goes out as a full 32-bit word, so a line past 65535 reaches the reader uncut.
    SwdWriter& lineOffset(uint32_t module, uint32_t line, uint32_t offset)
    {
        m_bytes.u32(1).u32(module).u32(line).u32(offset);
        return *this;
    }
    SwdWriter& breakpoint(uint32_t module, uint32_t line)
    {
        m_bytes.u32(2).u32((line << 16) | module);
        return *this;
    }
    // The count is a single byte, so one record can name at most 255 registers.
    SwdWriter& registers(uint32_t offset, const std::vector<std::pair<uint8_t, std::string>>& names)
    {
        m_bytes.u32(5).u32(offset).u8(uint8_t(names.size()));
        for (const auto& [reg, name] : names)
            m_bytes.u8(reg).text(name);
        return *this;
    }
    // Adds neither tag nor length, which lets a test append a broken or unknown record.
    SwdWriter& raw(const Bytes& bytes)
    {
        for (uint8_t byte : bytes)
            m_bytes.u8(byte);
        return *this;
    }

    // "FWD" (its text's 0 byte replaced by the version), then the records.
    Bytes bytes() const
    {
        // The version is patched into a copy, so the writer itself stays unchanged and can be
        // extended afterwards.
        Bytes bytes = m_bytes.bytes();
        bytes[3] = m_version;
        return bytes;
    }

private:
    Payload m_bytes;
    uint8_t m_version;
};

class SwdReader : public DebuggerSessionFixture {
protected:
    // Starts at 1 for each test, since every test gets its own fixture; fileIds advances it once
    // per call.
    uint32_t nextFile = 1;
    DebuggerMovie::FileIdSource fileIds = [this] { return nextFile++; };
};

TEST_F(SwdReader, VersionFiveIsRefusedAndSixRead)
{
    const Bytes five = SwdWriter(5).script(1, "a.as", "trace(1)").bytes();
    DebuggerMovie refused(1);
    EXPECT_FALSE(refused.readSwd(five.data(), five.size(), fileIds));
    EXPECT_TRUE(refused.scripts().empty());
    EXPECT_TRUE(refused.swd().empty());
    // The first input ends inside the signature. The second has a valid version byte but the wrong
    // letters.
    for (const Bytes& wrong : {Bytes{'F', 'W'}, Bytes{'S', 'W', 'D', 6}}) {
        DebuggerMovie movie(1);
        EXPECT_FALSE(movie.readSwd(wrong.data(), wrong.size(), fileIds));
    }

    const Bytes six = SwdWriter(6).script(1, "a.as", "trace(1)", 9).bytes();
    DebuggerMovie movie(1);
    ASSERT_TRUE(movie.readSwd(six.data(), six.size(), fileIds));
    ASSERT_EQ(movie.scripts().size(), 1u);
    EXPECT_EQ(movie.scripts()[0].fileId, 1u);
    EXPECT_EQ(movie.scripts()[0].name, "a.as");
    EXPECT_EQ(movie.scripts()[0].source, "trace(1)");
    EXPECT_EQ(movie.scripts()[0].flags, 9u);
    EXPECT_EQ(movie.swd(), six);
}

TEST_F(SwdReader, RecordsAreKeptByFileIdAndLocation)
{
    // Module 7 is declared twice and the first script wins. The repeat uses up no file id, so
    // module 7 becomes file 1 and module 3 becomes file 2.
    const Bytes swd = SwdWriter()
                          .script(7, "first.as", "")
                          .script(7, "again.as", "")
                          .script(3, "other.as", "")
                          .lineOffset(7, 70000, 120)
                          .lineOffset(7, 70000, 140)
                          .lineOffset(3, 2, 10)
                          .breakpoint(3, 2)
                          .registers(50, {{1, "a"}, {2, "b"}})
                          .registers(20, {{3, "c"}})
                          .bytes();
    DebuggerMovie movie(1);
    ASSERT_TRUE(movie.readSwd(swd.data(), swd.size(), fileIds));
    ASSERT_EQ(movie.scripts().size(), 2u);
    EXPECT_EQ(movie.scripts()[0].name, "first.as");
    EXPECT_EQ(movie.scripts()[1].fileId, 2u);
    EXPECT_TRUE(movie.holdsFile(1));
    EXPECT_FALSE(movie.holdsFile(3));
    // Line 70000 keeps its low 16 bits in the packed location.
    const uint32_t location = ((70000 % 65536) << 16) | 1;
    ASSERT_EQ(movie.locations().count(location), 1u);
    EXPECT_EQ(movie.locations().at(location), (std::set<uint32_t>{120, 140}));
    EXPECT_EQ(movie.offsetLocations().at(10), (2u << 16) | 2);
    EXPECT_EQ(movie.breakpoints(), (std::vector<uint32_t>{(2u << 16) | 2}));
    ASSERT_EQ(movie.registerNames().size(), 2u);
    // Register records come back sorted by offset, although 50 was written before 20. Index 1 is
    // therefore the record with "a" and "b".
    EXPECT_EQ(movie.registerNames()[0].codeOffset, 20u);
    EXPECT_EQ(movie.registerNames()[1].indexOf("b"), 1);
    EXPECT_EQ(movie.registerNames()[1].indexOf("z"), -1);
}

TEST_F(SwdReader, ACutRecordOrAnEndTagStopsTheReadingAndKeepsWhatCameBefore)
{
    // Tag 1 needs three more words and only two bytes follow. In the next two inputs tag 4 or the
    // unknown tag 9 hides a complete second script. All three reads still succeed.
    const Bytes cut = SwdWriter().script(1, "kept.as", "").raw({1, 0, 0, 0, 1, 0}).bytes();
    const Bytes ended = SwdWriter().script(1, "kept.as", "").raw({4, 0, 0, 0}).script(2, "after.as", "").bytes();
    const Bytes unknown = SwdWriter().script(1, "kept.as", "").raw({9, 0, 0, 0}).script(2, "after.as", "").bytes();
    for (const Bytes& swd : {cut, ended, unknown}) {
        DebuggerMovie movie(1);
        ASSERT_TRUE(movie.readSwd(swd.data(), swd.size(), fileIds));
        ASSERT_EQ(movie.scripts().size(), 1u);
        EXPECT_EQ(movie.scripts()[0].name, "kept.as");
        EXPECT_TRUE(movie.locations().empty());
    }
}

TEST_F(SwdReader, BitSetGrowsFromFourToEightWordsForThreeHundred)
{
    DebugBitSet set;
    // Four words of 64 bits cover 0 to 255, so 255 fits and 300 forces a doubling to 512 bits.
    EXPECT_EQ(set.capacityWords(), 4);
    set.add(255);
    EXPECT_EQ(set.capacityWords(), 4);
    set.add(300);
    EXPECT_EQ(set.capacityWords(), 8);
    EXPECT_TRUE(set.contains(255));
    EXPECT_TRUE(set.contains(300));
    EXPECT_FALSE(set.contains(299));
    EXPECT_FALSE(set.contains(100000));
    // 5000 / 64 is 78, so 79 words are needed and doubling from 8 stops at 128. The lookup of
    // 100000 above did not enlarge the set, or the capacity would be higher.
    set.add(5000);
    EXPECT_EQ(set.capacityWords(), 128);
    EXPECT_TRUE(set.contains(300));
}

TEST_F(SwdReader, DroppedMoviesGoSilentlyWhileDetachedAndLeaveTheOtherIndexes)
{
    DebuggerMovieTable movies(*session);
    const Bytes swd = SwdWriter().script(1, "a.as", "").breakpoint(1, 4).bytes();
    ASSERT_TRUE(movies.readSwd(10, swd.data(), swd.size()));
    // A movie without SWD data is accepted and takes a place in the list, unlike the version 5
    // data below, which registers nothing.
    ASSERT_TRUE(movies.readSwd(20, nullptr, 0));
    ASSERT_TRUE(movies.readSwd(30, swd.data(), swd.size()));
    EXPECT_FALSE(movies.readSwd(40, Bytes{'F', 'W', 'D', 5}.data(), 4));
    EXPECT_EQ(movies.registered(40), nullptr);
    EXPECT_EQ(link.stopRequests, 3);
    // After both calls the place of movie 20 stays as a gap: the list still counts 3 and movie 30
    // keeps index 2.
    movies.movieDropped(20);
    movies.movieRemovedFromList(20);
    EXPECT_EQ(movies.registered(20), nullptr);
    EXPECT_EQ(movies.indexOf(10), 0);
    EXPECT_EQ(movies.indexOf(20), -1);
    EXPECT_EQ(movies.indexOf(30), 2);
    EXPECT_EQ(movies.listSize(), 3u);
}

TEST_F(SwdReader, AttachedDebuggerHearsScriptsAndBreakpointsComeAndGo)
{
    openAndAnswer();
    DebuggerMovieTable movies(*session);
    const Bytes swd = SwdWriter().script(1, "a.as", "src").breakpoint(1, 4).bytes();
    ASSERT_TRUE(movies.readSwd(10, swd.data(), swd.size()));
    // The table hands out the file ids itself, so the expected payloads take the id from the
    // movie.
    const uint32_t file = movies.registered(10)->scripts()[0].fileId;
    const std::pair<uint32_t, Bytes> expected[] = {
        {20, Payload().u32(1).u32(0).bytes()},
        {14, Payload().u32(file).u32(0).text("a.as").text("src").u32(0).bytes()},
        {19, Payload().u32(1).u32((4 << 16) | file).bytes()},
        {15, {}},
    };
    for (const auto& [type, payload] : expected) {
        const std::optional<Frame> frame = client.next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->type, type);
        EXPECT_EQ(frame->payload, payload);
    }
    // Switched on only after the load frames were checked, so it can affect nothing but the
    // removal.
    session->options().wideLineDebugger = true;
    movies.movieDropped(10);
    EXPECT_EQ(client.next()->payload, Payload().u32(file).bytes());
    // The removed breakpoints stay packed in the wide form.
    const std::optional<Frame> removed = client.next();
    EXPECT_EQ(removed->type, 22u);
    EXPECT_EQ(removed->payload, Payload().u32(1).u32((4 << 16) | file).bytes());
}

} // namespace
} // namespace coreplayer::debugger_test
