#pragma once

// The older engine's XMLSocket (class 400): connect (0) with a host (none
// for the movie's own) and a port, send (1) of any number of texts as one
// zero-ended message, close (2). A connect first asks the sandbox (the
// object has kind 40 while it waits), then opens a connection (kind 1,
// the connection as native data). The script hears onConnect(true) as
// soon as the connection opens and onConnect(false) only at the connect's
// deadline, whatever failed; onData(text) per message and onClose() when
// the peer closes. Nothing raises a script error.

#include <cstdint>
#include <string>

namespace coreplayer {

class CorePlayer;
class ScriptObject;
struct NativeCallInfo;

class OlderXMLSocketNatives {
public:
    static constexpr uint32_t kClassId = 400;
    enum Method : uint32_t { kConnect = 0, kSend = 1, kClose = 2 };
    // The object's native kinds: a connection, and a sandbox check pending.
    static constexpr uint8_t kConnectionKind = 1;
    static constexpr uint8_t kCheckPendingKind = 40;
    // The deadline of a connect: "timeout" milliseconds, clamped.
    static constexpr uint32_t kDefaultTimeoutMs = 20000;
    static constexpr uint32_t kShortestTimeoutMs = 250;
    static constexpr uint32_t kLongestTimeoutMs = 600000;

    // Puts the dispatcher into the engine's table.
    static bool install();
    static void dispatch(NativeCallInfo* call);

    // The deadline sweep found the object's connect overdue: a pending
    // check is cancelled, a connection closed, and the script hears
    // onConnect(false).
    static void expire(CorePlayer& player, ScriptObject& object);
    // A connect's result: success is told at once, a failure only once the
    // deadline passed (a record already marked failed).
    static void reportConnectResult(CorePlayer& player, ScriptObject& object, bool success);
    // The sandbox check and the connect of one attempt.
    static void startAttempt(CorePlayer& player, ScriptObject& object, const std::string& host, int32_t port);
};

} // namespace coreplayer
