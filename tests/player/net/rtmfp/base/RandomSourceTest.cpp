// The random sources: the device source's second device and its one exact
// read, the minimal standard sequence, the generator's bytes, and the
// default source's bytes from the kernel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "player/net/rtmfp/base/DefaultRandomSource.h"
#include "player/net/rtmfp/base/DeviceRandomSource.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"

namespace coreplayer::rtmfp {
namespace {

// A file that stands in for a device, holding known bytes.
class DeviceFile {
public:
    // The process id in the path keeps test processes running at the same time from overwriting
    // each other's file. The file is closed before the constructor ends, so its bytes are flushed
    // before a source opens the path.
    DeviceFile(const char* name, const std::string& contents) : m_path(testing::TempDir() + name + std::to_string(getpid()))
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
    }
    ~DeviceFile() { std::remove(m_path.c_str()); }
    const char* path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

// Returns the bytes read, or the text "failed" when fill refuses. The string already has its full
// length, so a success yields exactly that many bytes, and a length other than 6 tells the two
// apart by size alone.
std::string readDevice(DeviceRandomSource& source, uint32_t length)
{
    std::string bytes(length, '\0');
    if (!source.fill(reinterpret_cast<uint8_t*>(bytes.data()), length))
        return "failed";
    return bytes;
}

TEST(RandomSourceTest, TheDeviceSourceTakesTheSecondDeviceWhenTheFirstWillNotOpen)
{
    // Both files hold more than the five bytes asked for below, and their contents differ, so the
    // text read shows which device was opened: "SECON" can only come from the second.
    const DeviceFile first("first-device", "FIRST");
    const DeviceFile second("second-device", "SECOND");
    const char* missing = "/nonexistent/random-device";
    const struct {
        const char* device;
        const char* secondDevice;
        bool open;
        const char* read;
    } cases[] = {
        {first.path(), second.path(), true, "FIRST"},
        {missing, second.path(), true, "SECON"},
        {missing, missing, false, "failed"},
    };
    for (const auto& c : cases) {
        DeviceRandomSource source(c.device, c.secondDevice);
        EXPECT_EQ(source.isOpen(), c.open) << c.read;
        EXPECT_EQ(readDevice(source, 5), c.read);
    }
}

TEST(RandomSourceTest, ADeviceFillIsOneExactReadAndNoBytesSucceed)
{
    const DeviceFile device("short-device", "abc");
    DeviceRandomSource source(device.path(), device.path());
    EXPECT_EQ(readDevice(source, 0), "");
    // A file of three bytes cannot fill eight, and a partial read counts as a failure, not as a
    // shorter success.
    EXPECT_EQ(readDevice(source, 8), "failed");
    EXPECT_EQ(readDevice(source, 1), "failed"); // the short read used the bytes up
    EXPECT_FALSE(source.fill(nullptr, 4));

    DeviceRandomSource system;
    ASSERT_TRUE(system.isOpen());
    // Random bytes have no expected value, so the size is the check: "failed" would give 6, not
    // 64.
    EXPECT_EQ(readDevice(system, 64).size(), 64u);
}

TEST(RandomSourceTest, MinStdRandomFollowsTheMinimalStandardSequence)
{
    MinStdRandom generator;
    generator.setSeed(1);
    EXPECT_EQ(generator.next(), 16807u);
    // The square is 282475249, still below the modulus 0x7FFFFFFF, so no reduction shows yet. The
    // long run below is what exercises it.
    EXPECT_EQ(generator.next(), 16807u * 16807u);
    // The sequence's known check value: the 10000th draw from 1.
    for (int i = 3; i < 10000; ++i)
        generator.next();
    EXPECT_EQ(generator.next(), 1043618065u);
    EXPECT_EQ(MinStdRandom::maxValue(), 0x7FFFFFFFu);

    // Without setSeed, two generators must not share one fixed starting point.
    MinStdRandom other;
    EXPECT_NE(other.next(), MinStdRandom().next());
}

TEST(RandomSourceTest, TheFallbackSourceWritesTheLowByteOfEachDraw)
{
    auto* source = new FallbackRandomSource;
    source->generator().setSeed(1);
    // In hexadecimal the first three draws from seed 1 are 0x41A7, 0x10D63AF1 and 0x60B7ACD9, and
    // their low bytes are the ones expected.
    uint8_t bytes[3];
    ASSERT_TRUE(source->fill(bytes, sizeof bytes));
    EXPECT_TRUE(source->isOpen());
    // 16807, 282475249, 1622650073
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0xA7, 0xF1, 0xD9}));
    EXPECT_TRUE(source->fill(nullptr, 0));
    source->release();
}

TEST(RandomSourceTest, TheDefaultSourceFillsFromTheKernelInAnySize)
{
    auto* source = new DefaultRandomSource;
    std::vector<uint8_t> a(32), b(32), large(1 << 18);
    ASSERT_TRUE(source->fill(a.data(), 32));
    ASSERT_TRUE(source->fill(b.data(), 32));
    EXPECT_NE(a, b);
    ASSERT_TRUE(source->fill(large.data(), uint32_t(large.size())));
    // Looking at the last 65536 bytes shows that a large request is filled to its end. Each byte
    // value is expected about 256 times there, so a missing one means unfilled bytes, not bad
    // luck.
    EXPECT_EQ(std::set<uint8_t>(large.end() - 65536, large.end()).size(), 256u);
    EXPECT_TRUE(source->fill(nullptr, 0));
    EXPECT_FALSE(source->fill(nullptr, 1));
    source->release();
}

} // namespace
} // namespace coreplayer::rtmfp
