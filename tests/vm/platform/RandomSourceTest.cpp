/*
 * Checks reading random bytes from the system device and from a file put in its place. The source
 * path is global state that outlives a test, so the fixture resets it after each one; otherwise
 * the device test could read from a file left by another.
 */
#include "vm/platform/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class RandomSource : public testing::Test {
protected:
    void TearDown() override
    {
        razuvez::setRandomSourcePath(nullptr);
        if (!m_path.empty())
            unlink(m_path.c_str());
    }

    // A source file of the given bytes; reads come from it from now on.
    void useSourceOf(const std::string& bytes)
    {
        // mkstemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char path[] = "/tmp/random-source-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // Stored as soon as the file exists, so TearDown removes it even when a later assertion
        // leaves this helper early.
        m_path = path;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(close(fd), 0);
        razuvez::setRandomSourcePath(m_path.c_str());
    }

private:
    std::string m_path;
};

TEST_F(RandomSource, SystemDeviceFillsTheBuffer)
{
    unsigned char buffer[64] = {};
    EXPECT_TRUE(razuvez::readRandomBytes(buffer, sizeof buffer));
}

TEST_F(RandomSource, ExactlyLongSourceFillsTheBuffer)
{
    useSourceOf("0123456789");
    char buffer[10] = {};
    ASSERT_TRUE(razuvez::readRandomBytes(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer, sizeof buffer), "0123456789");
}

TEST_F(RandomSource, ShortSourceFails)
{
    useSourceOf("0123456789");
    // Asks for 16 bytes where the source has 10: a partial read counts as failure.
    char buffer[16] = {};
    EXPECT_FALSE(razuvez::readRandomBytes(buffer, sizeof buffer));
}

TEST_F(RandomSource, MissingSourceFails)
{
    razuvez::setRandomSourcePath("/nonexistent/random-source");
    char buffer[4] = {};
    EXPECT_FALSE(razuvez::readRandomBytes(buffer, sizeof buffer));
}

} // namespace
