// 256 MiB from a loopback sender through a script Socket of application
// content, its bytes read in 64 KiB readBytes steps by its "socketData"
// listener as they arrive, the network timer's turns run in between as the
// player would; against a plain recv loop in 64 KiB steps from the same
// sender in the same program. Goal: at least 0.6 times the yardstick's
// throughput.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/net/SocketCore.h"
#include "api/net/SocketObject.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/LoopbackSocketServer.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Receives the same body from a loopback sender in two ways and compares the times. readWhole()
// connects a script socket and turns the player's stream delivery by hand; the socket's listeners
// then call readSteps(), which reads into one shared byte array. The yardstick connects to the
// same sender and loops on recv. Each iteration opens a new connection, and a case fails unless
// exactly this many bytes arrive.
constexpr size_t kBodyBytes = size_t(256) << 20;
// The body is a whole number of these steps, 4096, so the script side can finish without waiting
// for the close.
constexpr uint32_t kStepBytes = 64 * 1024;
constexpr int32_t kContentVersion = 11;

// Set in main() before any case runs; both sides take the port from it.
vyr::LoopbackSocketServer* g_sender = nullptr;

// Sends the body in 1 MiB writes, then closes.
void sendBody(vyr::LoopbackSocketServer::Connection& connection)
{
    const std::string block(1 << 20, 's');
    // The block divides the body evenly, 256 sends in all. A size that did not would send too much
    // and fail both cases.
    for (size_t sent = 0; sent < kBodyBytes; sent += block.size()) {
        // A failed send ends the body early, and the reader then sees a short total.
        if (!connection.send(block))
            return;
    }
}

class SocketScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::raised;

    bool start()
    {
        SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory());
        // Content of a version that reads its sockets in 64 KiB pieces.
        PlayerFixture::movie.version = kContentVersion;
        application = hold(player->securityContexts().createContext(
            UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false));
        showTree();
        // Set as the last step of the lambda, so start() reports success just when the byte array
        // was really made.
        bool made = false;
        const bool raisedOnStart = raised([&] {
            razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
            razuvez::Atom bytesArgv[1] = {bytesClass->toAtom()};
            // One array serves all reads. Each writes from offset 0, so the data does not pile up
            // over 256 MiB.
            chunk = hold(razuvez::atomObject(bytesClass->construct(0, bytesArgv)))->toAtom();
            made = true;
        }).raised;
        return made && !raisedOnStart;
    }

    void stop() { TearDown(); }

    // One connection's body read as it arrives; the bytes read.
    uint64_t readWhole()
    {
        CallerMovie movieOfCaller(application);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        // The counters are members because the listeners change them; they must be cleared here or
        // a second run would end at once.
        m_read = 0;
        m_closed = false;
        razuvez::Atom socket = razuvez::undefinedAtom;
        // A script error raised while constructing the socket is caught by raised(). Returning 0
        // then fails the case through the byte count.
        const auto refused = raised([&] {
            CodeContextScope scope(core, code);
            razuvez::VmObject* socketClass = toplevel->apiClass(classes::zephyl_net_Socket);
            razuvez::Atom argv[1] = {socketClass->toAtom()};
            socket = hold(razuvez::atomObject(socketClass->construct(0, argv)))->toAtom();
        });
        if (refused.raised)
            return 0;
        {
            // Both listeners are added before connect, so no event can come before there is
            // someone to hear it.
            add(socket, "socketData", listener("socketData", [this, socket](EventObject*) { readSteps(socket, false); }));
            add(socket, "close", listener("close", [this, socket](EventObject*) {
                    // What remains may be less than a full step, so it is read before m_closed
                    // ends the loop.
                    readSteps(socket, true);
                    m_closed = true;
                }));
        }
        const auto connectRefused = raised([&] {
            CodeContextScope scope(core, code);
            call(socket, "connect", {core->internCString("127.0.0.1")->toAtom(), razuvez::intAtom(g_sender->port())});
        });
        if (connectRefused.raised)
            return 0;
        // Ends on the full count or on the close, whichever comes first. A connection that drops
        // early ends it through the close, with a short count returned.
        while (!m_closed && m_read < kBodyBytes)
            player->deliverStreamData();
        // A socket whose peer has not closed yet goes quietly, so that its
        // close does not end the next run.
        raised([&] {
            CodeContextScope scope(core, code);
            call(socket, "close", {});
        });
        journal.clear();
        return m_read;
    }

private:
    void readSteps(razuvez::Atom socket, bool ended)
    {
        // A socket without a core counts as having nothing available.
        SocketCore* input = static_cast<SocketObject*>(razuvez::atomObject(socket))->core();
        uint32_t available = input ? input->available() : 0;
        // With 200,000 bytes waiting, three steps take 196,608 and the other 3,392 stay for a
        // later event. After the close no more data will come, so the rest is read as a shorter
        // step.
        while (available >= kStepBytes || (ended && available > 0)) {
            const uint32_t step = std::min(available, kStepBytes);
            call(socket, "readBytes", {chunk, razuvez::intAtom(0), razuvez::VmCore::atomFromUint32(step)});
            m_read += step;
            // The count is taken once and lowered here, so bytes that arrive meanwhile wait for
            // the next event.
            available -= step;
        }
    }

    SecurityContext* application = nullptr;
    razuvez::Atom chunk = razuvez::undefinedAtom;
    uint64_t m_read = 0;
    bool m_closed = false;
};

SocketScene* g_scene = nullptr;

void BM_SocketReadBytes(benchmark::State& state)
{
    for (auto _ : state) {
        // A short body would make the run look fast, so it becomes an error instead of a time.
        if (g_scene->readWhole() != kBodyBytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

void BM_YardstickReadBytes(benchmark::State& state)
{
    // Allocated once outside the loop, as the script side also reuses its array.
    std::vector<uint8_t> step(kStepBytes);
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(g_sender->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            state.SkipWithError("no connection");
            return;
        }
        size_t total = 0;
        ssize_t got = 0;
        // recv returns 0 when the sender closes and a negative value on an error. Both end the
        // loop, and the total below tells a whole body from a broken one. Reaching 0 depends on
        // the connection being closed after the body.
        while ((got = ::recv(fd, step.data(), step.size(), 0)) > 0)
            total += size_t(got);
        benchmark::DoNotOptimize(step.data());
        ::close(fd);
        if (total != kBodyBytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    // Both cases report the same bytes per iteration, so their throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

} // namespace

int main(int argc, char** argv)
{
    // Lives on main()'s stack for the whole run, which keeps g_sender valid in every case.
    vyr::LoopbackSocketServer sender(&sendBody);
    g_sender = &sender;
    return bench::runInScene(argc, argv, g_scene, "socket", [] {
        bench::registerPair("BM_SocketReadBytes", BM_SocketReadBytes, "BM_YardstickReadBytes", BM_YardstickReadBytes, 0);
        bench::runWithRatios({"Socket", "Yardstick",
                              "time against the yardstick (goal: <= 1.67, i.e. >= 0.6x its throughput)", false, 24,
                              nullptr});
    });
}
