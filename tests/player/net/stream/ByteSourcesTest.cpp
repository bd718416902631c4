// The byte sources of file playback: the paged store a download falls back
// on, the temporary and local file sources, and windows over them, with the
// cursor protocol the worker and a download's appender share.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "player/core/util/TemporaryFileSource.h"
#include "player/net/stream/LocalFileSource.h"
#include "player/net/stream/PagedMemoryStore.h"
#include "player/net/stream/SourceWindow.h"
#include "tests/player/core/TemporaryFiles.h"

namespace coreplayer {
namespace {

using vyr::test::TemporaryFiles;

// Checks the byte sources through their shared calls: read, write, seek, tell and size, each
// reporting success apart from the value it fills in. Most content comes from counting, so the
// value of a byte read back tells which position it came from. A source has one cursor for reads
// and writes; lock and unlock let a reader save its place while an appender moves that cursor. A
// SourceWindow reads through the cursor of the source below it but keeps its own lock and saved
// place.
std::vector<uint8_t> counting(int64_t count, int32_t from = 0)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // Values run from 0 to 250 and start again, so position 251 holds 0. Passing the starting
    // position modulo 251 as from lets a later piece continue the pattern.
    for (int64_t i = 0; i < count; ++i)
        bytes[size_t(i)] = static_cast<uint8_t>((from + i) % 251);
    return bytes;
}

void fill(StreamByteSource& source, int64_t count)
{
    const std::vector<uint8_t> bytes = counting(count);
    // Writes at the cursor and leaves it after the last byte. A failed assertion here leaves only
    // this helper, not the test that called it.
    ASSERT_TRUE(source.write(bytes.data(), count));
}

TEST(PagedMemoryStore, AWriteAcrossAPageTouchesBothPages)
{
    PagedMemoryStore store;
    int64_t position = 0;
    // Sizes and positions only grow by writes: first reach 262140.
    const std::vector<uint8_t> head(262140, 1);
    ASSERT_TRUE(store.write(head.data(), int64_t(head.size())));
    EXPECT_EQ(store.pageCount(), 1);
    const std::vector<uint8_t> ten = counting(10);
    ASSERT_TRUE(store.write(ten.data(), 10));
    // The first 262140 bytes fit in one page, and the page boundary falls inside these ten.
    EXPECT_EQ(store.pageCount(), 2);
    int64_t size = 0;
    ASSERT_TRUE(store.size(size));
    ASSERT_TRUE(store.tell(position));
    EXPECT_EQ(size, 262150);
    EXPECT_EQ(position, 262150);
    ASSERT_TRUE(store.seek(262140, StreamByteSource::kFromStart, position));
    std::vector<uint8_t> back(10);
    int64_t got = 0;
    ASSERT_TRUE(store.read(back.data(), 10, got));
    EXPECT_EQ(got, 10);
    EXPECT_EQ(back, ten);
}

TEST(PagedMemoryStore, SeeksStopAtTheSizeAndReadsStopAtTheEnd)
{
    PagedMemoryStore store;
    fill(store, 50);
    int64_t position = 0;
    int64_t got = -1;
    std::vector<uint8_t> out(100);
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    // The rows share one cursor, so their order matters: -10 from the current position starts at
    // the 5 of the row before and gives -5. The unknown origin 9 leaves the cursor at 30.
    const Case cases[] = {
        {100, StreamByteSource::kFromStart, 50},
        {5, StreamByteSource::kFromStart, 5},
        {-10, StreamByteSource::kFromCurrent, -5},
        {-20, StreamByteSource::kFromEnd, 30},
        {7, 9, 30},
    };
    for (const Case& c : cases) {
        // Seeks succeed even when they are cut to the size or land below 0, so a caller must look
        // at the position.
        EXPECT_TRUE(store.seek(c.offset, c.origin, position));
        EXPECT_EQ(position, c.expected) << c.offset << " " << c.origin;
    }
    // Below 0 a read gives nothing and a tell is false.
    store.seek(-5, StreamByteSource::kFromStart, position);
    EXPECT_TRUE(store.read(out.data(), 10, got));
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(store.tell(position));
    // 20 asked at 40 of 50: 10 come, the position stops at 50.
    store.seek(40, StreamByteSource::kFromStart, position);
    ASSERT_TRUE(store.read(out.data(), 20, got));
    EXPECT_EQ(got, 10);
    EXPECT_EQ(out[0], 40);
    store.tell(position);
    EXPECT_EQ(position, 50);
    // Reading at the end is a success with a count of 0, not a failure.
    EXPECT_TRUE(store.read(out.data(), 20, got));
    EXPECT_EQ(got, 0);
}

TEST(PagedMemoryStore, AWriteDefinesTheEnd)
{
    PagedMemoryStore store;
    fill(store, 100);
    int64_t position = 0;
    store.seek(10, StreamByteSource::kFromStart, position);
    const uint8_t two[] = {7, 7};
    ASSERT_TRUE(store.write(two, 2));
    int64_t size = 0;
    store.size(size);
    // Writing two bytes at 10 cuts the store from 100 to 12. An appender must therefore seek to
    // the end first, or it loses what lies behind the cursor.
    EXPECT_EQ(size, 12);
}

TEST(PagedMemoryStore, WritesPastTheLastPageAreRefused)
{
    PagedMemoryStore store;
    // Positions only come from writes and seeks within the size, so reach
    // the last page through one page-sized write at a time would take 4 GiB:
    // ask for the refusal directly with counts beyond the capacity.
    const uint8_t byte = 1;
    // Only one byte stands behind this count, so the refusal has to come before anything is
    // copied.
    EXPECT_FALSE(store.write(&byte, PagedMemoryStore::kPageSize * PagedMemoryStore::kPageCount + 1));
    EXPECT_EQ(store.pageCount(), 0) << "a refused write makes no page";
    int64_t size = 0;
    store.size(size);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(store.write(&byte, 0));
}

TEST(PagedMemoryStore, CursorProtocolKeepsTheReaderAndTheAppenderApart)
{
    PagedMemoryStore store;
    // Here -1 means that no reader has saved a place yet.
    EXPECT_EQ(store.savedCursor(), -1);
    fill(store, 100);
    // The reader's first turn saves where it starts, then its progress.
    store.lock(true);
    int64_t position = 0;
    // The fill left the cursor at 100, so the reader goes back to the start itself.
    store.seek(0, StreamByteSource::kFromStart, position);
    std::vector<uint8_t> out(30);
    int64_t got = 0;
    store.read(out.data(), 30, got);
    store.unlock(true);
    EXPECT_EQ(store.savedCursor(), 30);
    // The appender writes at the end and leaves the cursor alone.
    store.lock(false);
    store.seek(0, StreamByteSource::kFromEnd, position);
    // This moves the shared cursor to 120, while the reader's saved 30 stays.
    fill(store, 20);
    store.unlock(false);
    EXPECT_EQ(store.savedCursor(), 30);
    // The reader's next turn starts where it left off.
    store.lock(true);
    store.tell(position);
    // Taking the lock with true put the cursor back from 120 to the saved 30.
    EXPECT_EQ(position, 30);
    store.read(out.data(), 10, got);
    EXPECT_EQ(out[0], 30);
    store.unlock(false);
    EXPECT_EQ(store.savedCursor(), 30) << "given back without saving";
}

TEST(PagedMemoryStore, AnAppenderThreadAndAReaderThreadKeepTheirCursors)
{
    PagedMemoryStore store;
    constexpr int64_t kTotal = 200000;
    constexpr int64_t kPiece = 777;
    std::thread appender([&] {
        for (int64_t written = 0; written < kTotal;) {
            // The last piece is shorter: 257 pieces of 777 make 199689, which leaves 311.
            const int64_t count = std::min(kPiece, kTotal - written);
            const std::vector<uint8_t> bytes = counting(count, int32_t(written % 251));
            store.lock(false);
            int64_t end = 0;
            store.seek(0, StreamByteSource::kFromEnd, end);
            // The reader moves the same cursor between turns, so each append has to find the end
            // again. With one appender, the end is just what it has written.
            ASSERT_EQ(end, written);
            store.write(bytes.data(), count);
            store.unlock(false);
            written += count;
        }
    });
    std::vector<uint8_t> out(1000);
    int64_t read = 0;
    while (read < kTotal) {
        store.lock(true);
        int64_t got = 0;
        store.read(out.data(), 1000, got);
        // Saves the reader's place before the appender can move the cursor, and gives the lock
        // back before the slower check of the bytes.
        store.unlock(true);
        for (int64_t i = 0; i < got; ++i)
            ASSERT_EQ(out[size_t(i)], uint8_t((read + i) % 251)) << read + i;
        read += got;
        // An empty read only means that the reader has caught up, so it lets the appender run and
        // tries again.
        if (!got)
            std::this_thread::yield();
    }
    appender.join();
}

TEST(PagedMemoryStore, DeletedWhileItsThreadHoldsIt)
{
    auto* store = new PagedMemoryStore();
    store->lock(false);
    // The same thread takes the lock a second time, which would hang if the lock were not
    // recursive.
    store->lock(true);
    // Both turns are still open, so the destructor has to cope with a lock its own thread holds.
    delete store;
}

TEST(SourceWindow, ReadsInsideItsLimitOnly)
{
    PagedMemoryStore store;
    fill(store, 300);
    int64_t position = 0;
    store.seek(100, StreamByteSource::kFromStart, position);
    // The limit counts from the store's cursor at this moment: 100 + 50 = 150.
    SourceWindow window(store, 50);
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(store.isWindow());
    EXPECT_EQ(window.limit(), 150);
    std::vector<uint8_t> out(60);
    int64_t got = 0;
    ASSERT_TRUE(window.read(out.data(), 50, got));
    EXPECT_EQ(got, 50);
    EXPECT_EQ(out[0], 100);
    store.seek(100, StreamByteSource::kFromStart, position);
    // From 100, 60 bytes would end at 160, past 150. The whole read is refused with a count of 0,
    // not shortened to 50.
    EXPECT_FALSE(window.read(out.data(), 60, got));
    EXPECT_EQ(got, 0);
    store.tell(position);
    EXPECT_EQ(position, 160) << "the inner source moves past the refused read";
    // Everything else passes unclipped.
    EXPECT_TRUE(window.seek(250, StreamByteSource::kFromStart, position));
    EXPECT_EQ(position, 250);
    int64_t size = 0;
    EXPECT_TRUE(window.size(size));
    EXPECT_EQ(size, 300);
}

TEST(SourceWindow, AWindowOverAWindowViewsTheInnermostSource)
{
    PagedMemoryStore store;
    fill(store, 300);
    int64_t position = 0;
    store.seek(10, StreamByteSource::kFromStart, position);
    SourceWindow outer(store, 200);
    store.seek(20, StreamByteSource::kFromStart, position);
    SourceWindow inner(outer, 30);
    // A window over a window skips the outer one and reads the store directly; its limit is 20 +
    // 30 = 50.
    EXPECT_EQ(&inner.inner(), &store);
    EXPECT_EQ(inner.limit(), 50);
    // The window's lock and cursor are its own.
    inner.lock(true);
    inner.unlock(true);
    // The window saves the store's position, 20, as its own place.
    EXPECT_EQ(inner.savedCursor(), 20);
    EXPECT_EQ(store.savedCursor(), -1);
}

TEST(TemporaryFileSource, ReadsWhatWasWrittenAndStartsAnewOnReopen)
{
    TemporaryFiles files;
    TemporaryFileSource source(files);
    EXPECT_FALSE(source.isOpen());
    int64_t position = 0;
    int64_t got = 0;
    std::vector<uint8_t> out(10);
    // Before open, each call fails, and a failed seek sets the position to -1.
    EXPECT_FALSE(source.seek(0, StreamByteSource::kFromStart, position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(source.read(out.data(), 10, got));
    EXPECT_FALSE(source.write(out.data(), 10));
    ASSERT_TRUE(source.open());
    fill(source, 100);
    int64_t size = 0;
    ASSERT_TRUE(source.size(size));
    EXPECT_EQ(size, 100);
    ASSERT_TRUE(source.seek(-10, StreamByteSource::kFromEnd, position));
    EXPECT_EQ(position, 90);
    ASSERT_TRUE(source.read(out.data(), 10, got));
    EXPECT_EQ(got, 10);
    EXPECT_EQ(out[0], 90);
    // Takes a new file from the manager, so the 100 bytes written before are gone.
    ASSERT_TRUE(source.reopen());
    source.size(size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(files.made, 2);
    EXPECT_EQ(files.open, 1) << "the first file closed";
}

TEST(TemporaryFileSource, NoFileFromTheManager)
{
    ReadOnlyFiles files;
    TemporaryFileSource source(files);
    EXPECT_FALSE(source.open());
    // Starts at -1 so that the 0 set by the failed call shows; the position below starts at 0 for
    // the same reason.
    int64_t size = -1;
    EXPECT_FALSE(source.size(size));
    EXPECT_EQ(size, 0);
    int64_t position = 0;
    EXPECT_FALSE(source.tell(position));
    EXPECT_EQ(position, -1);
}

TEST(LocalFileSource, ReadsTheFileAndNeverWrites)
{
    // The process's own file: the suite also runs beside itself (gc-stress).
    const std::string path = ::testing::TempDir() + "local-file-source-" + std::to_string(getpid()) + ".bin";
    {
        // The inner block closes the stream, so all 64 bytes are in the file before the source
        // opens it.
        std::ofstream out(path, std::ios::binary);
        const std::vector<uint8_t> bytes = counting(64);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ReadOnlyFiles files;
    LocalFileSource source(path, files);
    ASSERT_TRUE(source.open());
    std::vector<uint8_t> out(100);
    int64_t got = 0;
    ASSERT_TRUE(source.read(out.data(), 100, got));
    EXPECT_EQ(got, 64);
    EXPECT_EQ(out[63], 63);
    // The file is open and readable here, so the refusal comes from the kind of source, not from a
    // missing file.
    EXPECT_FALSE(source.write(out.data(), 1));
    std::remove(path.c_str());
}

TEST(LocalFileSource, AFileThatDidNotOpenReadsNothing)
{
    ReadOnlyFiles files;
    LocalFileSource source(::testing::TempDir() + "no-such-media.flv", files);
    EXPECT_FALSE(source.open());
    EXPECT_FALSE(source.isOpen());
    std::vector<uint8_t> out(10);
    // A value other than 0 shows that the failed read resets the count.
    int64_t got = 5;
    EXPECT_FALSE(source.read(out.data(), 10, got));
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(source.write(out.data(), 10));
}

} // namespace
} // namespace coreplayer
