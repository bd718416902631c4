// The debugger connection's receiving side over arbitrary bytes: the first
// byte picks the read sizes, whether locations are wide and whether the
// connection has answered the challenge; the rest arrives in those reads.
// Every frame must come out whole, the bytes of the frames and the held
// bytes must account for every byte received, the requests' readers must
// stay inside each payload, and a session must handle every frame. The
// frames then reach a real player's session while its script VM is
// stopped, where the script VM's handler serves them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzStoppedPlayer.h"
#include "player/core/debugger/DebuggerFrameReader.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerRequests.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/debugger/PlayerDebuggerAgent.h"

namespace {

// A player whose session nothing stops and which has no platform.
class FuzzLink : public coreplayer::DebuggerPlayerLink {
public:
    int32_t scriptSwfVersion() const override { return 10; }
    std::string movieUrl() const override { return "file:///fuzz.swf"; }
    bool isWorker() const override { return false; }
    coreplayer::DebuggerSettings readSettings() override { return {}; }
    void rememberDebuggerMachine(const std::string&) override {}
    int listenForDebugger(int32_t) override { return -1; }
    bool stoppedInDebugger() const override { return false; }
    void requestDebuggerStop() override {}
    bool debuggerStopRequested() const override { return false; }
    void clearDebuggerStop() override {}
    void stopForFault() override {}
    bool exitApplication() override { return false; }
    bool canTerminate() const override { return false; }
    void zoomView(double) override {}
    void zoom100() override {}
    void showAll() override {}
    void setQualityByName(const std::string&) override {}
    void toggleHighQuality() override {}
    void togglePlay() override {}
    void toggleLoop() override {}
    int32_t currentFrame() const override { return 0; }
    void gotoFrame(int32_t) override {}
    bool useCodePage() const override { return false; }
    int32_t scriptTimeLimitMs() override { return 15000; }
    void setScriptTimeLimitMs(int32_t) override {}
    bool scriptStuckCheckDisabled() const override { return false; }
    void setScriptStuckCheckDisabled(bool) override {}
    bool scriptStuckDialogDisabled() const override { return false; }
    void setScriptStuckDialogDisabled(bool) override {}
    void beginEvaluationRun() override {}
    void endEvaluationRun() override {}
    int32_t textToInteger(const std::string&) override { return 0; }
};

void readRequest(uint32_t type, const uint8_t* payload, size_t length, bool wide)
{
    coreplayer::DebuggerPayloadReader reader(payload, length);
    switch (type) {
    case coreplayer::debugger::kGetVariable:
    case coreplayer::debugger::kGetVariableInvokingGetters:
        if (coreplayer::GetVariableRequest::read(type, reader).name.size() > length)
            abort();
        break;
    case coreplayer::debugger::kSetBreakpoint:
    case coreplayer::debugger::kClearBreakpoint:
        coreplayer::readBreakpointRequest(reader, wide);
        break;
    default:
        while (!reader.atEnd())
            reader.readText();
    }
    if (reader.remaining() > length)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t readSize = size_t(data[0] & 0x3f) + 1;
    const bool wide = data[0] & 0x40;
    FuzzLink link;
    coreplayer::PlayerDebugger session(link);
    session.setPlayer(nullptr);
    session.agent()->setAuthenticated(data[0] & 0x80);
    coreplayer::DebuggerFrameReader framer;
    size_t framed = 0;
    std::vector<coreplayer::FuzzStoppedPlayer::Request> requests;
    const auto sink = [&](uint32_t type, const uint8_t* payload, size_t length) {
        framed += length + coreplayer::debugger::kFrameHeaderLength;
        requests.push_back({type, std::vector<uint8_t>(payload, payload + length)});
        readRequest(type, payload, length, wide);
        session.eventQueue().post({coreplayer::DebuggerSocketEvent::kMessage, 0, type,
                                   std::vector<uint8_t>(payload, payload + length)});
        session.processEvents();
    };
    for (size_t at = 1; at < size; at += readSize) {
        const size_t count = std::min(readSize, size - at);
        if (!framer.receive(data + at, count, sink))
            return 0;
    }
    if (framed + framer.heldBytes() != size - 1)
        abort();
    coreplayer::FuzzStoppedPlayer::serve(requests);
    return 0;
}
