/*
 * Carries the player's window calls over to the host's single application window and tracks
 * closing with two flags. A close request sets m_closing and hands over to the idle closer;
 * closeNow does the teardown and sets m_closed. Once either flag is set, further close requests,
 * activation and ordering to the front do nothing.
 */
#include "platform/ios/player/CTWindow.h"

#include <cstdio>

#include "platform/ios/player/CTViewClient.h"
#include "platform/ios/player/CTWindowHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/view/View.h"
#include "vm/gc/GC.h"

namespace vyr {

namespace {
constexpr int32_t kStartupTimingCategory = 3;
}

CTWindow::CTWindow(CTWindowHost& host, coreplayer::View* view, CloseCallback onClose)
    : Window(&host.player(), view, onClose), m_host(host), m_idleClose(std::make_unique<WindowIdleClose>(this))
{
    if (player()->rootPlayer() == player())
        writeStartupTimes();
}

CTWindow::~CTWindow()
{
    // The closer was built with this window's address, so it is detached before it is released.
    m_idleClose->setWindow(nullptr);
    m_idleClose.reset();
    m_closed = false;
    m_closing = false;
}

void CTWindow::writeStartupTimes()
{
    char line[64];
    // The longest line is 14 characters of label, 20 digits, a newline and the terminator, 36
    // bytes in all, so 64 hold it.
    std::snprintf(line, sizeof line, "StartupTime1: %llu\n", static_cast<unsigned long long>(m_host.launchTime()));
    player()->writeCategoryLog(kStartupTimingCategory, line);
    std::snprintf(line, sizeof line, "StartupTime2: %llu\n",
                  static_cast<unsigned long long>(m_host.runtimeStartupTime()));
    player()->writeCategoryLog(kStartupTimingCategory, line);
}

void CTWindow::requestClose()
{
    if (m_closed || m_closing)
        return;
    // Set before the closer is called, so that a second request arriving while close() runs
    // returns at the check above.
    m_closing = true;
    if (m_host.inSystemInitiatedExitSequence())
        m_idleClose->close();
    else if (!m_idleClose->closeOnNextTurn())
        m_closing = false; // never from inside the script that asked; a later request tries again
}

void CTWindow::activate()
{
    if (m_closed || m_closing)
        return;
    setVisible(true);
    m_host.makeKeyAndVisible();
}

bool CTWindow::isActive()
{
    return m_host.isKeyWindow();
}

void CTWindow::orderToFront()
{
    if (!m_closed && !m_closing)
        m_host.makeKeyAndVisible();
}

coreplayer::SRECT CTWindow::bounds()
{
    // The x extent comes first, then the y extent, with fractions cut: 375.5 by 667 points gives
    // {0, 375, 0, 667}.
    return coreplayer::SRECT{0, static_cast<int32_t>(m_host.keyWindowWidth()), 0,
                             static_cast<int32_t>(m_host.keyWindowHeight())};
}

bool CTWindow::showsStage() const
{
    return view() && view()->displayList() == player()->mainDisplayList();
}

void CTWindow::open(const coreplayer::WindowOptions& options)
{
    // Options are kept for a window of either kind; only one that shows the stage goes on to touch
    // the host's window.
    storeOptions(options);
    if (!showsStage())
        return;
    m_host.openStageWindow([this] {
        view()->setViewClient(
            std::make_unique<CTViewClient>(view(), m_host, m_host.stageView(), m_host.descriptor()));
    });
}

void CTWindow::closeNow()
{
    // Set first, so that the script's close handler and the owner's callback below see isClosing()
    // as true and cannot start another close through requestClose.
    m_closed = true;
    if (showsStage())
        m_host.closeStageWindow();
    if (coreplayer::WindowScriptObject* object = scriptObject())
        object->dispatchClose();
    if (closeCallback())
        closeCallback()(this);
    player()->gc()->collect(true, true);
}

void CTWindow::show()
{
    if (!m_suppressVisibility)
        setVisible(true);
}

void CTWindow::hide()
{
    if (!m_suppressVisibility)
        setVisible(false);
}

} // namespace vyr
