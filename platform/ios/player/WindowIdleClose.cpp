/*
 * Closes a window under its player's entry guard, either at once or from a main-loop timer that is
 * removed when it first fires.
 */
#include "platform/ios/player/WindowIdleClose.h"

#include "host/runloop/RunLoop.h"
#include "platform/ios/player/CTWindow.h"
#include "player/core/player/PlayerEntryGuard.h"

namespace vyr {

WindowIdleClose::~WindowIdleClose()
{
    // The timer holds a bare pointer to this object, so it must not outlive it.
    cancelPending();
}

void WindowIdleClose::close()
{
    if (!m_window)
        return;
    // A local copy keeps the body on the same window if a "closing" listener causes setWindow to
    // be called.
    CTWindow* window = m_window;
    auto body = [window] {
        if (coreplayer::WindowScriptObject* object = window->scriptObject())
            object->dispatchSimpleEvent("closing");
        window->closeNow();
    };
    coreplayer::PlayerEntryGuard::run(*window->player(), body);
}

bool WindowIdleClose::closeOnNextTurn()
{
    if (m_timer)
        return true;
    // The loop's shortest timer, taken away when it first fires.
    m_timer = host::RunLoop::main().addTimer(0, &WindowIdleClose::onNextTurn, this);
    return m_timer != 0;
}

void WindowIdleClose::onNextTurn(void* self)
{
    auto* idle = static_cast<WindowIdleClose*>(self);
    // Cancelled before closing: pending() is already false when listeners run, and no member is
    // touched after the window has gone.
    idle->cancelPending();
    idle->close();
}

void WindowIdleClose::cancelPending()
{
    if (!m_timer)
        return;
    host::RunLoop::main().removeTimer(m_timer);
    m_timer = 0;
}

} // namespace vyr
