#include "platform/ios/player/CTPlayer.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/host/alert/AlertSink.h"
#include "platform/host/browser/BrowserOpener.h"
#include "platform/host/bundle/Bundle.h"
#include "platform/host/runloop/RunLoop.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/DebuggerListener.h"
#include "platform/ios/LogFiles.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/DebuggerSettings.h"
#include "player/core/player/PlayerEntryGuard.h"

namespace vyr {

namespace {

constexpr double kWakeBudgetDivisor = 0.33;

bool bundleAllowsBackground()
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return false;
    for (const std::string& mode : bundle->settingsList("UIBackgroundModes")) {
        if (mode == "audio" || mode == "location")
            return true;
    }
    return false;
}

constexpr int32_t kAllNotificationStyles = 7;

// 0 for a name that is not a style.
int32_t notificationStyleFlag(const char* name)
{
    static constexpr struct {
        const char* name;
        int32_t flag;
    } kStyles[] = {{"alert", 4}, {"badge", 2}, {"sound", 1}};
    for (const auto& style : kStyles) {
        if (name && std::strcmp(name, style.name) == 0)
            return style.flag;
    }
    return 0;
}

} // namespace

CTPlayer::CTPlayer(CTGlobals* globals, TVgc::GC* gc)
    : CorePlayer(globals, gc, nullptr), m_loop(host::RunLoop::main()), m_displayLink(m_loop, &CTPlayer::onDisplayLink, this)
{
    m_loop.setWakeHandler(&CTPlayer::onWake, this);
    setComponentFactory(new CTComponentFactory());
}

CTPlayer::~CTPlayer()
{
    if (!tearingDown())
        teardown();
    m_loop.setWakeHandler(nullptr, nullptr);
}

void CTPlayer::teardown()
{
    stopFrameTimer();
    setTearingDown(true);
    auto base = [this] { CorePlayer::teardown(); };
    coreplayer::PlayerEntryGuard::run(*this, base);
}

int32_t CTPlayer::wakeBudgetMs() const
{
    if (!movieStarted())
        return kOtherPlayerBudgetMs;
    return static_cast<int32_t>(movieFrameInterval() / kWakeBudgetDivisor);
}

void CTPlayer::requestAsyncService()
{
    m_loop.wake();
}

void CTPlayer::onWake(void* self)
{
    auto* player = static_cast<CTPlayer*>(self);
    player->serviceAsyncWhenIdle(player->wakeBudgetMs());
}

bool CTPlayer::startFrameTimer(int32_t, int32_t)
{
    if (m_networkTimer == 0)
        m_networkTimer = m_loop.addTimer(kNetworkTimerMs, &CTPlayer::onNetworkTimer, this);
    return m_displayLink.start();
}

void CTPlayer::stopFrameTimer()
{
    m_displayLink.stop();
    if (m_networkTimer != 0)
        m_loop.removeTimer(m_networkTimer);
    m_networkTimer = 0;
}

void CTPlayer::onDisplayLink(void* self)
{
    auto* player = static_cast<CTPlayer*>(self);
    ++player->m_displayLinkTicks;
    if (player->movieStarted() && player->doPlay(true))
        player->deliverStreamDataGuarded();
}

void CTPlayer::onNetworkTimer(void* self)
{
    static_cast<CTPlayer*>(self)->deliverStreamDataGuarded();
}

bool CTPlayer::deliverStreamDataGuarded()
{
    auto body = [this] { deliverStreamData(); };
    return coreplayer::PlayerEntryGuard::run(*this, body);
}

void CTPlayer::reportIdleTimer(int32_t state)
{
    m_idleTimerDisabled = state != 0;
}

void CTPlayer::logLine(const char* text)
{
    host::AlertSink::current().logLine(text);
}

void CTPlayer::appendCategoryLog(int32_t category, const char* text)
{
    vyr::writeCategoryLog(category, "%s", text);
}

int32_t CTPlayer::hostCommand(const char* command, const char*)
{
    static constexpr char kPrefix[] = "VXCommand:";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    if (!command)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*command)))
        ++command;
    if (strncasecmp(command, kPrefix, kPrefixLength) != 0)
        return 0;
    // The view's commands come from the display list, never from the core.
    if (strcasecmp(command + kPrefixLength, "quit") == 0)
        m_quitRequested = true;
    return 0;
}

void CTPlayer::showAlert(const char* title, const char* message)
{
    host::AlertSink::current().showAlert(title, message);
}

bool CTPlayer::openUrlInBrowser(const char* url)
{
    return host::BrowserOpener::current().open(url);
}

const char* CTPlayer::initialWindowSetting(const char* name)
{
    const host::Bundle* bundle = host::Bundle::current();
    const auto text = bundle ? bundle->descriptorSetting("initialWindow", name) : std::nullopt;
    if (!text)
        return nullptr;
    std::string& kept = m_descriptorTexts[name];
    kept = *text;
    return kept.c_str();
}

void CTPlayer::setViewSize(int32_t width, int32_t height)
{
    m_viewSize = ViewSize{width, height};
}

int32_t CTPlayer::parseNotificationStyles(const char* const* names, int32_t count)
{
    if (!names)
        return kAllNotificationStyles;
    int32_t styles = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t style = notificationStyleFlag(names[i]);
        if (style == 0)
            break;
        styles |= style;
    }
    return styles;
}

void CTPlayer::registerForNotifications()
{
    host::AlertSink::current().registerForNotifications();
}

bool CTPlayer::canRunInBackground()
{
    // The bundle does not change while the process runs.
    static const bool allowedByBundle = bundleAllowsBackground();
    return allowedByBundle || executeInBackground();
}

int CTPlayer::acceptDebuggerConnection(const char* host, int32_t port)
{
    coreplayer::DebuggerSettings settings;
    readDebuggerSettings(settings);
    DebuggerListener listener(host ? host : "", port, {!settings.localHostOnly, settings.machine});
    if (!listener.listen()) {
        const std::string message = "The Vyr application was unable to listen on the port "
                                    + std::to_string(listener.port()) + ". Please use another port.";
        showAlert("Kelvane Vyr: Listening for Port.", message.c_str());
        return -1;
    }
    auto tellWait = [this](int32_t secondsLeft) {
        const std::string message = "The Vyr application is waiting for the debugger to make a connection. "
                                    "This may take upto " + std::to_string(secondsLeft) + " seconds.";
        logLine(message.c_str());
    };
    tellWait(DebuggerListener::kWaitSeconds);
    const int accepted = listener.acceptOrTimeOut(DebuggerListener::kWaitSeconds, tellWait);
    if (accepted < 0)
        showAlert("Kelvane Vyr", "Unable to connect to the debugger.");
    return accepted;
}

bool CTPlayer::readIncomingDebugSettings(coreplayer::DebuggerSettings& settings)
{
    return readIncomingDebugSettings(CTAppDescriptor::activeDescriptor(), settings);
}

// Anyone who reaches the port may read and change everything the player
// holds: only a descriptor in debug mode opens it.
bool CTPlayer::readIncomingDebugSettings(CTAppDescriptor& descriptor, coreplayer::DebuggerSettings& settings)
{
    settings.port = descriptor.incomingDebugPort();
    settings.listenForConnection = descriptor.debugMode() && settings.port != -1;
    return true;
}

} // namespace vyr
