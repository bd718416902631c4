/*
 * Gathers process-wide helpers of the shell around a few file-level variables. A rotation is
 * announced, parked in a map of pending rotations and finished by a main run loop timer, which
 * updates the orientation before the second notice goes out. The high-resolution choice is
 * computed by plain functions of descriptor and device and then cached for the process. Bundle
 * text goes from raw bytes through encoding detection to UTF-8 lines. The file-level state takes
 * no lock, so the rotation and error calls belong on the thread that runs the main loop.
 */
#include "platform/ios/stage/CTUtilities.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/codepage/CodePage.h"
#include "host/foundation/NotificationCenter.h"
#include "host/iokit/PowerSources.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/util/TextEncodings.h"

namespace vyr {

namespace {

constexpr int64_t kPortrait = 1;
constexpr int64_t kLandscapeRight = 3;
constexpr int64_t kLandscapeLeft = 4;
// The platform's shortest timer: the notice follows the current event.
constexpr uint32_t kNextTurnMs = 1;
constexpr size_t kHexStringCapacity = 128;
constexpr int kFatalExitStatus = 1;

// Changes only in didRotate, so a rotation still pending does not show here.
int64_t g_orientation = kPortrait;
// Only the address matters: it gives the notices a unique object to be matched by.
const char g_notificationObject = 0;

// Rotations told as coming but not yet done, by the context of their timer.
struct PendingRotation {
    // 0 while no timer is attached, which tells didRotate there is none to remove.
    int32_t timerId;
    int32_t orientation;
};
std::map<intptr_t, PendingRotation> g_pendingRotations;
// Grows with each rotation, so a timer finds its own entry even when several rotations are
// pending; the key itself travels as the timer's context pointer.
intptr_t g_nextRotation = 1;

// Nonzero once a fatal exit is scheduled; it is not reset, so later fatal errors schedule no
// second one.
int32_t g_fatalExitTimer = 0;

std::shared_ptr<const void> g_tracer;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr int kSystemCodePage = 0;

// Indexed directly by the orientation's value, so the order must stay that of UIDeviceOrientation,
// 0 to 6.
constexpr const char* kDeviceOrientationNames[] = {
    "UIDeviceOrientationUnknown",   "UIDeviceOrientationPortrait", "UIDeviceOrientationPortraitUpsideDown",
    "UIDeviceOrientationLandscapeLeft", "UIDeviceOrientationLandscapeRight", "UIDeviceOrientationFaceUp",
    "UIDeviceOrientationFaceDown",
};

// Indexed by the value less one; right comes before left because their values here are 3 and 4.
constexpr const char* kInterfaceOrientationNames[] = {
    "UIInterfaceOrientationPortrait",
    "UIInterfaceOrientationPortraitUpsideDown",
    "UIInterfaceOrientationLandscapeRight",
    "UIInterfaceOrientationLandscapeLeft",
};

constexpr const char* kUnknownLocalizedId = "IDS_<?>";

// Ids 1 to 101 of the player's localised messages; id 79 has no message.
constexpr const char* kLocalizedIdNames[] = {
    "IDS_CONSOLE_CASE",
    "IDS_CONSOLE_SANDBOX",
    "IDS_CONSOLE_NOT_PERMITTED",
    "IDS_CONSOLE_TITLE",
    "IDS_CONSOLE_DURADAVED_HALTED",
    "IDS_CONSOLE_URL_HALTED",
    "IDS_CONSOLE_SECURITY_CONTEXT",
    "IDS_CONSOLE_SECURITY_NULL",
    "IDS_CONSOLE_SECURITY_PLAYER",
    "IDS_CONSOLE_WARN_NO_PROP",
    "IDS_CONSOLE_WARN_NOT_A_FUNC",
    "IDS_CONSOLE_WARN_NOT_DEFINED",
    "IDS_CONSOLE_WARN_400",
    "IDS_CONSOLE_WARN_401",
    "IDS_CONSOLE_WARN_402",
    "IDS_CONSOLE_WARN_403",
    "IDS_CONSOLE_WARN_404",
    "IDS_CONSOLE_WARN_405",
    "IDS_CONSOLE_WARN_406",
    "IDS_CONSOLE_WARN_500",
    "IDS_CONSOLE_WARN_501",
    "IDS_CONSOLE_WARN_502",
    "IDS_CONSOLE_WARN_503",
    "IDS_CONSOLE_WARN_504",
    "IDS_CONSOLE_WARN_505",
    "IDS_CONSOLE_WARN_NO_CONNECT",
    "IDS_CONSOLE_WARN_FAIL_ALLOCATE_URL",
    "IDS_CONSOLE_WARN_CORRUPT_DATA",
    "IDS_CONSOLE_WARN_FAIL_PLACE",
    "IDS_CONSOLE_WARN_FAIL_PLACE_MISSING_CHAR",
    "IDS_CONSOLE_WARN_FTP_FILE",
    "IDS_CONSOLE_WARN_HTTP_REQUEST",
    "IDS_CONSOLE_WARN_HTTP_QUERY",
    "IDS_CONSOLE_WARN_HTTP_SEND",
    "IDS_CONSOLE_WARN_NET_CONNECT",
    "IDS_CONSOLE_WARN_NET_OPEN",
    "IDS_CONSOLE_WARN_UNKNOWN_DOWNLOAD_TYPE",
    "IDS_CONSOLE_WARN_BAD_PORT",
    "IDS_CONSOLE_WARN_WARNING_LIMIT",
    "IDS_CONSOLE_WARN_UNDECLARED_PROP",
    "IDS_CONSOLE_WARN_UNDECLARED_VAR",
    "IDS_CONSOLE_WARN_SOCKET_ERROR",
    "IDS_CONSOLE_WARN_STACK",
    "IDS_CONSOLE_WARN_HOST",
    "IDS_CONSOLE_WARN_GENERIC_HOST",
    "IDS_CONSOLE_WARN_EXCEPTION",
    "IDS_CONSOLE_WARN_HTTP_STATUS",
    "IDS_CONSOLE_WARN_NO_URL",
    "IDS_CONSOLE_SECURITY_DIALOG",
    "IDS_CONSOLE_LOCAL_OUTBOUND",
    "IDS_CONSOLE_LOCAL_INBOUND",
    "IDS_CONSOLE_WARN_VM1_LOADED_VM2",
    "IDS_CONSOLE_WINDOW_HALTED",
    "IDS_CONSOLE_ALLOW_NETWORK",
    "IDS_CONSOLE_NO_POLICY_FILE",
    "IDS_CONSOLE_BAD_POLICY_FILE",
    "IDS_CONSOLE_PREFIX_OK",
    "IDS_CONSOLE_PREFIX_WARNING",
    "IDS_CONSOLE_PREFIX_ERROR",
    "IDS_CONSOLE_GOOD_POLICY_FILE",
    "IDS_CONSOLE_BAD_POLICY_FILE_TYPE",
    "IDS_CONSOLE_NO_POLICY_FILE_TYPE",
    "IDS_CONSOLE_POLICY_FILE_NO_HEADERS",
    "IDS_CONSOLE_POLICY_FILE_REDIRECT",
    "IDS_CONSOLE_POLICY_FILE_CROSS_DOMAIN",
    "IDS_CONSOLE_TOP_URL",
    "IDS_CONSOLE_META_POLICY_HDR_UNKNOWN",
    "IDS_CONSOLE_META_POLICY_HDR_FTP",
    "IDS_CONSOLE_META_POLICY_HDR_CONFLICT",
    "IDS_CONSOLE_META_POLICY_HDR_PREV",
    "IDS_CONSOLE_POLICY_FILE_NONE_THIS_RSP",
    "IDS_CONSOLE_POLICY_FILE_SITE_NONMASTER",
    "IDS_CONSOLE_META_POLICY_BAD_BY_TYPE",
    "IDS_CONSOLE_META_POLICY_BAD_BY_FTP",
    "IDS_CONSOLE_META_POLICY_BAD_THIS_RESPONSE",
    "IDS_CONSOLE_META_POLICY_FILE_UNKNOWN",
    "IDS_CONSOLE_META_POLICY_FILE_PREV",
    "IDS_CONSOLE_META_POLICY_DEFAULT",
    "IDS_<?>",
    "IDS_CONSOLE_POLICY_FILE_SOCK_TIMEOUT",
    "IDS_CONSOLE_META_POLICY_IMPLICIT",
    "IDS_CONSOLE_META_POLICY_REJECT",
    "IDS_CONSOLE_POLICY_FILE_TOO_BIG",
    "IDS_CONSOLE_MASTER_SELF_INVALIDATED",
    "IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC",
    "IDS_CONSOLE_POLICY_FILE_BAD_ALLOW",
    "IDS_CONSOLE_REQUEST_ALLOWED_BY_POLICY",
    "IDS_CONSOLE_REQUEST_DENIED_NO_POLICY",
    "IDS_CONSOLE_SOCKET_UNAVAILABLE",
    "IDS_CONSOLE_NO_ASFUNCTION",
    "IDS_CONSOLE_POLICY_BAD_SECURE_ATTR",
    "IDS_CONSOLE_POLICY_SOCK_SECURE_ATTR",
    "IDS_CONSOLE_POLICY_REASON_DATA",
    "IDS_CONSOLE_POLICY_REASON_HEADERS",
    "IDS_CONSOLE_QUESTIONABLE_SCRIPTING",
    "IDS_CONSOLE_WARN_ALLOW_NEVER",
    "IDS_CONSOLE_WARN_ALLOW_SAMEDOM",
    "IDS_CONSOLE_WARN_3D_SURFACE_TOO_BIG",
    "IDS_CONSOLE_WARN_FILTER_TOO_BIG",
    "IDS_CONSOLE_FORCE_DOWNLOAD_WAS_SET",
    "IDS_CONSOLE_USER_ACTION_REQUIRED",
};

void didRotate(intptr_t rotation)
{
    const auto pending = g_pendingRotations.find(rotation);
    const PendingRotation done = pending->second;
    g_pendingRotations.erase(pending);
    // The loop's timers repeat, so this one must go or it would fire again for an entry already
    // erased.
    if (done.timerId)
        host::RunLoop::main().removeTimer(done.timerId);
    // Set before the notice, so that an observer asking for the orientation gets the new one.
    g_orientation = done.orientation;
    host::NotificationCenter::current().post(CTUtilities::kDidRotateNotification, CTUtilities::notificationObject());
}

void didRotateFromTimer(void* context) { didRotate(reinterpret_cast<intptr_t>(context)); }

void exitFromTimer(void*)
{
    host::RunLoop::main().removeTimer(g_fatalExitTimer);
    std::exit(kFatalExitStatus);
}

std::vector<std::string> excludedEntries(const std::string& list)
{
    std::vector<std::string> entries;
    for (size_t start = 0; start <= list.size();) {
        // A missing space gives npos, which min turns into the list's end; start then passes the
        // size and the loop stops. Two spaces in a row make an empty piece, which is skipped.
        const size_t end = std::min(list.find(' ', start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool modelMatches(const std::string& entry, const std::string& model)
{
    // "iPhone3,1" matches that model alone, while "iPhone3" matches both "iPhone3,1" and
    // "iPhone3,3".
    if (entry.find(',') != std::string::npos)
        return model == entry;
    return model.rfind(entry, 0) == 0;
}

std::optional<std::string> fileBytes(const std::string& path)
{
    // Binary mode leaves the bytes as stored for the encoding test. An empty file gives an empty
    // string, not nullopt.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string utf16ToUtf8(const std::u16string& units)
{
    const int32_t count = int32_t(units.size());
    // With no buffer the call only counts, giving an upper bound for the second call. One ASCII
    // letter and one surrogate pair count 1 + 6 bytes and fill 1 + 4, so the string shrinks from 7
    // to 5.
    const int32_t length = coreplayer::encodeUtf16(units.data(), count, nullptr, 0);
    std::string utf8(size_t(length), '\0');
    // A surrogate pair was counted as two units of three bytes and takes four.
    const int32_t written =
        coreplayer::encodeUtf16(units.data(), count, reinterpret_cast<uint8_t*>(utf8.data()), length);
    utf8.resize(size_t(written));
    return utf8;
}

std::string textOfFileBytes(std::string_view bytes)
{
    // Marks are tested before the content: a UTF-8 mark is itself valid UTF-8 and would otherwise
    // stay in the text as its first character.
    if (bytes.starts_with(kUtf8Mark))
        return std::string(bytes.substr(kUtf8Mark.size()));
    if (bytes.starts_with(kUtf16LittleEndianMark))
        return coreplayer::utf16BytesToUtf8(bytes.substr(kUtf16LittleEndianMark.size()), false);
    if (bytes.starts_with(kUtf16BigEndianMark))
        return coreplayer::utf16BytesToUtf8(bytes.substr(kUtf16BigEndianMark.size()), true);
    // Plain ASCII passes here too. A lone byte 0xE9 before a space fails and is read in the system
    // code page.
    if (coreplayer::isStrictUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return std::string(bytes);
    return utf16ToUtf8(host::windowsCodePageToUtf16(kSystemCodePage, bytes.data(), bytes.size()));
}

} // namespace

void CTUtilities::interfaceWillRotateToOrientation(int64_t orientation)
{
    if (orientation == g_orientation)
        return;
    host::NotificationCenter::current().post(kWillRotateNotification, notificationObject());
    const intptr_t rotation = g_nextRotation++;
    // The orientation travels as a 32-bit number, as the platform's timer
    // carries it.
    g_pendingRotations[rotation] = {0, int32_t(orientation)};
    // The entry is already in the map, since both the timer and the fallback below look it up by
    // its key.
    const int32_t timer =
        host::RunLoop::main().addTimer(kNextTurnMs, didRotateFromTimer, reinterpret_cast<void*>(rotation));
    if (!timer) {
        // Without a timer the rotation completes now rather than never.
        didRotate(rotation);
        return;
    }
    g_pendingRotations[rotation].timerId = timer;
}

int64_t CTUtilities::orientation() { return g_orientation; }

bool CTUtilities::orientationIsLandscape()
{
    return g_orientation == kLandscapeRight || g_orientation == kLandscapeLeft;
}

const void* CTUtilities::notificationObject() { return &g_notificationObject; }

const char* CTUtilities::stringForDeviceOrientation(int64_t orientation)
{
    if (orientation < 0 || orientation >= int64_t(std::size(kDeviceOrientationNames)))
        return "UIDeviceOrientation<?>";
    return kDeviceOrientationNames[orientation];
}

const char* CTUtilities::stringForInterfaceOrientation(int64_t orientation)
{
    // Values 1 to 4 map to indexes 0 to 3; 0 and 5 get the placeholder.
    if (orientation < 1 || orientation > int64_t(std::size(kInterfaceOrientationNames)))
        return "UIInterfaceOrientation<?>";
    return kInterfaceOrientationNames[orientation - 1];
}

const char* CTUtilities::stringForLocalizedId(int32_t id)
{
    // Id 101 reads index 100, the last; id 79 is in range, and its own entry is the same
    // placeholder text.
    if (id < 1 || id > int32_t(std::size(kLocalizedIdNames)))
        return kUnknownLocalizedId;
    return kLocalizedIdNames[id - 1];
}

bool CTUtilities::isHighResSupported()
{
    // The first call fixes the answer, so the active descriptor has to be the final one by then.
    static const bool supported =
        decideHighResSupported(&CTAppDescriptor::activeDescriptor(), host::DeviceProfile::current());
    return supported;
}

double CTUtilities::scale()
{
    static const double decided = scaleFor(isHighResSupported(), host::DeviceProfile::current());
    return decided;
}

bool CTUtilities::decideHighResSupported(CTAppDescriptor* descriptor, const host::DeviceProfile& device)
{
    if (!descriptor)
        return false;
    const bool supported = descriptor->displayMode() == "high";
    const std::optional<std::string> excluded = descriptor->displayModeExcludedDevices();
    // A missing list, a scale of 1 or an unknown model name leaves the requested mode as it
    // stands.
    if (!excluded || device.scale <= 1 || device.machine.empty())
        return supported;
    // At scale 2 with mode "high" and the list "iPad1 iPhone3,1", a machine "iPad1,1" matches the
    // first entry and gets false; with another mode the same match gives true. The first match
    // decides.
    for (const std::string& entry : excludedEntries(*excluded)) {
        if (modelMatches(entry, device.machine))
            return !supported;
    }
    return supported;
}

double CTUtilities::scaleFor(bool highRes, const host::DeviceProfile& device) { return highRes ? device.scale : 1.0; }

float CTUtilities::currentCapacity() { return powerSourceGet("Current Capacity"); }

float CTUtilities::maxCapacity() { return powerSourceGet("Max Capacity"); }

float CTUtilities::powerSourceGet(const std::string& key)
{
    const auto description = host::PowerSources::current().firstSourceDescription();
    if (!description)
        return 0;
    // A key the source lacks reads as 0, the same as having no source.
    const auto found = description->find(key);
    return found == description->end() ? 0 : found->second;
}

std::string CTUtilities::hexString(const std::vector<const void*>& elements)
{
    std::string text;
    for (const void* element : elements) {
        char entry[16];
        const int length =
            std::snprintf(entry, sizeof entry, "%08" PRIx32 " ", uint32_t(reinterpret_cast<uintptr_t>(element)));
        // Each entry is nine characters, so 14 entries make 126 and a fifteenth, at 135, is left
        // out whole. The space after the last entry stays.
        if (text.size() + size_t(length) > kHexStringCapacity)
            break;
        text.append(entry, size_t(length));
    }
    return text;
}

std::vector<std::string> CTUtilities::linesInString(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        // An "a" and a "b" with two newlines between them give just those two lines. Only the
        // newline splits, so a carriage return before it stays on its line.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A missing bundle, an unreadable file and an empty one all come back as an empty list, so a
// caller cannot tell them apart.
std::vector<std::string> CTUtilities::linesInBundleFile(const std::string& relativePath)
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return {};
    const std::optional<std::string> bytes = fileBytes(bundle->folder() + "/" + relativePath);
    if (!bytes)
        return {};
    return linesInString(textOfFileBytes(*bytes));
}

void CTUtilities::setTracer(std::shared_ptr<const void> tracer) { g_tracer = std::move(tracer); }

void CTUtilities::setTracerDisabled(bool) {}

void CTUtilities::errorWithTitle(const char* title, const char* message, bool fatal)
{
    host::AlertSink::current().showAlert(title, message, {"Thanks"});
    // The alert is shown for each call, but only the first fatal one starts the exit timer.
    if (!fatal || g_fatalExitTimer)
        return;
    // Exiting from a timer lets the current event finish first; where no timer can be had, the
    // process ends at once.
    g_fatalExitTimer = host::RunLoop::main().addTimer(kNextTurnMs, exitFromTimer, nullptr);
    if (!g_fatalExitTimer)
        std::exit(kFatalExitStatus);
}

} // namespace vyr
