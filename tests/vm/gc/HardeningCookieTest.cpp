#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "vm/gc/HardeningCookie.h"
#include "vm/platform/RandomSource.h"

namespace TVgc {
namespace {

class HardeningCookieTest : public ::testing::Test {
protected:
    void TearDown() override { razuvez::setRandomSourcePath(nullptr); }

    std::string sourceWith(const std::string& bytes)
    {
        std::string path = ::testing::TempDir() + "hardening-cookie-source";
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }
};

TEST_F(HardeningCookieTest, CookieComesFromTheRandomSource)
{
    const std::string path = sourceWith(std::string("\x11\x22\x33\x44\x55", 5));
    razuvez::setRandomSourcePath(path.c_str());
    EXPECT_EQ(readHardeningCookie(), 0x44332211u);
}

TEST_F(HardeningCookieTest, ProcessStopsWhenTheSourceRunsShort)
{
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
