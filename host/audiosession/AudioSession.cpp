/*
 * Keeps the audio session's state behind one mutex and passes interruptions and route changes on
 * to registered listeners. The setters record what they are given and the getters return copies,
 * each under the lock. interrupt() and changeRoute() update the state first, then call a copy of
 * the listener list with the lock released. current() picks the session in use: the installed one,
 * or else the process's own.
 */
#include "host/audiosession/AudioSession.h"

#include <algorithm>
#include <atomic>

namespace host {

namespace {

// The fallback that current() returns while nothing is installed.
AudioSession g_processSession;
// Not owned: install() stores only the address, so the session must stay alive for as long as
// current() can return it.
std::atomic<AudioSession*> g_current{nullptr};

} // namespace

int32_t AudioSession::initialize()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAlreadyInitialized;
    m_initialized = true;
    return kOk;
}

int32_t AudioSession::setCategory(AudioSessionCategory category, uint32_t options)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_category = category;
    m_options = options;
    return kOk;
}

// Counts every activating call, even when the session is active already; deactivating leaves the
// count as it is.
int32_t AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_active = active;
    if (active)
        ++m_activations;
    return kOk;
}

int32_t AudioSession::overrideOutputToSpeaker(bool speaker)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_speakerOverride = speaker;
    return kOk;
}

// Pairs are not checked for duplicates: one added twice is called twice for each change.
int32_t AudioSession::addRouteChangeListener(RouteChangeListener listener, void* client)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_routeListeners.push_back({listener, client});
    return kOk;
}

void AudioSession::addInterruptionListener(InterruptionListener listener, void* client)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_interruptionListeners.push_back({listener, client});
}

// Removes every registration that matches both the function and the client; the same function with
// another client stays. An unknown pair changes nothing.
void AudioSession::removeInterruptionListener(InterruptionListener listener, void* client)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto& listeners = m_interruptionListeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const auto& entry) { return entry.listener == listener && entry.client == client; }),
                    listeners.end());
}

AudioSessionCategory AudioSession::category() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_category;
}

uint32_t AudioSession::categoryOptions() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_options;
}

bool AudioSession::active() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_active;
}

int32_t AudioSession::activations() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_activations;
}

bool AudioSession::speakerOverride() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_speakerOverride;
}

std::string AudioSession::route() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_route;
}

// The list is copied so that listeners run without m_lock, which is not recursive: a listener that
// calls active() or removes itself would otherwise deadlock. A listener removed after the copy is
// taken is still called this once, so its client must remain valid until then.
void AudioSession::interrupt(bool began)
{
    std::vector<Registration<InterruptionListener>> listeners;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only the beginning changes the state. The end does not reactivate the session; that
        // takes a setActive(true).
        if (began)
            m_active = false;
        listeners = m_interruptionListeners;
    }
    for (const auto& entry : listeners)
        entry.listener(entry.client, began);
}

int32_t AudioSession::routeChangeReason() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_routeReason;
}

// Route and reason change under one lock before anyone is told, so a listener that asks for them
// sees the new values. Listeners are called even when the route is the same as before.
void AudioSession::changeRoute(std::string route, int32_t reason)
{
    std::vector<Registration<RouteChangeListener>> listeners;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_route = std::move(route);
        m_routeReason = reason;
        listeners = m_routeListeners;
    }
    for (const auto& entry : listeners)
        entry.listener(entry.client);
}

AudioSession& AudioSession::current()
{
    AudioSession* installed = g_current.load();
    return installed ? *installed : g_processSession;
}

void AudioSession::install(AudioSession* session)
{
    g_current.store(session);
}

} // namespace host
