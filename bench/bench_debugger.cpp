// The debugger's costs. An armed, idle thread gate: the processor time of
// the process (getrusage) over 10 s while the gate's thread waits, against
// a thread that looks at a request queue every 2 ms, in the same program
// (goal: the gate under 0.1 % of a core). Frames: 100,000 trace messages
// built in a DataRecorder and written by the connection's I/O thread into
// a loopback TCP connection drained by a thread, against a plain send loop
// of the same bytes into the same kind of connection (goal: at least 0.5 of
// its messages per second).

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerGateHost.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerSocketEventQueue.h"
#include "player/core/debugger/DebuggerThreadGate.h"
#include "player/core/debugger/RemoteDebugger.h"

namespace {

using Case = std::function<void(benchmark::State&)>;

constexpr int kMessages = 100000;
constexpr auto kIdleWindow = std::chrono::seconds(10);
const char kTraceText[] = "a trace line of the movie, frame 1234";

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the process used while the caller's thread slept.
double idleCorePercent()
{
    const double before = processSeconds();
    std::this_thread::sleep_for(kIdleWindow);
    return 100.0 * (processSeconds() - before) / std::chrono::duration<double>(kIdleWindow).count();
}

class IdleHost : public coreplayer::DebuggerGateHost {
public:
    void markStopped(bool) override {}
    bool markedStopped() const override { return false; }
    bool mustTearDown() const override { return false; }
    void tearDown() override {}
    bool runSafePointWork(int32_t) override { return true; }
};

void idleGate(benchmark::State& state)
{
    IdleHost host;
    coreplayer::DebuggerThreadGate gate(host, nullptr);
    gate.startThread();
    for (auto _ : state)
        state.counters["core_percent"] = idleCorePercent();
}

// The gate thread as a request loop that polls: a look at the queue under
// its lock every 2 ms.
void pollingGate(benchmark::State& state)
{
    std::mutex lock;
    std::deque<int32_t> requests;
    std::atomic<bool> quit{false};
    std::thread poller([&] {
        while (!quit) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (!requests.empty())
                    requests.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (auto _ : state)
        state.counters["core_percent"] = idleCorePercent();
    quit = true;
    poller.join();
}

// A benchmark without its connection measures nothing: a failed call ends
// the program.
int checked(int result, const char* call)
{
    if (result < 0) {
        std::perror(call);
        std::exit(1);
    }
    return result;
}

// A loopback TCP connection whose far end a thread drains, counting bytes.
class DrainedConnection {
public:
    DrainedConnection()
    {
        const int listener = checked(::socket(AF_INET, SOCK_STREAM, 0), "socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        checked(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), "bind");
        checked(listen(listener, 1), "listen");
        checked(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), "getsockname");
        m_socket = checked(::socket(AF_INET, SOCK_STREAM, 0), "socket");
        checked(::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), "connect");
        m_peer = checked(accept(listener, nullptr, nullptr), "accept");
        close(listener);
        m_drain = std::thread([this] {
            char buffer[65536];
            ssize_t count;
            while ((count = recv(m_peer, buffer, sizeof buffer, 0)) > 0)
                m_received += uint64_t(count);
        });
    }
    ~DrainedConnection()
    {
        if (m_socket >= 0) {
            shutdown(m_socket, SHUT_RDWR);
            close(m_socket);
        }
        m_drain.join();
        close(m_peer);
    }

    // The writing end, for an owner that closes it itself.
    int release() { return std::exchange(m_socket, -1); }
    int socket() const { return m_socket; }
    void waitFor(uint64_t bytes) const
    {
        while (m_received.load() < bytes)
            std::this_thread::yield();
    }
    void shutDownPeer() { shutdown(m_peer, SHUT_RDWR); }

private:
    int m_socket = -1;
    int m_peer = -1;
    std::atomic<uint64_t> m_received{0};
    std::thread m_drain;
};

size_t traceFrameLength() { return coreplayer::debugger::kFrameHeaderLength + sizeof kTraceText; }

void recorderAndIoThread(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = std::make_unique<DrainedConnection>();
        coreplayer::DebuggerSocketEventQueue events;
        auto remote = std::make_unique<coreplayer::RemoteDebugger>();
        remote->start(&events, connection->release());
        coreplayer::DataRecorder recorder;
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i) {
            coreplayer::debugger::appendTextMessage(recorder, coreplayer::debugger::kTrace, kTraceText);
            remote->send(1, recorder.data(), recorder.length());
            remote->flush();
            recorder.reset();
        }
        // The isolate prefix goes before the first message.
        connection->waitFor(uint64_t(kMessages) * traceFrameLength() + 12);
        state.PauseTiming();
        remote.reset();
        connection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

void plainSendLoop(benchmark::State& state)
{
    coreplayer::DataRecorder frame;
    coreplayer::debugger::appendTextMessage(frame, coreplayer::debugger::kTrace, kTraceText);
    for (auto _ : state) {
        state.PauseTiming();
        auto connection = std::make_unique<DrainedConnection>();
        state.ResumeTiming();
        for (int i = 0; i < kMessages; ++i)
            if (send(connection->socket(), frame.data(), frame.length(), MSG_NOSIGNAL) != ssize_t(frame.length()))
                checked(-1, "send");
        connection->waitFor(uint64_t(kMessages) * traceFrameLength());
        state.PauseTiming();
        connection.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (auto [name, idle] : {std::pair{"gate/idle/condition", &idleGate}, std::pair{"gate/idle/polling", &pollingGate}})
        benchmark::RegisterBenchmark(name, idle)->Iterations(1)->Unit(benchmark::kSecond);
    bench::registerPair("frames/iothread/100000", Case(recorderAndIoThread), "frames/send/100000", Case(plainSendLoop), 0);
    bench::runWithRatios({"/iothread", "/send",
                          "Messages per second through the recorder and I/O thread over a plain send loop (goal: 0.5 or more):",
                          true, 30, nullptr});
    benchmark::Shutdown();
    return 0;
}
