/*
 * Fits the core player to the phone or pad it runs on: script commands, input modes, links,
 * notifications, idle timer and the description of the stage surface. Most methods ask the shared
 * application or the device profile afresh and do nothing, or answer false, when what they need is
 * absent. State that lasts goes into the player's own settings, such as the input state, the stage
 * flags and the quit request. The helpers above the methods turn names into flags and strip the
 * command prefix.
 */
#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/UrlOpener.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/ApplicationTasks.h"
#include "platform/ios/player/BrowserUrl.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/PlatformCapabilities.h"
#include "platform/ios/player/StageSurfaceDescription.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/util/ZephylString.h"
#include "player/display/DisplayList.h"
#include "player/view/View.h"

namespace vyr {

namespace {

constexpr char kCommandPrefix[] = "VXCommand:";
constexpr int32_t kLastSwfVersionWithoutLocalStore = 14;
constexpr int32_t kKeepAwake = 1;
constexpr int32_t kAllNotificationStyles = 7;
constexpr double kFirstSystemWithNotificationSettings = 8;
constexpr int32_t kPhoneDeviceClass = 5;
constexpr int32_t kPadDeviceClass = 11;

// 0 for a name that is not a notification style.
int32_t notificationStyleFlag(const char* name)
{
    static constexpr struct {
        const char* name;
        int32_t flag;
    } kStyles[] = {{"alert", 4}, {"sound", 2}, {"badge", 1}};
    // The match is case-sensitive, and a null name matches no style.
    for (const auto& style : kStyles) {
        if (name && std::strcmp(name, style.name) == 0)
            return style.flag;
    }
    return 0;
}

// Settings with the types, then the push service's registration; a system
// before version 8 registers the types with the service alone.
void registerRemoteNotificationTypes(int32_t types)
{
    host::Application* application = host::Application::shared();
    if (!application)
        return;
    // Version 7.1 takes the single older call, 8.0 and later the pair below.
    if (host::DeviceProfile::current().systemVersionNumber() < kFirstSystemWithNotificationSettings) {
        application->registerForRemoteNotificationTypes(uint32_t(types));
        return;
    }
    application->registerUserNotificationSettings(uint32_t(types));
    application->registerForRemoteNotifications();
}

// The command after "VXCommand:" and any leading blanks; null without the prefix.
const char* commandWord(const char* command)
{
    if (!command)
        return nullptr;
    // The cast matters because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    while (std::isspace(static_cast<unsigned char>(*command)))
        ++command;
    // sizeof counts the terminating zero: 11 bytes less 1 leaves the 10 characters of the prefix.
    constexpr size_t kPrefixLength = sizeof kCommandPrefix - 1;
    // Case is ignored and the result points into the caller's string, so it lives no longer than
    // that: "  vxcommand:Quit" yields "Quit". Blanks after the colon are kept, and would stop the
    // word from matching.
    return ::strncasecmp(command, kCommandPrefix, kPrefixLength) == 0 ? command + kPrefixLength : nullptr;
}

bool isCommand(const char* word, const char* name)
{
    return ::strcasecmp(word, name) == 0;
}

} // namespace

const char* CTPlayer::localizedText(int32_t id) { return CTUtilities::stringForLocalizedId(id); }

// The result tells whether the command was dealt with here. Text without the prefix, "quit" and
// "exec" answer false; every other prefixed word answers true, even an unknown one or one that
// found no display list.
bool CTPlayer::handleVXCommand(const char* command, const char* arguments)
{
    const char* word = commandWord(command);
    if (!word)
        return false;
    if (isCommand(word, "quit")) {
        // Quitting is just noted here, so the player is not torn down in the middle of the call
        // that asked for it.
        m_quitRequested = true;
        return false;
    }
    if (isCommand(word, "exec"))
        return false;
    coreplayer::DisplayList* list = mainDisplayList();
    if (isCommand(word, "allowscale") && list) {
        using coreplayer::StageSettings;
        uint32_t& flags = list->stageSettings().stageFlags;
        const uint32_t mode = isTrueArgument(arguments) ? StageSettings::kShowAll : StageSettings::kNoScale;
        // Clears the scale-mode bits before setting the new mode, so the other stage flags survive
        // and two modes are not mixed.
        flags = (flags & ~StageSettings::kScaleModeMask) | mode;
        list->applyViewResize(coreplayer::DisplayList::kResizeAndInvalidate);
    } else if (isCommand(word, "showmenu") && list) {
        list->stageSettings().showDefaultContextMenu = isTrueArgument(arguments);
    }
    // "fullscreen" and "trapAllKeys" change nothing on a phone, yet count as handled.
    return true;
}

bool CTPlayer::setInputMode(int32_t mode)
{
    // Mode 0 is accepted without asking for the supported modes. Any other mode needs at least one
    // bit in common with them; a refused mode leaves the current one in place.
    if (mode != 0 && (mode & supportedInputModes()) == 0)
        return false;
    inputState().inputMode = mode;
    return true;
}

bool CTPlayer::openUrlInBrowser(const char* url, const char* data, const char*)
{
    if (!url)
        return false;
    return host::UrlOpener::current().open(BrowserUrl::text(url, data, swfVersionLimit()));
}

int32_t CTPlayer::swfVersionLimit() const
{
    // 0 until there is a runtime, which makes supportsEncryptedLocalStore() answer false that
    // early.
    return m_runtime ? m_runtime->maxSwfVersion() : 0;
}

bool CTPlayer::supportsEncryptedLocalStore()
{
    // A limit of 14 answers false, 15 answers true.
    return swfVersionLimit() > kLastSwfVersionWithoutLocalStore;
}

int32_t CTPlayer::supportedInputModes()
{
    constexpr int32_t kTouchPointsAndGestures = kTouchPointInput | kGestureInput;
    // Asking also records the modes in the globals, so this call is more than a plain getter.
    static_cast<CTGlobals*>(globals())->setSupportedInputModes(kTouchPointsAndGestures);
    return kTouchPointsAndGestures;
}

int32_t CTPlayer::maxTouchPoints()
{
    constexpr int32_t kPadTouchPoints = 11;
    constexpr int32_t kPhoneTouchPoints = 5;
    return host::DeviceProfile::current().idiom == host::DeviceProfile::kPad ? kPadTouchPoints : kPhoneTouchPoints;
}

bool CTPlayer::keyLeavesFullScreen(const coreplayer::ZephylKey& key)
{
    constexpr uint32_t kEscape = 19;
    // Both tests are needed: code 19 without the special flag is not taken for Escape.
    return key.flag(coreplayer::ZephylKey::kSpecial) && key.code == kEscape;
}

void CTPlayer::fillSupportedGestures()
{
    // The list is filled once; a later call finds it there and leaves it alone.
    if ((supportedInputModes() & kGestureInput) == 0 || inputState().supportedGestures)
        return;
    inputState().supportedGestures =
        std::vector<std::string>{"gestureZoom", "gesturePan", "gestureRotate", "gestureTwoFingerTap", "gestureSwipe"};
}

void CTPlayer::applyIdleMode()
{
    host::Application* application = host::Application::shared();
    if (!application)
        return;
    // The idle timer is switched back on first, so that leaving the keep-awake mode takes effect
    // too.
    application->setIdleTimerDisabled(false);
    if (displaySettings().systemIdleMode == kKeepAwake)
        application->setIdleTimerDisabled(true);
}

void CTPlayer::initBaseUrl()
{
    loading().baseUrlOverride = ".";
}

void CTPlayer::dispatchInitialInvokeEvent()
{
    if (ApplicationTasks* tasks = ApplicationTasks::installed())
        tasks->dispatchInitialInvokeEvent();
}

void CTPlayer::setExecuteInBackground(bool on)
{
    CorePlayer::setExecuteInBackground(on);
    ApplicationTasks* tasks = ApplicationTasks::installed();
    // Turning background execution off also ends a background task still running; turning it on
    // starts none here.
    if (!on && tasks && tasks->isBackgroundTaskRunning())
        tasks->endBackgroundTask();
}

void CTPlayer::writeMetrics(int32_t reason)
{
    if (reason == kMetricsSessionEnd || reason == kMetricsPeriodic)
        writeSessionMetrics();
}

void CTPlayer::requestActive(bool active)
{
    m_activeRequest = active;
    setActive(active);
}

std::vector<std::string> CTPlayer::supportedNotificationStyles() { return {"alert", "sound", "badge"}; }

void CTPlayer::subscribeRemoteNotifications(const std::vector<std::string>* styles)
{
    // No list, or an empty one, asks for all three styles: 4 + 2 + 1 = 7. Otherwise the flags are
    // gathered one by one, so "alert" and "badge" give 4 | 1 = 5.
    int32_t types = styles && !styles->empty() ? 0 : kAllNotificationStyles;
    for (size_t i = 0; styles && i < styles->size(); ++i) {
        const int32_t style = notificationStyleFlag((*styles)[i].c_str());
        // A single unknown name gives up the whole subscription before anything is registered.
        if (style == 0)
            return;
        types |= style;
    }
    registerRemoteNotificationTypes(types);
}

// Runs the same registration with no types, so the calls still depend on the system version.
void CTPlayer::unsubscribeRemoteNotifications() { registerRemoteNotificationTypes(0); }

int32_t CTPlayer::deviceClass()
{
    return host::DeviceProfile::current().idiom == host::DeviceProfile::kPad ? kPadDeviceClass : kPhoneDeviceClass;
}

bool CTPlayer::describeStageSurface(coreplayer::GLDrawableConfig& config)
{
    // config stays untouched when the answer is false.
    if (!m_stageView || !m_view)
        return false;
    const PlayerStageView::Size bounds = m_stageView->boundsSize();
    StageSurfaceDescription description;
    description.stageView = m_stageView;
    description.boundsWidth = bounds.width;
    description.boundsHeight = bounds.height;
    description.scale = CTUtilities::scale();
    description.fullScreen = m_view->isFullScreen();
    description.depthAndStencil = displaySettings().depthAndStencil;
    description.renderMode = renderMode();
    description.fill(config);
    return true;
}

void CTPlayer::stageContentRect(StageRect& out)
{
    // Each axis is given as a minimum and a maximum: a 320 by 480 view gives 0, 320, 0, 480.
    out = StageRect{0, m_viewSize.width, 0, m_viewSize.height};
}

void CTPlayer::appendUsageReportQuery(coreplayer::ZephylString& query)
{
    query.appendCString("&runtimeType=c&os=i&osVer=");
    query.appendCString(platformOsText(true).c_str());
    query.appendCString("&arch=ARM&lang=");
    query.appendCString(platformLanguage().c_str());
}

bool CTPlayer::pingbackEnabled()
{
    return CTAppDescriptor::activeDescriptor().enablePingback();
}

} // namespace vyr
