#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What the phone says about itself: its system, model and hardware, its
// main screen in points, how the status bar and the device are turned, and
// the user's preferred languages. This machine passes for an iPhone on
// system 12.0 with a 375 by 667 point screen at scale 2, held upright, its
// hardware named by uname and its languages taken from LANGUAGE, LC_ALL or
// LANG, and nothing granted; tests install the devices they need.
class DeviceProfile {
public:
    // The system's numbers for how an interface and a device are turned.
    enum Orientation : int32_t {
        kUnknown = 0,
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
    };
    enum Idiom : int32_t { kPhone = 0, kPad = 1 };

    std::string systemName = "iOS";
    std::string systemVersion = "12.0";
    std::string model = "iPhone";
    // The hardware's model identifier; empty when the system gives none.
    std::string machine;
    Idiom idiom = kPhone;
    double screenWidth = 375;
    double screenHeight = 667;
    double scale = 2;
    double nativeScale = 2;
    Orientation statusBarOrientation = kPortrait;
    double statusBarHeight = 20;
    // The soft keyboard's height in points, held upright and turned.
    double keyboardHeightPortrait = 216;
    double keyboardHeightLandscape = 162;
    Orientation deviceOrientation = kPortrait;
    // Language tags, the most preferred first ("fr-FR").
    std::vector<std::string> preferredLanguages;
    // The capture devices and libraries the user allowed ("microphone",
    // "camera", "photos"); none unless configured.
    std::vector<std::string> grantedPermissions;

    // The system version read as a number, as far as it reads as one
    // ("8.1.2" is 8.1; text that is no number is 0).
    double systemVersionNumber() const;
    // The longer side of the main screen in whole points.
    int32_t screenLongSide() const;
    bool statusBarIsLandscape() const;

    // This machine as a phone: the defaults above with the machine's own
    // hardware name and languages.
    static DeviceProfile ofThisMachine();
    // The languages a LANG value names: "fr_FR.UTF-8" is fr-FR; none, "C"
    // and "POSIX" leave English.
    static std::vector<std::string> languagesOfLocale(const char* lang);
    // The locale the environment names; empty when none is set.
    static std::string localeOfEnvironment();

    static const DeviceProfile& current();
    // A profile that outlives its use; null brings the process's own back.
    static void install(const DeviceProfile* profile);
};

} // namespace host
