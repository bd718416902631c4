#pragma once

// The commands of a stream whose connection goes to a server: what play2,
// play, seek, pause and publish do on the stream at once, which of them go
// to the server unchanged (the handler declines them and the stream sends
// them), which are rewritten (a play2 that is a plain play), and the
// commands the handler sends itself ("pauseRaw", "seekRaw",
// "startTransmit", "stopTransmit", "closeStream", "deleteStream").
//
// The arguments each command receives are its own, after the stream, the
// name and the responder of the script's call.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class NetStreamCore;

class RemoteStreamHandler {
public:
    explicit RemoteStreamHandler(NetStreamCore& stream) : m_stream(stream) {}
    RemoteStreamHandler(const RemoteStreamHandler&) = delete;
    RemoteStreamHandler& operator=(const RemoteStreamHandler&) = delete;

    // The command of the name (letter case ignored); true when it was
    // handled fully, false when the stream must send it.
    bool handle(razuvez::String* name, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count);

    bool play2(const razuvez::Atom* arguments, int32_t count);
    bool play(const razuvez::Atom* arguments, int32_t count);
    bool seek(const razuvez::Atom* arguments, int32_t count);
    bool pause(const razuvez::Atom* arguments, int32_t count);
    bool publish(const razuvez::Atom* arguments, int32_t count);
    void close(bool final);
    void reset(bool full);
    // The periodic turn: a raw pause held past its limit becomes a real one.
    void tick();
    void setTransmit(bool on);

    bool rawPaused() const { return m_rawPaused; }
    bool engineRestarted() const { return m_engineRestarted; }

private:
    void reportSeekStart(uint32_t targetMs);
    void sendPauseRaw(bool flag);
    void sendRealPause();
    bool rewriteAsPlay(razuvez::Atom options, const char* transition);

    NetStreamCore& m_stream;
    bool m_engineRestarted = false;
    bool m_rawPaused = false;
    bool m_resumeSeen = false;
    bool m_transmitOff = false;
};

} // namespace coreplayer
