/*
 * Checks the device facts the player reports to content: screen density, language, operating
 * system text and machine name. The first three tests feed plain functions from tables and touch
 * no global state. The last installs a device, user defaults and a bundle for the process, then
 * reads the values through the query string, the value struct and the script object, so the three
 * outlets are compared on the same data.
 */
#include <gtest/gtest.h>

#include "host/bundle/Bundle.h"
#include "host/defaults/UserDefaults.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/player/PlatformCapabilities.h"
#include "platform/ios/system/BundleFolder.h"
#include "player/core/util/ZephylString.h"

namespace vyr {
namespace {

TEST(PlatformCapabilitiesTest, DensityFollowsIdiomScalesAndSystem)
{
    struct Case {
        host::DeviceProfile::Idiom idiom;
        double screenScale;
        double utilitiesScale;
        const char* version;
        int32_t dpi;
    };
    using P = host::DeviceProfile;
    // A phone at scale 2 gives 326, but drops to the base 163 when the utilities scale is 1 or the
    // system is 3.2. Scale 3 gives 401 for both idioms on 8.0 and 12.0, and on 7.1 falls back to
    // the idiom's base, 132 for the pad and 163 for the phone.
    const Case cases[] = {
        {P::kPad, 1, 1, "12.0", 132},  {P::kPhone, 1, 1, "12.0", 163}, {P::kPad, 2, 2, "12.0", 264},
        {P::kPhone, 2, 2, "12.0", 326}, {P::kPhone, 2, 1, "12.0", 163}, {P::kPhone, 2, 2, "3.2", 163},
        {P::kPhone, 3, 3, "8.0", 401},  {P::kPad, 3, 3, "12.0", 401},   {P::kPhone, 3, 3, "7.1", 163},
        {P::kPad, 3, 3, "7.1", 132},
    };
    for (const Case& c : cases) {
        host::DeviceProfile device;
        device.idiom = c.idiom;
        device.scale = c.screenScale;
        device.systemVersion = c.version;
        EXPECT_EQ(displayDensityFor(device, c.utilitiesScale), c.dpi)
            << c.idiom << " " << c.screenScale << " " << c.utilitiesScale << " " << c.version;
    }
}

TEST(PlatformCapabilitiesTest, TheLanguageIsOneThePlayerHasTextsFor)
{
    // The first entry of the list decides, so "en-GB;fr" gives en. For Chinese the script or
    // region picks the text: Hant or HK gives zh-TW, while plain zh and SG give zh-CN. Languages
    // without texts, an unreadable tag and an empty list end as xu.
    const std::pair<const char*, const char*> cases[] = {
        {"pt-BR", "pt"},   {"zh-Hant-HK", "zh-TW"}, {"zh-HK", "zh-TW"}, {"zh", "zh-CN"},   {"zh-SG;en", "zh-CN"},
        {"ar", "xu"},      {"en-GB;fr", "en"},       {"nl-BE", "nl"},    {"nb-NO", "xu"},   {"sr", "xu"},
        {"!!", "xu"},      {"", "xu"},
    };
    for (const auto& [list, language] : cases)
        EXPECT_EQ(platformLanguageOf(list), language) << list;
}

TEST(PlatformCapabilitiesTest, TheOsTextNamesSystemVersionAndMachine)
{
    struct Case {
        const char* name;
        const char* version;
        const char* machine;
        const char* text;
        const char* escaped;
    };
    // The name iOS is written as iPhone OS, while iPadOS stays. An empty name or version drops out
    // together with its space, but an empty machine leaves a trailing space. Escaping works on
    // UTF-8 bytes, so è becomes %C3%A8.
    const Case cases[] = {
        {"iOS", "12.0", "iPhone10,3", "iPhone OS 12.0 iPhone10,3", "iPhone%20OS%2012.0%20iPhone10%2C3"},
        {"iPadOS", "13.1", "", "iPadOS 13.1 ", "iPadOS%2013.1%20"},
        {"", "9.3", "iPod7,1", "9.3 iPod7,1", "9.3%20iPod7%2C1"},
        {"Système", "", "x", "Système x", "Syst%C3%A8me%20x"},
    };
    for (const Case& c : cases) {
        host::DeviceProfile device;
        device.systemName = c.name;
        device.systemVersion = c.version;
        device.machine = c.machine;
        EXPECT_EQ(platformOsTextOf(device, false), c.text);
        EXPECT_EQ(platformOsTextOf(device, true), c.escaped);
    }
}

// Flattens the setter calls into one string in the order they come, so the comparison fixes the
// order of the properties as well as their values.
class RecordingCapabilities : public CapabilitiesObject {
public:
    void setText(const char* name, const std::string& text) override { record += std::string(name) + "=\"" + text + "\" "; }
    // The number is cut to an int, so a fraction would not show in the record.
    void setNumber(const char* name, double number) override { record += std::string(name) + "=" + std::to_string(int(number)) + " "; }
    void setBoolean(const char* name, bool on) override { record += std::string(name) + (on ? "=true " : "=false "); }
    void setTexts(const char* name, const std::vector<std::string>& texts) override
    {
        // Each text is followed by a comma, the last one too, and no space follows the bracket.
        record += std::string(name) + "=[";
        for (const std::string& text : texts)
            record += text + ",";
        record += "]";
    }
    std::string record;
};

// The values are decided once for the process: this is the one case that
// reads them, on a device and bundle installed first.
TEST(PlatformCapabilitiesTest, TheQueryAndTheObjectCarryThePlatformValues)
{
    host::DeviceProfile phone;
    phone.machine = "iPhone10,4";
    host::DeviceProfile::install(&phone);
    // The repeated key makes a list: its first entry decides the single language, pt, and the
    // whole list is reported too, with sr written as sr-Cyrl.
    const host::UserDefaults defaults("AppleLanguages=pt-BR\nAppleLanguages=zh-HK\nAppleLanguages=sr\n");
    host::UserDefaults::install(&defaults);
    test::BundleFolder folder;
    folder.writeInfo(test::infoString("CTRequestedDisplayResolution", "high"));
    const host::Bundle bundle = folder.bundle();
    host::Bundle::install(&bundle);

    EXPECT_EQ(deviceMachine(), "iPhone10,4");
    // The query starts with text of its own, so the first pair appended has to bring its
    // separator.
    coreplayer::ZephylString query("A=t");
    appendCapabilitiesQuery(query, 9);
    EXPECT_STREQ(query.text(), "A=t&M=Kelvane iOS&R=750x1334&COL=color&AR=1&OS=iPhone OS 12.0 iPhone10,4&ARCH=ARM&L=pt"
                               "&IME=false&PR32=true&PR64=false&LS=pt-BR;zh-HK;sr-Cyrl");
    // The number passed still matters although the values are decided once: 8 gets another
    // manufacturer text than 9 and 10 do.
    PlatformCapabilityValues older;
    platformCapabilities(8, older);
    EXPECT_EQ(older.manufacturer, "Tarnavel iOS");
    EXPECT_EQ(older.screenDPI, 326);

    RecordingCapabilities object;
    setCapabilitiesObject(object, 10);
    EXPECT_EQ(object.record, "manufacturer=\"Kelvane iOS\" screenResolutionX=750 screenResolutionY=1334 "
                             "screenColor=\"color\" pixelAspectRatio=1 os=\"iPhone OS 12.0 iPhone10,4\" "
                             "cpuArchitecture=\"ARM\" language=\"pt\" hasIME=false supports32BitProcesses=true "
                             "supports64BitProcesses=false screenDPI=326 languages=[pt-BR,zh-HK,sr-Cyrl,]");
    // The machine name is read from the installed device at each call, so clearing it shows at
    // once, and an empty name becomes no value.
    phone.machine.clear();
    EXPECT_EQ(deviceMachine(), std::nullopt);

    // The installed objects are locals of this test, so they are taken out before they go out of
    // scope.
    host::Bundle::install(nullptr);
    host::UserDefaults::install(nullptr);
    host::DeviceProfile::install(nullptr);
}

} // namespace
} // namespace vyr
