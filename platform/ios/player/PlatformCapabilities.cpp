/*
 * Gathers what scripts can learn about the device into one struct and writes it out in two forms,
 * a query string and a property object. platformCapabilities fills the struct from the device
 * profile, the stage scale and the language list; both writers call it afresh and then add the
 * full language list themselves. The screen density goes only to the object. Functions ending in
 * Of or For work on their arguments alone, and their plain namesakes pass in the process's own
 * values.
 */
#include "platform/ios/player/PlatformCapabilities.h"

#include "host/uikit/DeviceProfile.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/LocaleTag.h"
#include "platform/ios/system/SystemLanguages.h"
#include "player/core/util/ZephylString.h"
#include "vm/gc/SystemAlloc.h"

namespace vyr {

namespace {

constexpr int32_t kPadDensity = 132;
constexpr int32_t kPhoneDensity = 163;
constexpr int32_t kPadDoubleDensity = 264;
constexpr int32_t kPhoneDoubleDensity = 326;
constexpr int32_t kTripleDensity = 401;
constexpr int32_t kLastSwfVersionOfTheOldMaker = 8;

// The languages the player has texts for, in the order they are compared.
constexpr const char* kPlayerLanguages[] = {"en", "ja", "fr", "de", "ko", "es", "it", "pt", "ru",
                                            "sv", "pl", "hu", "cs", "tr", "fi", "da", "no", "nl"};

const char* flagText(bool on) { return on ? "true" : "false"; }

// Splits at semicolons and keeps empty pieces: "en;ja" gives two entries, "en;" gives "en" and an
// empty one, and an empty list gives a single empty entry.
std::vector<std::string> languageEntries(const std::string& list)
{
    std::vector<std::string> entries;
    for (size_t start = 0; start <= list.size();) {
        // With no semicolon left, find returns npos and min turns it into the list's size; start
        // then becomes size + 1, which ends the loop.
        const size_t end = std::min(list.find(';', start), list.size());
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string escapedForUrl(const std::string& text)
{
    coreplayer::ZephylString plain(text.c_str());
    char* escaped = plain.escapedCopy(true);
    if (!escaped)
        return {};
    // The escaped buffer belongs to this function, so it is copied before being given back to the
    // allocator it came from.
    std::string copy = escaped;
    TVgc::systemFree(escaped);
    return copy;
}

} // namespace

std::optional<std::string> deviceMachine()
{
    const std::string& machine = host::DeviceProfile::current().machine;
    if (machine.empty())
        return std::nullopt;
    return machine;
}

int32_t displayDensity() { return displayDensityFor(host::DeviceProfile::current(), CTUtilities::scale()); }

// Starts from the single-scale density and raises it only when version and scale allow. A phone on
// version 12 with both scales at 2 gives 326; the same phone with a utilities' scale of 1 stays at
// 163. At a utilities' scale of 3 from version 8 on, the result is 401 for pads as well, and the
// device's own scale is not consulted.
int32_t displayDensityFor(const host::DeviceProfile& device, double utilitiesScale)
{
    const bool pad = device.idiom == host::DeviceProfile::kPad;
    int32_t density = pad ? kPadDensity : kPhoneDensity;
    const double version = device.systemVersionNumber();
    if (version >= 4 && device.scale == 2 && utilitiesScale == 2)
        density = pad ? kPadDoubleDensity : kPhoneDoubleDensity;
    if (utilitiesScale == 3 && version >= 8)
        density = kTripleDensity;
    return density;
}

const std::string& platformLanguage()
{
    // A change of language while the process runs does not show here, although both writers ask
    // for the full list again on each call.
    static const std::string language = platformLanguageOf(SystemLanguages::systemLanguageList());
    return language;
}

std::string platformLanguageOf(const std::string& languageList)
{
    // Only the first entry counts; without a semicolon, substr takes the whole list.
    const LocaleTag first(languageList.substr(0, languageList.find(';')).c_str());
    const std::string language = first.languageAndScript("-");
    if (language == "zh-Hant")
        return "zh-TW";
    if (language == "zh-Hans")
        return "zh-CN";
    // The match is exact, so a script left in the text or a plain "zh" finds nothing here and ends
    // as "xu".
    for (const char* known : kPlayerLanguages) {
        if (language == known)
            return language;
    }
    return "xu";
}

std::string platformOsText(bool escaped) { return platformOsTextOf(host::DeviceProfile::current(), escaped); }

std::string platformOsTextOf(const host::DeviceProfile& device, bool escaped)
{
    std::string text;
    const std::string name = device.systemName == "iOS" ? "iPhone OS" : device.systemName;
    // An empty name or version is skipped together with its space: without a version the text is
    // "iPhone OS x86_64". The machine follows unchecked, so an empty one leaves a trailing space.
    for (const std::string* part : {&name, &device.systemVersion}) {
        if (!part->empty())
            text += *part + " ";
    }
    text += device.machine;
    return escaped ? escapedForUrl(text) : text;
}

void platformCapabilities(int32_t swfVersion, PlatformCapabilityValues& values)
{
    const host::DeviceProfile& device = host::DeviceProfile::current();
    const double scale = CTUtilities::scale();
    // Versions up to 8 get the older maker's text, 9 and above the newer one.
    values.manufacturer = swfVersion > kLastSwfVersionOfTheOldMaker ? "Kelvane iOS" : "Tarnavel iOS";
    // Size times scale, cut to whole pixels: 375 by 667 at scale 2 gives 750 by 1334.
    values.screenResolutionX = int32_t(device.screenWidth * scale);
    values.screenResolutionY = int32_t(device.screenHeight * scale);
    values.screenColor = "color";
    values.pixelAspectRatio = 1;
    values.os = platformOsText(false);
    // The processor name, the IME flag and both process flags are constants, not read from the
    // device.
    values.cpuArchitecture = "ARM";
    values.language = platformLanguage();
    values.hasIME = false;
    values.supports32BitProcesses = true;
    values.supports64BitProcesses = false;
    values.screenDPI = displayDensity();
}

void appendCapabilitiesQuery(coreplayer::ZephylString& query, int32_t swfVersion)
{
    PlatformCapabilityValues values;
    platformCapabilities(swfVersion, values);
    // Rows are appended in the order listed, so this table fixes the order of the query. A 750 by
    // 1334 screen makes the second row "&R=750x1334".
    const std::string fields[][2] = {
        {"&M=", values.manufacturer},
        {"&R=", std::to_string(values.screenResolutionX) + "x" + std::to_string(values.screenResolutionY)},
        {"&COL=", values.screenColor},
        {"&AR=", std::to_string(values.pixelAspectRatio)},
        {"&OS=", values.os},
        {"&ARCH=", values.cpuArchitecture},
        {"&L=", values.language},
        {"&IME=", flagText(values.hasIME)},
        {"&PR32=", flagText(values.supports32BitProcesses)},
        {"&PR64=", flagText(values.supports64BitProcesses)},
        {"&LS=", SystemLanguages::systemLanguageList()},
    };
    for (const auto& [name, value] : fields) {
        query.appendCString(name.c_str());
        query.appendCString(value.c_str());
    }
}

void setCapabilitiesObject(CapabilitiesObject& object, int32_t swfVersion)
{
    PlatformCapabilityValues values;
    platformCapabilities(swfVersion, values);
    object.setText("manufacturer", values.manufacturer);
    object.setNumber("screenResolutionX", values.screenResolutionX);
    object.setNumber("screenResolutionY", values.screenResolutionY);
    object.setText("screenColor", values.screenColor);
    object.setNumber("pixelAspectRatio", values.pixelAspectRatio);
    object.setText("os", values.os);
    object.setText("cpuArchitecture", values.cpuArchitecture);
    object.setText("language", values.language);
    object.setBoolean("hasIME", values.hasIME);
    object.setBoolean("supports32BitProcesses", values.supports32BitProcesses);
    object.setBoolean("supports64BitProcesses", values.supports64BitProcesses);
    object.setNumber("screenDPI", values.screenDPI);
    // The object gets the languages as separate texts, where the query carries the list as one
    // string with its semicolons.
    object.setTexts("languages", languageEntries(SystemLanguages::systemLanguageList()));
}

} // namespace vyr
