#include <gtest/gtest.h>

#include "host/alert/AlertSink.h"
#include "host/codepage/CodePage.h"
#include "host/foundation/NotificationCenter.h"
#include "host/iokit/PowerSources.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/stage/CTObjectArray.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/BundleFolder.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {
namespace {

TEST(CTUtilitiesTest, ExcludedDevicesGetTheOppositeResolution)
{
    struct Case {
        const char* displayMode;
        const char* machine;
        double screenScale;
        bool highRes;
    };
    // An excluded device gets the reverse of the requested mode, but only on a screen with a scale
    // above 1: "high" on iPad2,5 is refused at scale 2 and kept at scale 1. The entry "iPad"
    // covers iPad4,1 and iPad2,5, while "iPhone10,3" does not cover iPhone10,30. An empty machine
    // name matches no entry.
    const Case cases[] = {
        {"standard", "iPad4,1", 2, true},     {"standard", "iPhone10,3", 2, true},
        {"standard", "iPhone10,30", 2, false}, {"standard", "iPhone9,1", 2, false},
        {"high", "iPhone9,1", 2, true},        {"high", "iPad2,5", 2, false},
        {"high", "iPad2,5", 1, true},          {"standard", "iPad2,5", 1, false},
        {"high", "", 2, true},
    };
    test::BundleFolder folder;
    for (const Case& c : cases) {
        // The extra blanks around and between the two entries are deliberate: they must not
        // produce an empty entry that would match other devices.
        folder.writeInfo(test::infoString("CTRequestedDisplayResolution", c.displayMode)
                         + test::infoString("CTDisplayResolutionExcludedDevices", " iPad   iPhone10,3 "));
        const host::Bundle bundle = folder.bundle();
        auto defaults = CTAppDescriptor::makeDefaults(&bundle);
        CTAppDescriptor descriptor(&bundle, *defaults);
        host::DeviceProfile device;
        device.machine = c.machine;
        device.scale = c.screenScale;
        const bool highRes = CTUtilities::decideHighResSupported(&descriptor, device);
        EXPECT_EQ(highRes, c.highRes) << c.displayMode << " " << c.machine << " " << c.screenScale;
        EXPECT_EQ(CTUtilities::scaleFor(highRes, device), c.highRes ? c.screenScale : 1.0);
    }
    // Without a descriptor there is no requested mode to read, and the answer is low resolution.
    EXPECT_FALSE(CTUtilities::decideHighResSupported(nullptr, host::DeviceProfile()));
}

class CTUtilitiesBattery : public host::PowerSources {
public:
    std::optional<std::map<std::string, float>> firstSourceDescription() const override { return description; }
    // Empty at first, which stands for a machine without a power source; tests fill it in step by
    // step.
    std::optional<std::map<std::string, float>> description;
};

TEST(CTUtilitiesTest, TheBatteryIsTheFirstPowerSource)
{
    CTUtilitiesBattery battery;
    host::PowerSources::install(&battery);
    EXPECT_EQ(CTUtilities::currentCapacity(), 0);
    EXPECT_EQ(CTUtilities::maxCapacity(), 0);
    // A source that lacks one of the keys gives 0 for that value only, so the maximum is already
    // 100 while the current capacity is still 0.
    battery.description = std::map<std::string, float>{{"Max Capacity", 100}};
    EXPECT_EQ(CTUtilities::currentCapacity(), 0);
    EXPECT_EQ(CTUtilities::maxCapacity(), 100);
    battery.description->emplace("Current Capacity", 42.5f);
    EXPECT_EQ(CTUtilities::currentCapacity(), 42.5f);
    // The battery is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    host::PowerSources::install(nullptr);
}

// Each notice as its name and the orientation when it was told.
class RotationRecorder {
public:
    RotationRecorder()
    {
        // The centre and the main loop are process-wide, so only one recorder may be alive at a
        // time.
        host::NotificationCenter::install(&m_center);
        for (const char* name : {CTUtilities::kWillRotateNotification, CTUtilities::kDidRotateNotification})
            m_center.addObserver(name, record, this);
        host::RunLoop::installMain(&loop);
    }
    ~RotationRecorder()
    {
        // Runs before the members are destroyed, so neither global is left pointing at a dead loop
        // or centre.
        host::RunLoop::installMain(nullptr);
        host::NotificationCenter::install(nullptr);
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    std::vector<std::pair<std::string, int64_t>> notices;

private:
    static void record(void* context, const void* object)
    {
        auto* self = static_cast<RotationRecorder*>(context);
        EXPECT_EQ(object, CTUtilities::notificationObject());
        // The callback is not told which notification fired, so the name is inferred from the
        // count: an even number of earlier notices means "will". This holds only while the two
        // strictly alternate, starting with "will".
        const bool will = self->notices.size() % 2 == 0;
        // Reading the orientation inside the callback shows which value observers see: the old one
        // at "will", the new one at "did".
        self->notices.emplace_back(will ? "will" : "did", CTUtilities::orientation());
    }

    host::NotificationCenter m_center;
};

TEST(CTUtilitiesTest, ARotationIsToldAtOnceAndTakenFromTheRunLoop)
{
    RotationRecorder recorder;
    // The orientation is static state shared by the tests of this process, so the starting value
    // is checked before anything relies on it.
    ASSERT_EQ(CTUtilities::orientation(), 1);
    CTUtilities::interfaceWillRotateToOrientation(1);
    recorder.loop.advanceMs(10);
    EXPECT_TRUE(recorder.notices.empty()) << "the same orientation tells nothing";

    CTUtilities::interfaceWillRotateToOrientation(3);
    using Notices = std::vector<std::pair<std::string, int64_t>>;
    // The first notice arrives inside the call itself, while the new orientation waits for the
    // loop.
    EXPECT_EQ(recorder.notices, (Notices{{"will", 1}}));
    EXPECT_EQ(CTUtilities::orientation(), 1) << "not before the run loop turns";
    EXPECT_FALSE(CTUtilities::orientationIsLandscape());
    recorder.loop.advanceMs(1);
    EXPECT_EQ(recorder.notices, (Notices{{"will", 1}, {"did", 3}}));
    EXPECT_TRUE(CTUtilities::orientationIsLandscape());
    recorder.loop.advanceMs(10);
    EXPECT_EQ(recorder.notices.size(), 2u) << "told once";
    EXPECT_EQ(recorder.loop.timerCount(), 0);

    // Turns back to 1 and lets the loop run, so that later tests find the orientation this one
    // started from.
    CTUtilities::interfaceWillRotateToOrientation(1);
    recorder.loop.advanceMs(1);
    EXPECT_EQ(CTUtilities::orientation(), 1);
}

TEST(CTUtilitiesTest, NamesOfOrientationsAndMessageIds)
{
    // Interface and device orientations number the landscape sides differently: LandscapeLeft is 4
    // here and 3 in the device table below. Values outside a table, negative ones included, get
    // the placeholder name.
    const std::pair<int64_t, const char*> interfaceNames[] = {
        {0, "UIInterfaceOrientation<?>"},          {1, "UIInterfaceOrientationPortrait"},
        {2, "UIInterfaceOrientationPortraitUpsideDown"}, {4, "UIInterfaceOrientationLandscapeLeft"},
        {5, "UIInterfaceOrientation<?>"},          {-1, "UIInterfaceOrientation<?>"},
    };
    for (const auto& [orientation, name] : interfaceNames)
        EXPECT_STREQ(CTUtilities::stringForInterfaceOrientation(orientation), name) << orientation;
    const std::pair<int64_t, const char*> deviceNames[] = {
        {0, "UIDeviceOrientationUnknown"}, {3, "UIDeviceOrientationLandscapeLeft"},
        {6, "UIDeviceOrientationFaceDown"}, {7, "UIDeviceOrientation<?>"}, {-1, "UIDeviceOrientation<?>"},
    };
    for (const auto& [orientation, name] : deviceNames)
        EXPECT_STREQ(CTUtilities::stringForDeviceOrientation(orientation), name) << orientation;
    // 0 and 102 lie just outside the known ids and 79 is a gap between them, so the lookup has to
    // cope with a hole as well as with both ends.
    const std::pair<int32_t, const char*> messageIds[] = {
        {0, "IDS_<?>"},
        {1, "IDS_CONSOLE_CASE"},
        {78, "IDS_CONSOLE_META_POLICY_DEFAULT"},
        {79, "IDS_<?>"},
        {80, "IDS_CONSOLE_POLICY_FILE_SOCK_TIMEOUT"},
        {101, "IDS_CONSOLE_USER_ACTION_REQUIRED"},
        {102, "IDS_<?>"},
    };
    for (const auto& [id, name] : messageIds)
        EXPECT_STREQ(CTUtilities::stringForLocalizedId(id), name) << id;
}

TEST(CTUtilitiesTest, HexStringHoldsTheWholeEntriesThatFit)
{
    std::vector<const void*> elements;
    // The first element fills all eight digits and the others are small, so the expected text
    // shows both the full width and the padding with zeros.
    for (uintptr_t i = 1; i <= 15; ++i)
        elements.push_back(reinterpret_cast<const void*>(i == 1 ? uintptr_t(0xDEADBEEF) : i));
    EXPECT_EQ(CTUtilities::hexString({elements.begin(), elements.begin() + 2}), "deadbeef 00000002 ");
    const std::string fourteen = CTUtilities::hexString({elements.begin(), elements.begin() + 14});
    // Each entry takes nine characters, eight digits and a blank, so fourteen take 14 * 9 = 126.
    EXPECT_EQ(fourteen.size(), 126u);
    // Fifteen entries would overrun the text; they no longer end the process.
    EXPECT_EQ(CTUtilities::hexString(elements), fourteen);
    EXPECT_EQ(CTUtilities::hexString({}), "");
}

TEST(CTUtilitiesTest, LinesInStringDropTheEmptyOnes)
{
    using Lines = std::vector<std::string>;
    // Only the line feed separates lines; a carriage return stays at the end of its line, as in
    // "x\r".
    const std::pair<const char*, Lines> cases[] = {
        {"a\n\nb\n", {"a", "b"}}, {"", {}}, {"\n\n", {}}, {"one", {"one"}}, {"\nx\r\ny", {"x\r", "y"}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(CTUtilities::linesInString(text), lines) << text;
}

// The system code page's own reading of bytes that are not UTF-8.
std::string ctUtilitiesSystemCodePageText(const std::string& bytes)
{
    // Code page 0 is the system's default ANSI code page, so the expected text follows that
    // setting and is not fixed in the test.
    const std::u16string units = host::windowsCodePageToUtf16(0, bytes.data(), bytes.size());
    std::string utf8;
    // Encodes each UTF-16 unit by itself in one to three bytes, which is enough while no surrogate
    // pairs occur. A unit of 0xE9 takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
    // 0xA9.
    for (const char16_t unit : units) {
        if (unit < 0x80) {
            utf8 += char(unit);
        } else if (unit < 0x800) {
            utf8 += char(0xC0 | unit >> 6);
            utf8 += char(0x80 | (unit & 0x3F));
        } else {
            utf8 += char(0xE0 | unit >> 12);
            utf8 += char(0x80 | (unit >> 6 & 0x3F));
            utf8 += char(0x80 | (unit & 0x3F));
        }
    }
    return utf8;
}

TEST(CTUtilitiesTest, LinesInBundleFileDetectTheEncoding)
{
    using Lines = std::vector<std::string>;
    // A lone 0xE9 at the end of the word is not valid UTF-8 and there is no byte order mark, so
    // this text has to fall back to the system code page.
    const std::string latin = "caf\xE9";
    // The UTF-16 texts contain zero bytes, so their lengths (13 and 10) are passed explicitly;
    // without them the string would stop at the first zero. The literal is split after the mark
    // because a hex escape would otherwise take in the following "a" as a digit.
    const std::pair<std::string, Lines> cases[] = {
        {"one\n\ntwo\n", {"one", "two"}},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\nx", {"\xC3\xA9t\xC3\xA9", "x"}},
        // UTF-16 with either mark, a pair of surrogates among the units and
        // a trailing odd byte.
        {std::string("\xFF\xFE" "a\0\n\0\xE9\0\x3D\xD8\x00\xDE\n", 13), {"a", "\xC3\xA9\xF0\x9F\x98\x80"}},
        {std::string("\xFE\xFF" "\0a\0\n\0\n\x4E\x2D", 10), {"a", "\xE4\xB8\xAD"}},
        {latin + "\nx", {ctUtilitiesSystemCodePageText(latin), "x"}},
        {"", {}},
    };
    test::BundleFolder folder;
    const host::Bundle bundle = folder.bundle();
    EXPECT_EQ(CTUtilities::linesInBundleFile("lines.txt"), Lines{}) << "no bundle";
    host::Bundle::install(&bundle);
    EXPECT_EQ(CTUtilities::linesInBundleFile("lines.txt"), Lines{}) << "no file";
    for (const auto& [bytes, lines] : cases) {
        folder.write("data/lines.txt", bytes);
        EXPECT_EQ(CTUtilities::linesInBundleFile("data/lines.txt"), lines) << bytes;
    }
    host::Bundle::install(nullptr);
}

TEST(CTUtilitiesTest, ObjectArraysHandTheirReferenceToWhoPops)
{
    CTObjectArray<int> array;
    EXPECT_EQ(array.topObject(), nullptr);
    EXPECT_EQ(array.popRetainedObject(), nullptr) << "an empty array pops nothing";
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    array.pushObject(first);
    array.pushObject(second);
    EXPECT_EQ(array.topObject(), second.get());
    // One reference is the test's own and the other the array's.
    EXPECT_EQ(second.use_count(), 2);
    // Gives up the test's own reference, so the array is the sole owner and the count of 1 after
    // the pop shows that it handed its reference over.
    second.reset();
    const std::shared_ptr<int> popped = array.popRetainedObject();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(*popped, 2);
    EXPECT_EQ(popped.use_count(), 1) << "the array keeps no reference";
    EXPECT_EQ(array.topObject(), first.get());
    EXPECT_EQ(array.count(), 1u);
}

TEST(CTUtilitiesTest, AnErrorAlertsAndAFatalOneEndsTheProcessFromTheRunLoop)
{
    host::AlertSink sink;
    host::AlertSink::install(&sink);
    // A non-fatal error only raises the alert; the test going on past this call is part of what is
    // checked.
    CTUtilities::errorWithTitle("Title", "Message", false);
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].title, "Title");
    EXPECT_EQ(sink.alerts()[0].message, "Message");
    EXPECT_EQ(sink.alerts()[0].buttons, std::vector<std::string>{"Thanks"});
    host::AlertSink::install(nullptr);

    // The block runs in a child process, so neither its exit nor the loop it installs touches the
    // other tests. "still running" must follow the message, which shows that errorWithTitle
    // returns first and that the exit with code 1 comes from the turn of the loop.
    EXPECT_EXIT(
        {
            host::VirtualClock clock;
            host::VirtualRunLoop loop{clock};
            host::RunLoop::installMain(&loop);
            CTUtilities::errorWithTitle("Fatal", "Gone", true);
            std::fputs("still running\n", stderr);
            loop.advanceMs(1);
        },
        ::testing::ExitedWithCode(1), "Fatal: Gone(.|\n)*still running");
}

} // namespace
} // namespace vyr
