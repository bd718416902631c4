// The telemetry session's cost. A report while no session exists is one
// branch: against an empty inlined call (goal: under 2 ns). A frame of 100
// records (named integers, doubles, texts and spans) through a started
// session whose transport writes into a loopback TCP connection drained by
// a thread, against the script VM's AMF3 writer putting the same values,
// as objects of two properties, into a ByteArray in the same program
// (goal: at least 0.8 of its records per second). Also reported: the
// metric filter's cached answer against its walk of the tree.

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "BenchToplevel.h"
#include "host/mach/MachClock.h"
#include "player/core/telemetry/MetricFilter.h"
#include "player/core/telemetry/Telemetry.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace {

using Case = std::function<void(benchmark::State&)>;

// Measures three pairs of operations and prints the ratio of each. sessionRecords sends frames
// through a Telemetry session into a LoopbackTransport, whose thread empties the far end of the
// socket, while scriptAmf3Records writes matching values through the VM. The script side works on
// g_held, which main roots and fills before the benchmarks run. The other two pairs need neither
// socket nor VM: one tests a null session pointer against an empty loop, the other asks a
// MetricFilter for the same name in two ways.
constexpr int kRecordsPerFrame = 100;
// Five names against four kinds of record: the pairing repeats after 20 records, so each name goes
// out with each kind, five times per frame.
const char* const kNames[] = {".mem.total", ".rend.update", ".player.cpu", ".tlm.doplay", ".as.event"};

// A loopback TCP connection whose far end a thread drains.
class LoopbackTransport : public coreplayer::TelemetryTransport {
public:
    LoopbackTransport()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname
        // reads it back for the connect.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // Connecting before accept works on one thread, as the kernel completes the handshake from
        // the listen queue.
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        m_peer = accept(listener, nullptr, nullptr);
        close(listener);
        // Started last because the thread reads m_peer. Without it the socket buffers would fill
        // up and send would block.
        m_drain = std::thread([this] {
            char buffer[65536];
            while (recv(m_peer, buffer, sizeof buffer, 0) > 0) {
            }
        });
    }
    ~LoopbackTransport() override
    {
        // Ends the thread's recv, so that join can return; m_peer is closed only once nothing
        // reads it. A thread still joinable when destroyed would terminate the program.
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_drain.join();
        close(m_peer);
    }

    void setListener(coreplayer::TransportListener*) override {}
    // The constructor has already connected, and disconnect does nothing, so the connection lasts
    // until the destructor.
    bool connect() override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    // Blocks until the kernel has taken all bytes, and drops the rest on an error. send may take
    // only part: if 600 of 1000 bytes go, the next turn offers the last 400.
    void write(const uint8_t* bytes, size_t length) override
    {
        while (length > 0) {
            // MSG_NOSIGNAL makes a broken connection an error result instead of a SIGPIPE, which
            // by default ends the process.
            const ssize_t sent = send(m_socket, bytes, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            bytes += sent;
            length -= size_t(sent);
        }
    }
    void flush() override {}
    size_t memorySize() const override { return 0; }
    uint64_t takeTransmitTime() override { return 0; }

private:
    int m_socket = -1;
    int m_peer = -1;
    std::thread m_drain;
};

// In frame 3, record 4 is the integer 7 under .as.event and record 5 the double 6.5 under
// .mem.total. The switch in scriptAmf3Records must stay in step with this one, or the ratio
// compares different values.
void frameOfRecords(coreplayer::Telemetry& session, int frame)
{
    for (int i = 0; i < kRecordsPerFrame; ++i) {
        const char* name = kNames[i % 5];
        switch (i % 4) {
        case 0:
            session.sendInt(name, frame + i);
            break;
        case 1:
            session.sendDouble(name, frame * 0.5 + i);
            break;
        case 2:
            session.sendString(name, "a short text value");
            break;
        default:
            session.endSpan(name, 0, true);
            break;
        }
    }
}

void sessionRecords(benchmark::State& state)
{
    // Declared before the session that uses it, so it is destroyed after it.
    LoopbackTransport transport;
    coreplayer::Telemetry session(transport);
    session.start();
    int frame = 0;
    for (auto _ : state) {
        frameOfRecords(session, ++frame);
        session.flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecordsPerFrame);
}

// main registers the whole struct as a GC root, so both objects survive collections between and
// during the runs.
struct Held {
    razuvez::Toplevel* toplevel = nullptr;
    razuvez::ByteArrayObject* bytes = nullptr;
};
Held g_held;

