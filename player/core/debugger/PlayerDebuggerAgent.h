#pragma once

// The process's one debugger agent, made by the main player's session and
// shared by the sessions of its workers: it numbers the sessions
// (isolates, from 1), holds the connection, knows which session the
// debugger talks to, and remembers the options set so that a worker that
// attaches later gets them too.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace coreplayer {

class PlayerDebugger;
class RemoteDebugger;

class PlayerDebuggerAgent {
public:
    // The debugger host's port in connect mode.
    static constexpr uint16_t kConnectPort = 7935;

    PlayerDebuggerAgent();
    ~PlayerDebuggerAgent();
    PlayerDebuggerAgent(const PlayerDebuggerAgent&) = delete;
    PlayerDebuggerAgent& operator=(const PlayerDebuggerAgent&) = delete;

    // The next isolate number; the first session is the main one.
    uint32_t registerSession(PlayerDebugger* session);
    void unregisterSession(uint32_t isolate);
    // Makes that session current and sends the connection's events to it.
    bool selectIsolate(uint32_t isolate);
    PlayerDebugger* currentSession() const;
    PlayerDebugger* mainSession() const;
    uint32_t mainIsolate() const { return m_mainIsolate; }
    std::vector<uint32_t> isolates() const;

    void rememberOption(const std::string& name, const std::string& value);
    void applyOptions(PlayerDebugger& session) const;

    const std::shared_ptr<RemoteDebugger>& remote() const { return m_remote; }
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    // "concurrent_debugger": workers' sessions may talk to the debugger.
    bool concurrent() const { return m_concurrent; }
    void setConcurrent(bool concurrent) { m_concurrent = concurrent; }
    // The connection answered the challenge (it is one for all sessions).
    bool authenticated() const { return m_authenticated; }
    void setAuthenticated(bool authenticated) { m_authenticated = authenticated; }

    uint16_t connectPort() const { return m_connectPort; }
    // Tests point connect mode at their own debugger.
    void setConnectPortForTesting(uint16_t port) { m_connectPort = port; }

private:
    std::shared_ptr<RemoteDebugger> m_remote;
    mutable std::recursive_mutex m_sessionLock;
    std::map<uint32_t, PlayerDebugger*> m_sessions;
    uint32_t m_sessionCount = 0;
    uint32_t m_mainIsolate = 0;
    PlayerDebugger* m_current = nullptr;
    mutable std::recursive_mutex m_optionLock;
    std::vector<std::pair<std::string, std::string>> m_options;
    // Read by every session's player thread.
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_concurrent{false};
    std::atomic<bool> m_authenticated{false};
    uint16_t m_connectPort = kConnectPort;
};

} // namespace coreplayer
