/*
 * Checks the profile that describes the device to the program: its values for this machine, the
 * languages taken from a locale name, the number read from a version text, and the screen that
 * follows from it. The two conversions run through tables of input and expected result. The last
 * test installs its own profile by address and changes it while installed, so it has to put the
 * default back before that local is gone.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "host/screen/Screen.h"
#include "host/uikit/DeviceProfile.h"

namespace host {
namespace {

TEST(DeviceProfileTest, ThisMachinePassesForAnUprightPhoneOnSystem12)
{
    const DeviceProfile profile = DeviceProfile::ofThisMachine();
    struct utsname names;
    // Asserted, because names is uninitialised if uname() fails and the machine comparison below
    // reads it.
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(profile.systemName, "iOS");
    EXPECT_EQ(profile.systemVersion, "12.0");
    EXPECT_EQ(profile.model, "iPhone");
    EXPECT_EQ(profile.machine, names.machine);
    EXPECT_EQ(profile.idiom, DeviceProfile::kPhone);
    // 667 at scale 2 makes the 1334 pixel rows that the default screen shows at the end of the
    // last test.
    EXPECT_EQ(profile.screenLongSide(), 667);
    EXPECT_EQ(profile.scale, 2);
    EXPECT_EQ(profile.statusBarOrientation, DeviceProfile::kPortrait);
    EXPECT_FALSE(profile.preferredLanguages.empty());
}

TEST(DeviceProfileTest, LanguagesComeFromTheLocaleName)
{
    // The encoding after "." and the modifier after "@" are dropped and "_" becomes "-". The names
    // without a language ("C", "POSIX", empty or null) fall back to "en".
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"fr_FR.UTF-8", {"fr-FR"}}, {"de_DE@euro", {"de-DE"}}, {"pt_BR", {"pt-BR"}}, {"ja", {"ja"}},
        {"C", {"en"}},          {"C.UTF-8", {"en"}},       {"POSIX", {"en"}},      {"", {"en"}},
        {nullptr, {"en"}},
    };
    for (const auto& [lang, languages] : cases)
        EXPECT_EQ(DeviceProfile::languagesOfLocale(lang), languages) << (lang ? lang : "(unset)");
}

TEST(DeviceProfileTest, SystemVersionsReadAsNumbersAsFarAsTheyGo)
{
    // The first two components count, so "8.1.2" reads as 8.1; a text that doesn't start with a
    // number reads as 0.
    const std::pair<const char*, double> cases[] = {
        {"12.0", 12}, {"8.1.2", 8.1}, {"7", 7}, {"10.3", 10.3}, {"", 0}, {"beta", 0},
    };
    DeviceProfile profile;
    for (const auto& [text, number] : cases) {
        profile.systemVersion = text;
        EXPECT_DOUBLE_EQ(profile.systemVersionNumber(), number) << text;
    }
}

// The screen stand-in has no bounds of its own: it shows the profile's main
// screen in pixels, the status bar's rows at the top kept out of its visible part.
TEST(DeviceProfileTest, TheProcessScreenFollowsTheInstalledProfile)
{
    DeviceProfile pad;
    pad.model = "iPad";
    pad.idiom = DeviceProfile::kPad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    pad.scale = 2;
    pad.statusBarHeight = 20;
    DeviceProfile::install(&pad);
    // 768 x 1024 at scale 2 gives 1536 x 2048 pixels. The status bar takes 20 x 2 = 40 rows, which
    // leaves 2008.
    EXPECT_EQ(Screen::current().bounds(), (ScreenRect{0, 1536, 0, 2048}));
    EXPECT_EQ(Screen::current().visibleBounds(), (ScreenRect{0, 1536, 0, 2008}));
    EXPECT_TRUE(Screen::current().overlaps({1500, 1600, 2000, 2100}));
    // Changed without installing again: the screen has to read the profile at each call. At scale
    // 1 it ends at 768 x 1024, so the rectangle that began at 1500, 2000 now lies outside.
    pad.scale = 1;
    EXPECT_EQ(Screen::current().bounds(), (ScreenRect{0, 768, 0, 1024}));
    EXPECT_FALSE(Screen::current().overlaps({1500, 1600, 2000, 2100}));
    DeviceProfile::install(nullptr);
    EXPECT_EQ(Screen::current().bounds(), (ScreenRect{0, 750, 0, 1334}));
}

} // namespace
} // namespace host
