#pragma once

// The debugger session of one player (the main player or a worker's): it
// connects to the debugger when a movie grants debugging, opens the
// session, sends the player's messages through the agent's connection and
// handles what arrives, on the player's thread, once a tick and while the
// player is stopped.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerChallenge.h"
#include "player/core/debugger/DebuggerMovieTable.h"
#include "player/core/debugger/DebuggerSessionOptions.h"
#include "player/core/debugger/DebuggerSocketEventQueue.h"

namespace coreplayer {

class DebuggerPayloadReader;
class DebuggerPlayerLink;
class DebuggerRequestHandler;
class PlayerDebuggerAgent;
class RemoteDebugger;

class PlayerDebugger {
public:
    // What a fault report is about.
    enum ErrorKind : int32_t {
        kTargetNotFound = 0,
        kRecursionLimit = 1,
        kErrorKind2 = 2,
        kPrototypeChainTooLong = 3,
        kUrlOpenFailure = 4,
        kScriptException = 5,
        kStackUnderflow = 6,
        kZeroLimit = 7,
        kScriptStuck = 8,
        kConsoleError = 9,
    };
    // Why the player stops.
    static constexpr int32_t kStopForFault = 3;
    static constexpr int32_t kStopForPause = 4;
    // After a failed connect to a named machine, tries again this often.
    static constexpr uint32_t kRetryDelayMs = 10;
    static constexpr int32_t kMachineRetries = 3;

    explicit PlayerDebugger(DebuggerPlayerLink& link);
    virtual ~PlayerDebugger();
    PlayerDebugger(const PlayerDebugger&) = delete;
    PlayerDebugger& operator=(const PlayerDebugger&) = delete;

    // When the player starts: the main player's session makes the agent
    // (given null), a worker's takes the main one's.
    void setPlayer(std::shared_ptr<PlayerDebuggerAgent> agent);
    const std::shared_ptr<PlayerDebuggerAgent>& agent() const { return m_agent; }

    // A movie carries the debugger-enabling tag with this password hash.
    void grantDebugging(const char* password);
    void setTryLocalConnection() { m_tryLocalConnection = true; }
    bool connect(bool promptAllowed);

    // The connection is made.
    bool isAttached() const;
    // This session's connect succeeded and the session has not ended.
    bool isConnected() const { return m_attached; }
    bool hasDebugPermission() const { return !m_password.empty(); }
    uint32_t isolate() const { return m_isolate; }
    bool stopped() const { return m_stopped; }
    bool connectTried() const { return m_connectTried; }

    // The message being built; flushMessage sends it when the debugger may
    // hear this session, and starts a new one in every case.
    DataRecorder& recorder() { return m_recorder; }
    void flushMessage();
    void sendTrace(std::string_view text);
    void reportError(int32_t kind, std::string_view text, const DataRecorder* payload = nullptr,
                     std::string_view basePath = {});

    // Once a tick; true while the tick must not advance the movie.
    bool poll();
    // At the end of each tick: a frame that sent messages waits for the
    // debugger's "processed".
    void afterFrame();
    void teardown();
    // Message 17: the player left a stop.
    void sendResumed();
    bool processEvents();
    void processEventsAfterSleep();

    DebuggerSessionOptions& options() { return m_options; }
    // Sets an option on this session alone (the agent remembers options
    // for the workers).
    void applyOption(const std::string& name, const std::string& value);
    std::string optionValue(const std::string& name) const;
    // A host's command to the player, one XML element such as
    // <TOGGLE ID="LOOP"/>; names and attribute names ignore case, and any
    // other text or an unknown name does nothing.
    void runPlayerCommand(const std::string& text);

    // The requests the session does not serve itself go here.
    void setRequestHandler(DebuggerRequestHandler* handler) { m_handler = handler; }
    // The older engine's handler, asked first and polled each tick.
    void setOlderEngineHandler(DebuggerRequestHandler* handler) { m_olderEngineHandler = handler; }
    bool stopPending() const { return m_stopPending; }
    void setStopPending(bool pending) { m_stopPending = pending; }
    int32_t stopReason() const { return m_stopReason; }
    void setStopReason(int32_t reason) { m_stopReason = reason; }
    // The next player-wide script file number, from 1.
    uint32_t takeFileId() { return m_nextFileId++; }
    DebuggerPlayerLink& link() { return m_link; }
    bool squelched() const { return m_squelch; }
    // A debugger evaluation runs: fault reports do not stop the player.
    void setInsideEvaluation(bool inside) { m_insideEvaluation = inside; }
    bool insideEvaluation() const { return m_insideEvaluation; }
    DebuggerSocketEventQueue& eventQueue() { return m_events; }
    // The movies the debugger knows and the list it names them by.
    DebuggerMovieTable& movies() { return m_movies; }
    // The movie whose code the player stopped in, by its handle (0: none),
    // named in the break reason until the debugger lets the player go.
    void setStoppedMovie(uint64_t handle) { m_stoppedMovie = handle; }
    uint64_t stoppedMovie() const { return m_stoppedMovie; }

private:
    void connectByHost(const std::string& host, uint16_t port);
    bool listen(int32_t port);
    bool promptForHost();
    void attachSucceeded();
    void attachFailed();
    void handleEvent(const DebuggerSocketEvent& event);
    void dispatch(uint32_t type, const std::vector<uint8_t>& payload);
    // The debugger's menu messages (0 to 10); false for another type.
    bool runMenuCommand(uint32_t type, DebuggerPayloadReader& reader);
    bool admitted(uint32_t type, const std::vector<uint8_t>& payload);
    void sendOpeningSequence();
    void endSession(bool terminate);
    void replyOption(const std::string& name);
    void replyIsolateSelected(uint32_t isolate);
    void replyBreakReason();
    void sendEmpty(uint32_t type);
    void sendU32(uint32_t type, uint32_t value);
    bool isMain() const;

    DebuggerPlayerLink& m_link;
    DataRecorder m_recorder;
    bool m_squelch = true;
    std::shared_ptr<PlayerDebuggerAgent> m_agent;
    std::shared_ptr<RemoteDebugger> m_remote;
    DebuggerSocketEventQueue m_events;
    bool m_promptAgain = false;
    bool m_tryLocalConnection = false;
    uint32_t m_isolate = 0;
    bool m_attached = false;
    std::string m_password;
    DebuggerChallenge m_challenge;
    bool m_stopped = false;
    bool m_messageSent = false;
    bool m_connectTried = false;
    bool m_stopPending = false;
    bool m_insideEvaluation = false;
    bool m_connectResultSeen = false;
    int32_t m_stopReason = 0;
    uint64_t m_stoppedMovie = 0;
    uint32_t m_nextFileId = 1;
    DebuggerSessionOptions m_options;
    DebuggerRequestHandler* m_handler = nullptr;
    DebuggerRequestHandler* m_olderEngineHandler = nullptr;
    DebuggerMovieTable m_movies{*this};
};

} // namespace coreplayer