razuvez::Atom recordObject(razuvez::Toplevel* toplevel, const char* name, razuvez::Atom value)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    // The class fills slot 0 as the receiver, which the argument count of 0 leaves out.
    razuvez::Atom argv[1] = {objectClass->toAtom()};
    const razuvez::Atom made = objectClass->construct(0, argv);
    toplevel->setPublicProperty(made, core->internCString("name"), core->internCString(name)->toAtom());
    toplevel->setPublicProperty(made, core->internCString("value"), value);
    return made;
}

// The same hundred values as objects of two properties, written one after
// another into a ByteArray, as writeObject writes them.
void scriptAmf3Records(benchmark::State& state)
{
    razuvez::Toplevel* toplevel = g_held.toplevel;
    razuvez::VmCore* core = toplevel->core();
    int frame = 0;
    for (auto _ : state) {
        // Building the objects and emptying the array stay untimed, so only the writing counts
        // here, whereas sessionRecords times its report calls in full.
        state.PauseTiming();
        razuvez::Atom records[kRecordsPerFrame];
        ++frame;
        for (int i = 0; i < kRecordsPerFrame; ++i) {
            razuvez::Atom value;
            switch (i % 4) {
            case 0:
                value = razuvez::intAtom(frame + i);
                break;
            case 1:
                value = core->atomFromDouble(frame * 0.5 + i);
                break;
            case 2:
                value = core->internCString("a short text value")->toAtom();
                break;
            default:
                value = razuvez::intAtom(0);
                break;
            }
            records[i] = recordObject(toplevel, kNames[i % 5], value);
        }
        razuvez::ByteArray& array = g_held.bytes->byteArray();
        // Without the reset, the array would grow by a hundred records with each iteration.
        array.clear();
        array.setPosition(0);
        state.ResumeTiming();
        for (const razuvez::Atom record : records) {
            // A new session for each record, so nothing it holds carries over to the next object.
            razuvez::Amf3Session session(toplevel);
            g_held.bytes->stream().writeAmf3Value(session, record);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecordsPerFrame);
}

// What every reporting site costs while the player has no session.
coreplayer::Telemetry* g_noSession = nullptr;

void reportWithoutSession(benchmark::State& state)
{
    for (auto _ : state) {
        coreplayer::Telemetry* session = g_noSession;
        // Nothing assigns g_noSession, so the compiler could prove it null and remove the branch;
        // this makes it treat the pointer as unknown. Being null, it stops the test before
        // connected() is called.
        benchmark::DoNotOptimize(session);
        if (session && session->connected())
            session->sendInt(".mem.total", 1);
    }
}

inline void emptyCall() {}

void emptyInlinedCall(benchmark::State& state)
{
    for (auto _ : state) {
        emptyCall();
        // The inlined call leaves no code, so the loop with this barrier is the baseline.
        benchmark::ClobberMemory();
    }
}

// The name asked for is never set itself; it lies below both names that are, the nearer one true
// and the farther one false. Both variants test cached on each turn, so that cost is shared.
void filterAnswer(benchmark::State& state, bool cached)
{
    coreplayer::MetricFilter filter;
    filter.set(".rend", false);
    filter.set(".rend.update.object", true);
    for (auto _ : state)
        benchmark::DoNotOptimize(cached ? filter.isEnabled(".rend.update.object.text")
                                        : filter.lookup(".rend.update.object.text"));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    // Registered before the fields are filled, so a collection while the ByteArray is being made
    // cannot take the toplevel. Declared after the collector, it is also destroyed first.
    TVgc::GCRoot root(collector.gc(), &g_held, sizeof g_held);
    g_held.toplevel = bench::newBuiltinToplevel(collector.gc());
    auto* byteArrayClass = static_cast<razuvez::ClassClosure*>(
        g_held.toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
    razuvez::Atom argv0[1] = {byteArrayClass->toAtom()};
    g_held.bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(byteArrayClass->construct(0, argv0)));

    bench::registerPair("records/session/100", Case(sessionRecords), "records/amf3/100", Case(scriptAmf3Records), 0);
    bench::registerPair("report/nosession", Case(reportWithoutSession), "report/emptycall", Case(emptyInlinedCall), 0);
    bench::registerPair("filter/cached", Case([](benchmark::State& s) { filterAnswer(s, true); }), "filter/walked",
                        Case([](benchmark::State& s) { filterAnswer(s, false); }), 0);
    // These suffixes must match the names registered above. The slash matters: "/session" does not
    // occur in "report/nosession". The flag is true for the rate and false for the two times.
    bench::runWithRatios(
        {{"/session", "/amf3", "Records per second of the session over the VM's AMF3 writer (goal: 0.80 or more):",
          true, 30, nullptr},
         {"/nosession", "/emptycall", "Time of a report without a session over an empty call:", false, 30, nullptr},
         {"/cached", "/walked", "Time of the filter's cached answer over its walk of the tree:", false, 30, nullptr}});
    benchmark::Shutdown();
    return 0;
}
