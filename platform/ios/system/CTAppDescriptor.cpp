/*
 * Answers what the bundle and the launch say about the application. Settings are read from the
 * bundle's info values on first use, fall back to a second descriptor that holds fixed defaults,
 * and are then kept in their fields. The launch image is chosen by building file names from the
 * device model, screen size, system version and orientation and asking the bundle for each in
 * turn. What the launch brought in, such as arguments and the URL to open, is set from outside
 * under m_launchLock, which does not cover the kept settings.
 */
#include "platform/ios/system/CTAppDescriptor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "host/bundle/Bundle.h"
#include "host/uikit/DeviceProfile.h"

namespace vyr {

namespace {

// The launch images know these screen sizes by their long side in points.
constexpr int32_t kLongSide568 = 568;
constexpr int32_t kLongSide667 = 667;
constexpr int32_t kLongSide736 = 736;
// A native scale above this is taken for a 3x screen; a plain 2x screen stays below it.
constexpr double kTripleDensityNativeScale = 2.1;
// From this system on the screen has a native scale and launch images are
// shown as they are stored.
constexpr double kSystemVersion8 = 8;

const host::DeviceProfile& device() { return host::DeviceProfile::current(); }

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Splits at spaces and drops empty pieces, so that doubled, leading or trailing spaces yield no
// entry. machineIsListed relies on this, since an empty entry would be a prefix of every machine
// name.
std::vector<std::string> listEntries(const std::string& list)
{
    std::vector<std::string> entries;
    size_t start = 0;
    while (start <= list.size()) {
        // The last entry has no space after it; the minimum turns "not found" into the end of the
        // list. For "iPad2,1 iPhone3" the ends are 7 and 15, and start then becomes 16, which ends
        // the loop.
        const size_t end = std::min(list.find(' ', start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// The search goes on from where the text was cut, not from the beginning. The part must not be
// empty: it would match without removing anything and the loop would not end.
std::string withoutEvery(std::string text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// No image in gives no image out, so callers can pass on a failed lookup without testing it first.
std::optional<LaunchImage> rotated(std::optional<LaunchImage> image, int32_t rotation)
{
    if (image)
        image->rotation = rotation;
    return image;
}

} // namespace

// The process's pair of descriptors, over the bundle installed when they were
// made. A program installs one bundle for its life; one installed in its
// place gets a new pair, so that nothing reads through a bundle that is gone.
// Replaced pairs are kept: controllers made over them may still hold them.
struct CTAppDescriptor::ProcessPair {
    const host::Bundle* bundle = nullptr;
    std::unique_ptr<CTAppDescriptor> defaults;
    // Declared after the defaults, and so destroyed before them, because it keeps a pointer to
    // them.
    std::unique_ptr<CTAppDescriptor> active;
};

// The lock covers both the lookup and the making, so two threads cannot make a pair for the same
// bundle. The returned reference stays valid when the vector grows, since only the owning pointers
// move and no pair is ever removed.
CTAppDescriptor::ProcessPair& CTAppDescriptor::processPair()
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<ProcessPair>> pairs;
    const std::lock_guard<std::mutex> held(lock);
    const host::Bundle* installed = host::Bundle::current();
    if (pairs.empty() || pairs.back()->bundle != installed) {
        auto pair = std::make_unique<ProcessPair>();
        pair->bundle = installed;
        pair->defaults = makeDefaults(installed);
        // Built after the defaults, which it refers to.
        pair->active = std::make_unique<CTAppDescriptor>(installed, *pair->defaults);
        pairs.push_back(std::move(pair));
    }
    return *pairs.back();
}

// The pair is looked up at each call. A reference kept from before a change of bundle goes on
// answering for the former one.
CTAppDescriptor& CTAppDescriptor::activeDescriptor() { return *processPair().active; }

CTAppDescriptor& CTAppDescriptor::defaultDescriptor() { return *processPair().defaults; }

// The defaults are pointed at, not owned, and must outlive this descriptor.
CTAppDescriptor::CTAppDescriptor(const host::Bundle* bundle, CTAppDescriptor& defaults)
    : m_bundle(bundle), m_defaults(&defaults)
{
}

// Fills the fields directly instead of reading the bundle, which supplies only the folder and
// program names. Text set here is found already present by readOptionalString, so the bundle's
// keys do not replace it in this descriptor.
std::unique_ptr<CTAppDescriptor> CTAppDescriptor::makeDefaults(const host::Bundle* bundle)
{
    std::unique_ptr<CTAppDescriptor> defaults(new CTAppDescriptor());
    defaults->m_bundle = bundle;
    // It is its own fallback, so a text left unset here, such as the debug host, ends as an empty
    // value and not in a null pointer.
    defaults->m_defaults = defaults.get();
    const std::string folderName = bundle ? std::filesystem::path(bundle->folder()).filename().string() : "";
    const std::string program = bundle ? bundle->executableName() : "";
    // A bundle folder ending in Demo.app with the executable Demo gives "Demo.app/Demo.swf".
    // Without a bundle both names are empty and "/.swf" is left.
    defaults->m_initialWindowContent = folderName + "/" + program + ".swf";
    defaults->m_initialWindowTitle = "TestApp";
    defaults->m_version = "1.0";
    defaults->m_namespaceURI = kDefaultNamespaceURI;
    defaults->m_appID = "com.kelvane.vyr.TestApp";
    defaults->m_autoOrients = defaults->m_wantsLandscape = defaults->m_wantsPortrait = 0;
    defaults->m_hasDefaultOrientation = 0;
    defaults->m_wantsFullScreen = 1;
    defaults->m_resolveURLAgainstRootSWF = defaults->m_isPadDevice = defaults->m_wantsTextureUploadTracking = 0;
    defaults->m_maxSWFMajorVersion = 38;
    defaults->m_renderMode = "auto";
    defaults->m_softKeyboardBehavior = "pan";
    defaults->m_incomingDebugPort = -1;
    defaults->m_displayMode = "standard";
    defaults->m_debugMode = defaults->m_enablePingback = defaults->m_pushNotificationEnabled = 0;
    defaults->m_exitsOnSuspend = 0;
    return defaults;
}

// Having no bundle is the same as having no keys, so the defaults then apply.
std::optional<host::InfoValue> CTAppDescriptor::info(const char* key) const
{
    return m_bundle ? m_bundle->infoValue(key) : std::nullopt;
}

// A key whose value is no string is as good as absent for a text setting.
std::optional<std::string> CTAppDescriptor::infoString(const char* key) const
{
    const std::optional<host::InfoValue> value = info(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->text();
}

// For settings where the caller need not tell an absent value from an empty one: both come back as
// an empty string.
std::string CTAppDescriptor::readString(std::optional<std::string>& field, const char* key,
                                        std::optional<std::string> CTAppDescriptor::*defaultField)
{
    return readOptionalString(field, key, defaultField).value_or(std::string());
}

std::optional<std::string> CTAppDescriptor::readOptionalString(
    std::optional<std::string>& field, const char* key, std::optional<std::string> CTAppDescriptor::*defaultField)
{
    // Only a value that was found is kept. If neither the bundle nor the defaults have one, the
    // field stays empty and the bundle is asked again next time. A null defaultField means that
    // there is no fallback.
    if (!field) {
        field = infoString(key);
        if (!field && defaultField)
            field = (*m_defaults).*defaultField;
    }
    return field;
}

bool CTAppDescriptor::readBool(int32_t& field, const char* key, int32_t CTAppDescriptor::*defaultField)
{
    if (field == kNotRead) {
        const std::optional<host::InfoValue> value = info(key);
        // Unlike a text setting, a key that is present wins whatever its type, and boolValue
        // converts it. The default counts only when the key is absent.
        field = value ? int32_t(value->boolValue()) : (*m_defaults).*defaultField;
    }
    return field != 0;
}

// Works as readBool does, but keeps the number. A value equal to kNotRead cannot be told from an
// unread field and is fetched again at each call.
int32_t CTAppDescriptor::readInt(int32_t& field, const char* key, int32_t CTAppDescriptor::*defaultField)
{
    if (field == kNotRead) {
        const std::optional<host::InfoValue> value = info(key);
        field = value ? value->intValue() : (*m_defaults).*defaultField;
    }
    return field;
}

bool CTAppDescriptor::readAspectRatio(int32_t& field, const char* wanted)
{
    if (field == kNotRead)
        field = infoString("CTAspectRatio") == wanted;
    return field != 0;
}

std::string CTAppDescriptor::initialWindowContent()
{
    return readString(m_initialWindowContent, "CTInitialWindowContent", &CTAppDescriptor::m_initialWindowContent);
}

std::string CTAppDescriptor::initialWindowTitle()
{
    return readString(m_initialWindowTitle, "CTInitialWindowTitle", &CTAppDescriptor::m_initialWindowTitle);
}

std::string CTAppDescriptor::version()
{
    return readString(m_version, "CFBundleShortVersionString", &CTAppDescriptor::m_version);
}

std::string CTAppDescriptor::namespaceURI()
{
    return readString(m_namespaceURI, "CTNamespaceURI", &CTAppDescriptor::m_namespaceURI);
}

std::string CTAppDescriptor::appID() { return readString(m_appID, "CFBundleIdentifier", &CTAppDescriptor::m_appID); }

// There is no default: an empty result means that the bundle names no devices, and renderMode then
// leaves the mode alone.
std::optional<std::string> CTAppDescriptor::forceRenderModeCPUDevices()
{
    return readOptionalString(m_forceRenderModeCPUDevices, "CTForceRenderModeCPUDevices", nullptr);
}

std::string CTAppDescriptor::renderMode()
{
    // The kept mode already includes the effect of the device list, so that list is weighed only
    // once.
    if (m_renderMode)
        return *m_renderMode;
    readString(m_renderMode, "renderMode", &CTAppDescriptor::m_renderMode);
    // The field can be read without a test, because the defaults hold "auto" for a bundle that
    // names no mode. The list can only force "cpu", so a mode that is "cpu" already skips it.
    if (*m_renderMode != "cpu") {
        const std::optional<std::string> devices = forceRenderModeCPUDevices();
        if (devices && machineIsListed(*devices))
            m_renderMode = "cpu";
    }
    return *m_renderMode;
}

// An entry with a comma names one model; one without names a family of
// models by its prefix.
bool CTAppDescriptor::machineIsListed(const std::string& list) const
{
    const std::string& machine = device().machine;
    if (machine.empty())
        return false;
    for (const std::string& entry : listEntries(list)) {
        // The entry "iPad2,1" matches that model alone, while "iPad2" matches "iPad2,1" and
        // "iPad2,5" alike.
        const bool matches = entry.find(',') != std::string::npos ? machine == entry : startsWith(machine, entry.c_str());
        if (matches)
            return true;
    }
    return false;
}

std::string CTAppDescriptor::softKeyboardBehavior()
{
    return readString(m_softKeyboardBehavior, "CTSoftKeyboardBehavior", &CTAppDescriptor::m_softKeyboardBehavior);
}

// The defaults set no debug host, so the result is empty unless the bundle names one.
std::optional<std::string> CTAppDescriptor::debugHost()
{
    return readOptionalString(m_debugHost, "DebugHost", &CTAppDescriptor::m_debugHost);
}

bool CTAppDescriptor::debugMode() { return readBool(m_debugMode, "DebugMode", &CTAppDescriptor::m_debugMode); }

bool CTAppDescriptor::enablePingback()
{
    return readBool(m_enablePingback, "EnablePingback", &CTAppDescriptor::m_enablePingback);
}

bool CTAppDescriptor::pushNotificationEnabled()
{
    return readBool(m_pushNotificationEnabled, "CTPushNotificationEnabled", &CTAppDescriptor::m_pushNotificationEnabled);
}

std::string CTAppDescriptor::displayMode()
{
    return readString(m_displayMode, "CTRequestedDisplayResolution", &CTAppDescriptor::m_displayMode);
}

std::optional<std::string> CTAppDescriptor::displayModeExcludedDevices()
{
    return readOptionalString(m_displayModeExcludedDevices, "CTDisplayResolutionExcludedDevices", nullptr);
}

bool CTAppDescriptor::autoOrients() { return readBool(m_autoOrients, "CTAutoOrients", &CTAppDescriptor::m_autoOrients); }

bool CTAppDescriptor::wantsLandscape() { return readAspectRatio(m_wantsLandscape, "landscape"); }

bool CTAppDescriptor::wantsPortrait() { return readAspectRatio(m_wantsPortrait, "portrait"); }

bool CTAppDescriptor::hasDefaultOrientation()
{
    if (m_hasDefaultOrientation == kNotRead)
        m_hasDefaultOrientation = info("UIInterfaceOrientation").has_value();
    return m_hasDefaultOrientation != 0;
}

// A bundle that leaves the key out gets full screen, as the default is 1.
bool CTAppDescriptor::wantsFullScreen()
{
    return readBool(m_wantsFullScreen, "UIStatusBarHidden", &CTAppDescriptor::m_wantsFullScreen);
}

bool CTAppDescriptor::exitsOnSuspend()
{
    return readBool(m_exitsOnSuspend, "UIApplicationExitsOnSuspend", &CTAppDescriptor::m_exitsOnSuspend);
}

bool CTAppDescriptor::resolveURLAgainstRootSWF()
{
    return readBool(m_resolveURLAgainstRootSWF, "CTResolveURLAgainstRootSWF",
                    &CTAppDescriptor::m_resolveURLAgainstRootSWF);
}

// Gives -1 when the bundle names no port.
int32_t CTAppDescriptor::incomingDebugPort()
{
    return readInt(m_incomingDebugPort, "incomingDebugPort", &CTAppDescriptor::m_incomingDebugPort);
}

int32_t CTAppDescriptor::maxSWFMajorVersion()
{
    return readInt(m_maxSWFMajorVersion, "CTMaxSWFMajorVersion", &CTAppDescriptor::m_maxSWFMajorVersion);
}

int32_t CTAppDescriptor::wantsTextureUploadTracking()
{
    // Called to fill the field; its own result is dropped because the caller gets the stored
    // number.
    readBool(m_wantsTextureUploadTracking, "CTTextureUploadTracking", &CTAppDescriptor::m_wantsTextureUploadTracking);
    return m_wantsTextureUploadTracking;
}

std::optional<host::InfoValue> CTAppDescriptor::extensions()
{
    if (!m_extensions) {
        const std::optional<host::InfoValue> value = info("Extensions");
        // A value that is not an array is treated as absent. It is not kept, so the bundle is
        // asked again at the next call.
        if (value && value->isArray())
            m_extensions = value;
    }
    return m_extensions;
}

// Wants the exact model name, whereas the launch image code tests the start of
// deviceModelSuffix(). A model with more words after "iPad" is therefore a pad for the images but
// not here.
bool CTAppDescriptor::isPadDevice()
{
    if (m_isPadDevice == kNotRead)
        m_isPadDevice = device().model == "iPad";
    return m_isPadDevice != 0;
}

std::string CTAppDescriptor::deviceModelSuffix() const
{
    const std::string& model = device().model;
    if (model == "iPad")
        return "ipad";
    if (model == "iPhone")
        return "iphone";
    if (model == "iPod Touch")
        return "ipod";
    std::string lower = model;
    // Other models keep their whole name in lower case, so "iPhone Simulator" becomes "iphone
    // simulator" and still passes the callers' test for "iphone". The unsigned parameter matters,
    // since tolower is undefined for negative characters.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Gives the image's name without extension, to which callers add an orientation or density. The
// result can change between calls, as it depends on the status bar and on m_landscapeImageAbsent.
std::string CTAppDescriptor::launchImageFileBase()
{
    const std::string suffix = deviceModelSuffix();
    // An image named for this kind of device, as under "UILaunchImageFile~ipad", is used as it
    // stands, with no screen size added.
    if (std::optional<std::string> ownImage = infoString(("UILaunchImageFile~" + suffix).c_str()))
        return *ownImage;
    std::string base = infoString("UILaunchImageFile").value_or("Default");
    const int32_t longSide = device().screenLongSide();
    const bool phone = startsWith(suffix, "iphone");
    // With no name in the bundle, a phone with a long side of 568 points gets "Default-568h".
    // Screens of other sizes than the three known ones get the bare base.
    if ((phone || startsWith(suffix, "ipod")) && longSide == kLongSide568)
        return base + "-568h";
    if (phone && longSide == kLongSide667)
        return base + "-375w-667h";
    if (phone && longSide == kLongSide736) {
        // Landscape replaces even a base that the bundle names: the result is
        // "Default-Landscape-414w-736h". Once the landscape image is known to be absent, the base
        // stays as it was.
        if (!m_landscapeImageAbsent && device().statusBarIsLandscape())
            base = "Default-Landscape";
        return base + "-414w-736h";
    }
    return base;
}

bool CTAppDescriptor::hasImageNamed(const std::string& name) const
{
    return m_bundle && m_bundle->imagePath(name, device().scale).has_value();
}

// Finds only the file's path for the screen's scale and pairs it with the rotation. No bundle and
// no such file both give an empty result.
std::optional<LaunchImage> CTAppDescriptor::imageNamed(const std::string& name, int32_t rotation) const
{
    const std::optional<std::string> path = m_bundle ? m_bundle->imagePath(name, device().scale) : std::nullopt;
    if (!path)
        return std::nullopt;
    return LaunchImage{*path, rotation};
}

std::optional<LaunchImage> CTAppDescriptor::defaultImage()
{
    const host::DeviceProfile& profile = device();
    // The three tests together pick out the large 3x phone screen, whose image names carry "@3x"
    // explicitly. Other devices take the plain name with ".png".
    if (profile.systemVersionNumber() >= kSystemVersion8 && profile.screenLongSide() == kLongSide736
        && profile.nativeScale > kTripleDensityNativeScale)
        return highDensityDefaultImage();
    return imageNamed(launchImageFileBase() + ".png");
}

// A landscape image missing at 3x is remembered, so that from then on the
// base names the portrait image.
std::optional<LaunchImage> CTAppDescriptor::highDensityDefaultImage()
{
    // The general portrait images go before those named by size, so a bundle that has one never
    // gets as far as the landscape search below.
    if (m_bundle && m_bundle->resourcePath("Default-Portrait.png"))
        return imageNamed("Default-Portrait.png");
    if (m_bundle && m_bundle->resourcePath("Default-Portrait@2x.png"))
        return imageNamed("Default-Portrait@2x.png");
    if (std::optional<LaunchImage> image = imageNamed(launchImageFileBase() + "@3x.png"))
        return image;
    m_landscapeImageAbsent = true;
    return imageNamed(launchImageFileBase() + "@3x.png");
}

// didFallback tells which step gave the answer: 0 the wanted suffix, 1 the named fallback, 2 the
// plain default image. It is set before the lookup, so 1 or 2 can come with no image at all.
std::optional<LaunchImage> CTAppDescriptor::defaultImageForOrientationSuffix(const std::string& suffix,
                                                                             const char* fallback, bool doFallback,
                                                                             int32_t& didFallback)
{
    const std::string base = launchImageFileBase();
    didFallback = 0;
    std::optional<LaunchImage> image = imageNamed(base + "-" + suffix + ".png");
    if (image || !doFallback)
        return image;
    // A named fallback is the last attempt: if that image is missing too, the plain default is not
    // tried. Only a null fallback leads there.
    if (fallback) {
        didFallback = 1;
        return imageNamed(base + "-" + fallback + ".png");
    }
    didFallback = 2;
    return defaultImage();
}

std::optional<LaunchImage> CTAppDescriptor::launchImageForDescriptorOrientation()
{
    const std::optional<std::string> orientation = infoString("UIInterfaceOrientation");
    if (!orientation)
        return std::nullopt;
    int32_t didFallback = 0;
    // "UIInterfaceOrientationLandscapeLeft" is cut to "LandscapeLeft", which asks for
    // "Default-LandscapeLeft.png" when the base is "Default". Fallback is off, so that a missing
    // image lets currentLaunchImage try its next source.
    const std::optional<LaunchImage> image = defaultImageForOrientationSuffix(
        withoutEvery(*orientation, "UIInterfaceOrientation"), nullptr, false, didFallback);
    return rotated(image, wantsLandscape() ? 3 : 0);
}

std::optional<LaunchImage> CTAppDescriptor::defaultImageForDeviceOrientation(int32_t deviceOrientation)
{
    if (startsWith(deviceModelSuffix(), "ipad"))
        return padImageForDeviceOrientation(deviceOrientation);
    return phoneImageForDeviceOrientation(deviceOrientation);
}

std::optional<LaunchImage> CTAppDescriptor::padImageForDeviceOrientation(int32_t deviceOrientation)
{
    struct Choice {
        const char* suffix;
        const char* fallback;
        int32_t rotation;
    };
    // Upright is also the choice for orientations not named below, such as a device lying flat. It
    // has no named fallback, so a missing portrait image leads to the plain default.
    Choice choice{"Portrait", nullptr, 0};
    // Left and right are crossed on purpose: UIKit names the interface's landscape side opposite
    // to the device's, so a device turned to landscape right shows the landscape left interface.
    if (deviceOrientation == host::DeviceProfile::kLandscapeRight)
        choice = {"LandscapeLeft", "Landscape", 2};
    else if (deviceOrientation == host::DeviceProfile::kLandscapeLeft)
        choice = {"LandscapeRight", "Landscape", 3};
    else if (deviceOrientation == host::DeviceProfile::kPortraitUpsideDown)
        choice = {"PortraitUpsideDown", "Portrait", 1};
    int32_t didFallback = 0;
    const std::optional<LaunchImage> image =
        defaultImageForOrientationSuffix(choice.suffix, choice.fallback, true, didFallback);
    // The plain default image is stored upright: it is turned by how far the
    // device is held from upright.
    const int32_t held = device().deviceOrientation;
    // A didFallback of 2 can come only from the upright choice, the one without a named fallback.
    // This step therefore matters when the orientation asked for differs from how the device is
    // held.
    if (held != host::DeviceProfile::kPortrait && didFallback == 2) {
        // In UIKit's numbering upside down is 2 and landscape right is 4, so the subtraction gives
        // 1 to 3. Flat or unknown positions lie outside the range and give 0.
        const bool turned = held >= host::DeviceProfile::kPortraitUpsideDown && held <= host::DeviceProfile::kLandscapeRight;
        choice.rotation = turned ? held - 1 : 0;
    }
    // From system 8 on the rotation chosen above is dropped; only older systems use it.
    if (device().systemVersionNumber() >= kSystemVersion8)
        return rotated(image, 0);
    return rotated(image, choice.rotation);
}

std::optional<LaunchImage> CTAppDescriptor::phoneImageForDeviceOrientation(int32_t deviceOrientation)
{
    // Must come before the tests below, because looking for the image may set
    // m_landscapeImageAbsent.
    const std::optional<LaunchImage> image = defaultImage();
    if (device().systemVersionNumber() < kSystemVersion8)
        return rotated(image, 0);
    if (device().screenLongSide() == kLongSide736) {
        if (deviceOrientation == host::DeviceProfile::kPortraitUpsideDown)
            return rotated(image, 1);
        const bool landscape = deviceOrientation == host::DeviceProfile::kLandscapeLeft
                               || deviceOrientation == host::DeviceProfile::kLandscapeRight;
        // A landscape image needs no turning. A device held sideways gets rotation 2 only when
        // that image was missing and the portrait one stands in.
        return rotated(image, landscape && m_landscapeImageAbsent ? 2 : 0);
    }
    // On other screen sizes the bundle's aspect ratio decides, not the way the device is held.
    return rotated(image, wantsLandscape() ? 2 : 0);
}

// On a pad the sources go from the most definite to the most general: the orientation the bundle
// declares, the way the device is held if the program turns by itself, and last the wanted aspect
// ratio. Phones go straight to the default image.
std::optional<LaunchImage> CTAppDescriptor::currentLaunchImage()
{
    if (!startsWith(deviceModelSuffix(), "ipad"))
        return defaultImage();
    if (std::optional<LaunchImage> image = launchImageForDescriptorOrientation())
        return image;
    if (autoOrients()) {
        if (std::optional<LaunchImage> image = defaultImageForDeviceOrientation(device().deviceOrientation))
            return image;
    }
    int32_t didFallback = 0;
    const bool landscape = wantsLandscape();
    // With a null fallback and fallback allowed, a missing "Default-Landscape.png" ends at the
    // plain default image, so the result is empty only if that is missing as well.
    const std::optional<LaunchImage> image =
        defaultImageForOrientationSuffix(landscape ? "Landscape" : "Portrait", nullptr, true, didFallback);
    // A landscape program on a device held upright needs its image turned; in other positions it
    // is left as stored.
    return rotated(image, landscape && device().deviceOrientation == host::DeviceProfile::kPortrait ? 3 : 0);
}

// Returns a copy made under the lock, so the caller can go on using it while another thread sets
// new arguments. The other launch values below work the same way.
std::vector<std::string> CTAppDescriptor::args() const
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    return m_args;
}

void CTAppDescriptor::setArgs(std::vector<std::string> args)
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    m_args = std::move(args);
}

std::optional<std::string> CTAppDescriptor::urlToOpen() const
{
    // The lock covers one value at a time: nothing ties the URL read here to a source app or
    // annotation read in a later call.
    std::lock_guard<std::mutex> hold(m_launchLock);
    return m_urlToOpen;
}

// An empty optional clears the stored URL. Reading the URL does not clear it, so it stays until it
// is set again.
void CTAppDescriptor::setUrlToOpen(std::optional<std::string> url)
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    m_urlToOpen = std::move(url);
}

std::optional<std::string> CTAppDescriptor::sourceApp() const
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    return m_sourceApp;
}

void CTAppDescriptor::setSourceApp(std::optional<std::string> app)
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    m_sourceApp = std::move(app);
}

std::optional<std::string> CTAppDescriptor::annotation() const
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    return m_annotation;
}

void CTAppDescriptor::setAnnotation(std::optional<std::string> annotation)
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    m_annotation = std::move(annotation);
}

std::map<std::string, std::string> CTAppDescriptor::notificationPayload() const
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    return m_notificationPayload;
}

void CTAppDescriptor::setNotificationPayload(std::map<std::string, std::string> payload)
{
    std::lock_guard<std::mutex> hold(m_launchLock);
    // The new payload replaces the old one whole; entries of the two are not merged.
    m_notificationPayload = std::move(payload);
}

} // namespace vyr
