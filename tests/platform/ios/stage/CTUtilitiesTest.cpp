#include <gtest/gtest.h>

#include "platform/host/iokit/PowerSources.h"
#include "platform/host/uikit/DeviceProfile.h"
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
    const Case cases[] = {
        {"standard", "iPad4,1", 2, true},     {"standard", "iPhone10,3", 2, true},
        {"standard", "iPhone10,30", 2, false}, {"standard", "iPhone9,1", 2, false},
        {"high", "iPhone9,1", 2, true},        {"high", "iPad2,5", 2, false},
        {"high", "iPad2,5", 1, true},          {"standard", "iPad2,5", 1, false},
        {"high", "", 2, true},
    };
    test::BundleFolder folder;
    for (const Case& c : cases) {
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
    EXPECT_FALSE(CTUtilities::decideHighResSupported(nullptr, host::DeviceProfile()));
}

class CTUtilitiesBattery : public host::PowerSources {
public:
    std::optional<std::map<std::string, float>> firstSourceDescription() const override { return description; }
    std::optional<std::map<std::string, float>> description;
};

TEST(CTUtilitiesTest, TheBatteryIsTheFirstPowerSource)
{
    CTUtilitiesBattery battery;
    host::PowerSources::install(&battery);
    EXPECT_EQ(CTUtilities::currentCapacity(), 0);
    EXPECT_EQ(CTUtilities::maxCapacity(), 0);
    battery.description = std::map<std::string, float>{{"Max Capacity", 100}};
    EXPECT_EQ(CTUtilities::currentCapacity(), 0);
    EXPECT_EQ(CTUtilities::maxCapacity(), 100);
    battery.description->emplace("Current Capacity", 42.5f);
    EXPECT_EQ(CTUtilities::currentCapacity(), 42.5f);
    host::PowerSources::install(nullptr);
}

} // namespace
} // namespace vyr
