#include "host/uikit/ViewAnimations.h"

#include <cmath>

#include "host/runloop/RunLoop.h"

namespace host {

namespace {
// UIKit's duration for a block that names none.
constexpr double kDefaultDuration = 0.2;
ViewAnimations* g_installed = nullptr;
}

ViewAnimations::~ViewAnimations()
{
    for (Block& block : m_running)
        RunLoop::main().removeTimer(block.timer);
}

void ViewAnimations::beginAnimations(const char* name, void* context)
{
    m_pending = Block{};
    m_pending.name = name ? name : "";
    m_pending.context = context;
    m_pending.duration = kDefaultDuration;
    m_begun = true;
}

void ViewAnimations::setAnimationDelegate(void* delegate, StopCallback stop)
{
    m_pending.delegate = delegate;
    m_pending.stop = stop;
}

void ViewAnimations::setAnimationDuration(double seconds)
{
    m_pending.duration = seconds > 0 ? seconds : 0;
}

void ViewAnimations::setAnimationCurve(int32_t curve)
{
    m_pending.curve = curve;
}

void ViewAnimations::commitAnimations()
{
    if (!m_begun)
        return;
    m_begun = false;
    m_committed.push_back(Committed{m_pending.name, m_pending.duration, m_pending.curve, m_enabled});
    Block& block = m_running.emplace_back(m_pending);
    block.owner = this;
    // A timer of the loop fires no sooner than a millisecond on.
    const double milliseconds = m_enabled ? std::ceil(block.duration * 1000) : 0;
    block.timer = RunLoop::main().addTimer(static_cast<uint32_t>(milliseconds < 1 ? 1 : milliseconds),
                                           &ViewAnimations::onStopped, &block);
    // A loop that refused the timer still ends the block, now.
    if (block.timer == 0)
        stopped(&block);
}

void ViewAnimations::onStopped(void* block)
{
    auto* stopping = static_cast<Block*>(block);
    stopping->owner->stopped(stopping);
}

void ViewAnimations::stopped(Block* block)
{
    if (block->timer != 0)
        RunLoop::main().removeTimer(block->timer);
    const Block ended = *block;
    m_running.remove_if([block](const Block& running) { return &running == block; });
    if (ended.stop)
        ended.stop(ended.delegate, ended.name.c_str(), true, ended.context);
}

void ViewAnimations::forgetDelegate(void* delegate)
{
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->delegate != delegate) {
            ++it;
            continue;
        }
        RunLoop::main().removeTimer(it->timer);
        it = m_running.erase(it);
    }
}

ViewAnimations& ViewAnimations::shared()
{
    // Never destroyed: a block still running when the process ends keeps
    // its timer on a loop that may be gone by then.
    static ViewAnimations& process = *new ViewAnimations;
    return g_installed ? *g_installed : process;
}

void ViewAnimations::install(ViewAnimations* animations)
{
    g_installed = animations;
}

} // namespace host
