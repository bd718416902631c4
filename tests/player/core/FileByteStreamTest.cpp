// The byte queue in a temporary file: bytes written come back in order,
// the read position never passes the end, and reset starts a new file.
// The temporary files are real files of the C library's tmpfile.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "player/core/util/FileByteStream.h"
#include "tests/player/core/TemporaryFiles.h"

namespace coreplayer {
namespace {

using vyr::test::TemporaryFiles;
using vyr::test::TmpFileStream;

std::string readAll(FileByteStream& stream, uint32_t count, bool peek = false)
{
    std::string out(count, '\0');
    out.resize(stream.read(reinterpret_cast<uint8_t*>(out.data()), count, peek));
    return out;
}

bool write(FileByteStream& stream, const std::string& bytes)
{
    return stream.write(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

TEST(FileByteStreamTest, WritesComeBackInOrderFromTheReadPosition)
{
    TemporaryFiles files;
    FileByteStream stream(files);
    ASSERT_TRUE(stream.isOpen());
    EXPECT_TRUE(write(stream, "hello "));
    EXPECT_TRUE(write(stream, "world"));
    EXPECT_TRUE(write(stream, ""));
    EXPECT_EQ(stream.size(), 11u);
    EXPECT_EQ(readAll(stream, 5, true), "hello");
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(readAll(stream, 6), "hello ");
    EXPECT_EQ(stream.available(), 5u);
    EXPECT_TRUE(write(stream, "!"));
    EXPECT_EQ(readAll(stream, 100), "world!");
    EXPECT_EQ(stream.available(), 0u);
    EXPECT_FALSE(stream.isEmpty());
}

TEST(FileByteStreamTest, SeekPastTheEndIsIgnoredAndSkipStopsAtTheEnd)
{
    TemporaryFiles files;
    FileByteStream stream(files);
    ASSERT_TRUE(write(stream, "0123456789"));
    stream.seek(4);
    EXPECT_EQ(stream.position(), 4u);
    stream.seek(11);
    EXPECT_EQ(stream.position(), 4u);
    stream.seek(10);
    EXPECT_EQ(stream.position(), 10u);
    stream.seek(2);
    EXPECT_TRUE(stream.skip(3));
    EXPECT_EQ(readAll(stream, 2), "56");
    EXPECT_TRUE(stream.skip(100));
    EXPECT_EQ(stream.position(), 10u);
    EXPECT_EQ(stream.available(), 0u);
}

TEST(FileByteStreamTest, ResetStartsANewFile)
{
    TemporaryFiles files;
    FileByteStream stream(files);
    ASSERT_TRUE(write(stream, "old bytes"));
    stream.reset();
    EXPECT_EQ(files.made, 2);
    EXPECT_EQ(files.open, 1);
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.position(), 0u);
    ASSERT_TRUE(write(stream, "new"));
    EXPECT_EQ(readAll(stream, 100), "new");
}

TEST(FileByteStreamTest, AFailedSeekFailsTheWriteAndKeepsTheEnd)
{
    TemporaryFiles files;
    FileByteStream stream(files);
    ASSERT_TRUE(write(stream, "abc"));
    files.last->failSeeks = true;
    EXPECT_FALSE(write(stream, "def"));
    EXPECT_EQ(stream.size(), 3u);
    EXPECT_EQ(readAll(stream, 3), "");
    files.last->failSeeks = false;
    EXPECT_EQ(readAll(stream, 3), "abc");
}

TEST(FileByteStreamTest, NoTemporaryFileLeavesTheStreamClosed)
{
    ReadOnlyFiles files;
    FileByteStream stream(files);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(write(stream, "x"));
    EXPECT_EQ(stream.size(), 0u);
}

} // namespace
} // namespace coreplayer
