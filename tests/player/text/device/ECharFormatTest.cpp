// Character formats: the lengths their texts keep, the two equalities, the
// names by content version and the metrics cached until a setter.

#include <gtest/gtest.h>

#include <string>

#include "player/text/device/ECharFormat.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EChar.h"

namespace coreplayer::test {
namespace {

// Counts the metrics it is asked for; 10, 4, 7 each time.
class CountingDevice final : public EDevice {
public:
    // The device has no field behind it, so the tests that use it also show that binding metrics
    // and nesting brackets work without one.
    CountingDevice() : EDevice(nullptr) {}
    int asked = 0;

protected:
    double measureText(const EChar*, int32_t, int32_t) override { return 0; }
    void drawText(const EChar*, int32_t, uint32_t, int32_t, int32_t, int32_t) override {}
    void fillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) override
    {
        // The count is what tells a cached answer from a fresh one, since the three values are the
        // same on every call.
        ++asked;
        ascent = 10;
        descent = 4;
        halfExtent = 7;
    }
};

TEST(ECharFormatTest, TextsKeepTheirLimits)
{
    ECharFormat format;
    // Each text is set longer than its limit, so the size read back is the limit itself: 40
    // characters leave 31.
    format.setTarget(std::string(40, 't'));
    EXPECT_EQ(format.target().size(), 31u);
    format.setUrl(std::string(200, 'u'), false);
    EXPECT_EQ(format.url().size(), 128u);
    // The second argument lifts the 128-character limit of the address, and the copy below must
    // keep all 200 without being told so again.
    format.setUrl(std::string(200, 'u'), true);
    EXPECT_EQ(format.url().size(), 200u);
    ECharFormat copy(format);
    EXPECT_EQ(copy.url().size(), 200u);
    EXPECT_EQ(copy.target().size(), 31u);
}

TEST(ECharFormatTest, SetKeepsTheLetterSpacingAndDropsTheLink)
{
    ECharFormat format;
    // Set before the call to set(), which takes no spacing argument and has to leave this value
    // alone while it clears the address.
    format.letterSpacing = 40;
    format.setUrl("http://example.org/", false);
    format.set("Sans", -300, ECharFormat::kBold, 0xff112233, 10);
    EXPECT_EQ(format.letterSpacing, 40);
    EXPECT_EQ(format.url(), "");
    EXPECT_EQ(format.size, -300);
    EXPECT_EQ(format.font().modernName(), "Sans");
}

TEST(ECharFormatTest, ANameSetForVersion5ReadsEmptyForVersion6)
{
    ECharFormat format;
    format.setFont("Old", 5);
    EXPECT_EQ(format.font().nameForVersion(5), "Old");
    EXPECT_EQ(format.font().nameForVersion(6), "");
    // Naming the font for version 6 also empties the name kept for version 5, so one format does
    // not carry both.
    format.setFont(std::string(200, 'n').c_str(), 6);
    EXPECT_EQ(format.font().nameForVersion(6).size(), EFont::kMaxNameLength);
    EXPECT_EQ(format.font().legacyName(), "");
}

TEST(ECharFormatTest, EqualityIgnoresMetricsAndTargetCaseAndTheSecondIgnoresLinks)
{
    ECharFormat a;
    a.setTarget("_Blank");
    ECharFormat b;
    b.setTarget("_BLANK");
    // The flag and the ascent are cached state, so differing here must not make the formats
    // unequal.
    b.styleFlags = ECharFormat::kMetricsValid;
    b.ascent = 99;
    EXPECT_TRUE(a.equals(b));
    // This address stays on b to the end of the test, so the later checks of equalsIgnoringLink()
    // all run with differing links.
    b.setUrl("x", false);
    EXPECT_FALSE(a.equals(b));
    EXPECT_TRUE(a.equalsIgnoringLink(b));
    b.imageHtml = "<img src='p.png'>";
    EXPECT_TRUE(a.equalsIgnoringLink(b)) << "nor the image anchored at the run";
    b.letterSpacing = 1;
    EXPECT_FALSE(a.equalsIgnoringLink(b));
}

TEST(ECharFormatTest, MetricsAreBoundOnceUntilASetterClearsThem)
{
    CountingDevice device;
    device.begin();
    ECharFormat format;
    format.bindMetrics(device, 10);
    format.bindMetrics(device, 10);
    EXPECT_EQ(device.asked, 1);
    EXPECT_EQ(format.ascent, 10);
    EXPECT_EQ(format.halfExtent, 7);
    EXPECT_TRUE(format.styleFlags & ECharFormat::kMetricsValid);
    // A setter that has nothing to do with the font still drops the metrics: the ascent goes back
    // to -1 and the next bind asks the device again.
    format.setTarget("t");
    EXPECT_EQ(format.ascent, -1);
    format.bindMetrics(device, 10);
    EXPECT_EQ(device.asked, 2);
}

TEST(EDeviceTest, DivideAnswersForEveryDivisor)
{
    EXPECT_EQ(EDevice::divide(7, -1), -7);
    EXPECT_EQ(EDevice::divide(7, 0), 0);
    // The quotient is cut towards zero, so -3.5 gives -3.
    EXPECT_EQ(EDevice::divide(-7, 2), -3);
    // The true quotient, 2147483648, does not fit in 32 bits and a plain division would be
    // undefined, so the dividend comes back.
    EXPECT_EQ(EDevice::divide(INT32_MIN, -1), INT32_MIN);
}

TEST(EDeviceTest, ADeviceWithoutAFieldBeginsInDeviceModeAndBracketsNest)
{
    CountingDevice device;
    EXPECT_FALSE(device.end());
    device.begin();
    device.begin();
    EXPECT_EQ(device.mode(), EDevice::kDeviceFonts);
    // Two brackets are open, so this end() closes the inner one and answers false; the next closes
    // the outer one and answers true.
    EXPECT_FALSE(device.end());
    EXPECT_TRUE(device.end());
    EXPECT_EQ(device.nesting(), 0);
}

} // namespace
} // namespace coreplayer::test
