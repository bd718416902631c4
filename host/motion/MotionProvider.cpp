/*
 * Holds one record for each sample kind, with one mutex for all of them; a kind counts as started
 * while its handler is not null. Producers call deliver from their own threads, and start and stop
 * change the record under the same lock.
 */
#include "host/motion/MotionProvider.h"

namespace host {

namespace {

MotionProvider* g_installed = nullptr;

} // namespace

void MotionProvider::start(MotionSample::Kind kind, double intervalSeconds, Handler handler, void* context)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_started[kind] = Started{handler, context, intervalSeconds};
}

void MotionProvider::setInterval(MotionSample::Kind kind, double intervalSeconds)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_started[kind].intervalSeconds = intervalSeconds;
}

void MotionProvider::stop(MotionSample::Kind kind)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Clears the context and the interval along with the handler, so interval answers 0 until the
    // next start or setInterval.
    m_started[kind] = Started{};
}

bool MotionProvider::started(MotionSample::Kind kind) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_started[kind].handler != nullptr;
}

double MotionProvider::interval(MotionSample::Kind kind) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_started[kind].intervalSeconds;
}

void MotionProvider::deliver(const MotionSample& sample)
{
    // Held through the call, so that a stop that returned has seen the
    // last call end.
    std::lock_guard<std::mutex> hold(m_lock);
    const Started& started = m_started[sample.kind];
    // The mutex is not recursive: a handler must not call back into this provider.
    if (started.handler)
        started.handler(started.context, sample);
}

MotionProvider& MotionProvider::current()
{
    static MotionProvider handedOver;
    return g_installed ? *g_installed : handedOver;
}

void MotionProvider::install(MotionProvider* provider) { g_installed = provider; }

} // namespace host
