/*
 * Feeds the cookie reader from a temporary file in place of the system's random source. A helper
 * writes the chosen bytes and remembers the path; the teardown restores the default source and
 * deletes the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "vm/gc/HardeningCookie.h"
#include "vm/platform/RandomSource.h"

namespace TVgc {
namespace {

class HardeningCookieTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The path is process-wide state, so it is reset even for a case that set it only in a
        // death test's child.
        razuvez::setRandomSourcePath(nullptr);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    std::string sourceWith(const std::string& bytes)
    {
        // CTest runs the cases as parallel processes: each gets its own file.
        std::string path = ::testing::TempDir() + "hardening-cookie-source-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                           std::to_string(::getpid());
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        m_path = path;
        return path;
    }

private:
    std::string m_path;
};

TEST_F(HardeningCookieTest, CookieComesFromTheRandomSource)
{
    // The explicit length fixes the input at five bytes. The first four form the value with 0x11
    // as the lowest byte, giving 0x44332211; the fifth must have no influence.
    const std::string path = sourceWith(std::string("\x11\x22\x33\x44\x55", 5));
    razuvez::setRandomSourcePath(path.c_str());
    EXPECT_EQ(readHardeningCookie(), 0x44332211u);
}

TEST_F(HardeningCookieTest, ProcessStopsWhenTheSourceRunsShort)
{
    // Two bytes cannot fill the four-byte cookie, and a partly filled one must not be returned.
    const std::string path = sourceWith("ab");
    EXPECT_DEATH(
        {
            razuvez::setRandomSourcePath(path.c_str());
            readHardeningCookie();
        },
        "");
}

} // namespace
} // namespace TVgc
