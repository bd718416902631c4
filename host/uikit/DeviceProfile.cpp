/*
 * Answers which device the program takes itself to run on. current() gives the installed profile,
 * or else one built from this machine's uname and environment. Both install and current go through
 * one atomic pointer that does not own its profile. The locale helpers turn an environment value
 * into the language tag of the built profile.
 */
#include "host/uikit/DeviceProfile.h"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

std::atomic<const DeviceProfile*> g_installed{nullptr};

const DeviceProfile& processProfile()
{
    // Built on the first call, and once even with several threads; later changes to the
    // environment are not seen.
    static const DeviceProfile profile = DeviceProfile::ofThisMachine();
    return profile;
}

std::string hardwareName()
{
    struct utsname names;
    if (::uname(&names) != 0)
        return {};
    return names.machine;
}

} // namespace

double DeviceProfile::systemVersionNumber() const
{
    // strtod would read a locale's decimal comma; the version always has a point.
    double whole = 0;
    size_t at = 0;
    while (at < systemVersion.size() && systemVersion[at] >= '0' && systemVersion[at] <= '9')
        whole = whole * 10 + (systemVersion[at++] - '0');
    if (at >= systemVersion.size() || systemVersion[at] != '.')
        return whole;
    double fraction = 0;
    double unit = 1;
    // For "8.1.2" the digit 1 adds 0.1 and the second point ends the loop, giving 8.1; "12.10"
    // reads as 12.1.
    for (++at; at < systemVersion.size() && systemVersion[at] >= '0' && systemVersion[at] <= '9'; ++at) {
        unit /= 10;
        fraction += (systemVersion[at] - '0') * unit;
    }
    return whole + fraction;
}

int32_t DeviceProfile::screenLongSide() const { return int32_t(std::max(screenWidth, screenHeight)); }

bool DeviceProfile::statusBarIsLandscape() const
{
    return statusBarOrientation == kLandscapeLeft || statusBarOrientation == kLandscapeRight;
}

DeviceProfile DeviceProfile::ofThisMachine()
{
    DeviceProfile profile;
    profile.machine = hardwareName();
    profile.preferredLanguages = languagesOfLocale(localeOfEnvironment().c_str());
    return profile;
}

// As gettext reads them: the first of LANGUAGE's list, then LC_ALL, then LANG.
std::string DeviceProfile::localeOfEnvironment()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset and the next is tried; "fr:en" is cut to "fr".
        if (value && *value)
            return std::string(value, std::strcspn(value, ":"));
    }
    return {};
}

std::vector<std::string> DeviceProfile::languagesOfLocale(const char* lang)
{
    if (!lang || !*lang || std::strcmp(lang, "C") == 0 || std::strcmp(lang, "POSIX") == 0)
        return {"en"};
    std::string tag(lang, std::strcspn(lang, ".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    // "C.UTF-8" passes the first test and becomes plain "C" only once its codeset is cut off,
    // hence this second one.
    if (tag.empty() || tag == "C")
        return {"en"};
    return {tag};
}

const DeviceProfile& DeviceProfile::current()
{
    // Acquire pairs with the release in install, so fields filled in before install are visible to
    // a reader on another thread.
    const DeviceProfile* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : processProfile();
}

void DeviceProfile::install(const DeviceProfile* profile) { g_installed.store(profile, std::memory_order_release); }

} // namespace host
