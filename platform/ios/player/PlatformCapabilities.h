#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {
class DeviceProfile;
}

namespace coreplayer {
class ZephylString;
}

namespace vyr {

// What the platform tells scripts about the device through the
// capabilities query and the older engine's capabilities object.
struct PlatformCapabilityValues {
    std::string manufacturer;
    int32_t screenResolutionX = 0;
    int32_t screenResolutionY = 0;
    std::string screenColor;
    int32_t pixelAspectRatio = 0;
    std::string os;
    std::string cpuArchitecture;
    std::string language;
    bool hasIME = false;
    bool supports32BitProcesses = false;
    bool supports64BitProcesses = false;
    int32_t screenDPI = 0;
};

// The older engine's capabilities object, as far as these values fill it.
class CapabilitiesObject {
public:
    virtual ~CapabilitiesObject() = default;
    virtual void setText(const char* name, const std::string& text) = 0;
    virtual void setNumber(const char* name, double number) = 0;
    virtual void setBoolean(const char* name, bool on) = 0;
    virtual void setTexts(const char* name, const std::vector<std::string>& texts) = 0;
};

// The hardware's model identifier; none when the system names none.
std::optional<std::string> deviceMachine();
// Dots per inch of the main screen of the installed device at the
// utilities' scale.
int32_t displayDensity();
int32_t displayDensityFor(const host::DeviceProfile& device, double utilitiesScale);
// The language code of the user's first preferred language, computed once.
const std::string& platformLanguage();
// "zh-TW" or "zh-CN" for Chinese by its script, the code of a language
// the player has texts for, else "xu".
std::string platformLanguageOf(const std::string& languageList);
// "iPhone OS 12.0 x86_64": system name, version and machine, escaped for a
// URL when asked (every byte but letters, digits, "-" and "." as %XX).
std::string platformOsText(bool escaped);
std::string platformOsTextOf(const host::DeviceProfile& device, bool escaped);

void platformCapabilities(int32_t swfVersion, PlatformCapabilityValues& values);
// "&M=...&R=WxH&COL=...&AR=...&OS=...&ARCH=...&L=...&IME=...&PR32=...&PR64=...&LS=..."
void appendCapabilitiesQuery(coreplayer::ZephylString& query, int32_t swfVersion);
void setCapabilitiesObject(CapabilitiesObject& object, int32_t swfVersion);

} // namespace vyr
