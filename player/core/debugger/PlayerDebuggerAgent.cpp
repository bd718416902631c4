/*
 * Keeps a numbered table of sessions and points the one connection's event queue at the current
 * session. The first session registered becomes both main and current; later the current one can
 * change through selectIsolate, called from the connection's I/O thread or when the current worker
 * unregisters. A recursive lock guards the table, whose pointers are not owned, so a session must
 * unregister before it is destroyed.
 */
#include "player/core/debugger/PlayerDebuggerAgent.h"

#include "player/core/debugger/DebuggerSessionOptions.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/debugger/RemoteDebugger.h"

namespace coreplayer {

PlayerDebuggerAgent::PlayerDebuggerAgent() : m_remote(std::make_shared<RemoteDebugger>())
{
    m_remote->setIsolateSelector([this](uint32_t isolate) { selectIsolate(isolate); });
}

PlayerDebuggerAgent::~PlayerDebuggerAgent()
{
    // Others can hold the connection through remote() after the agent is gone, so the callback
    // that captures this must go. Clearing it takes the lock the I/O thread holds during the
    // callback, so no call is still running afterwards.
    m_remote->setIsolateSelector({});
    m_remote->setEventQueue(nullptr);
}

uint32_t PlayerDebuggerAgent::registerSession(PlayerDebugger* session)
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    // Numbers are not reused: after isolates 1 and 2 leave, the next session is 3.
    const uint32_t isolate = ++m_sessionCount;
    m_sessions[isolate] = session;
    if (!m_mainIsolate) {
        m_mainIsolate = isolate;
        m_current = session;
        m_remote->setEventQueue(&session->eventQueue());
    }
    return isolate;
}

void PlayerDebuggerAgent::unregisterSession(uint32_t isolate)
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    const auto found = m_sessions.find(isolate);
    if (found == m_sessions.end())
        return;
    PlayerDebugger* session = found->second;
    m_sessions.erase(found);
    if (isolate == m_mainIsolate) {
        // Nothing may post to a queue that goes with its session.
        m_current = nullptr;
        m_remote->setEventQueue(nullptr);
    } else if (m_current == session) {
        // A worker that leaves while current hands the debugger back to the main session. The
        // nested call locks again, which needs the recursive mutex.
        selectIsolate(m_mainIsolate);
    }
}

bool PlayerDebuggerAgent::selectIsolate(uint32_t isolate)
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    const auto found = m_sessions.find(isolate);
    if (found == m_sessions.end())
        return false;
    m_current = found->second;
    m_remote->setEventQueue(&m_current->eventQueue());
    return true;
}

PlayerDebugger* PlayerDebuggerAgent::currentSession() const
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    return m_current;
}

PlayerDebugger* PlayerDebuggerAgent::mainSession() const
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    const auto found = m_sessions.find(m_mainIsolate);
    return found == m_sessions.end() ? nullptr : found->second;
}

std::vector<uint32_t> PlayerDebuggerAgent::isolates() const
{
    std::lock_guard<std::recursive_mutex> hold(m_sessionLock);
    std::vector<uint32_t> numbers;
    for (const auto& entry : m_sessions)
        numbers.push_back(entry.first);
    return numbers;
}

void PlayerDebuggerAgent::setConnected(bool connected)
{
    m_connected = connected;
    // The next connection has to pass the challenge again.
    if (!connected)
        m_authenticated = false;
}

void PlayerDebuggerAgent::rememberOption(const std::string& name, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> hold(m_optionLock);
    for (auto& option : m_options) {
        // A known name gets its new value in place, so applyOptions hands a later session the
        // latest value once.
        if (DebuggerSessionOptions::namesEqual(option.first, name)) {
            option.second = value;
            return;
        }
    }
    m_options.emplace_back(name, value);
}

void PlayerDebuggerAgent::applyOptions(PlayerDebugger& session) const
{
    std::lock_guard<std::recursive_mutex> hold(m_optionLock);
    for (const auto& [name, value] : m_options)
        session.applyOption(name, value);
}

} // namespace coreplayer
