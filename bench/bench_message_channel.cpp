// Messages a second from one worker to another through a MessageChannel,
// for an int, a 1 KB ByteArray and an object (which crosses as AMF3), each
// made into its channel item by the sender and taken by the receiving
// thread, against a std::mutex and condition-variable queue carrying the
// same payloads (the int, a copy of the 1 KB, a copy of the object's AMF3
// bytes) in the same program. The factor is reported; there is no goal.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/worker/MessageChannel.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/concurrent/ChannelItem.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kMessages = 20000;

enum Payload : int64_t { kInt = 0, kBytes = 1, kObject = 2 };

class ChannelScene : public bench::ApplicationHeapScene<ApiCallFixture> {
public:
    using ApiCallFixture::raised;

    bool start()
    {
        SetUp();
        razuvez::Isolate* primordial = core->isolate();
        receiver = primordial->aggregate()->newIsolate(primordial);
        if (!receiver)
            return false;
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        razuvez::Atom argv[1] = {bytesClass->toAtom()};
        auto* array = static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
        array->byteArray().setLength(1024);
        bytes = array->toAtom();
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        argv[0] = objectClass->toAtom();
        object = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        toplevel->setPublicProperty(object, core->internCString("name"), core->internCString("message")->toAtom());
        toplevel->setPublicProperty(object, core->internCString("count"), razuvez::intAtom(42));
        return true;
    }

    void stop()
    {
        // Never started: it must not hold up the core's end.
        receiver->aggregate()->setIsolateState(receiver.get(), razuvez::Isolate::kTerminated);
        receiver.set(nullptr);
        TearDown();
    }

    razuvez::Atom value(int64_t payload) const
    {
        return payload == kInt ? razuvez::intAtom(7) : payload == kBytes ? bytes : object;
    }

    // N messages sent on this thread and taken on another.
    void exchange(int64_t payload)
    {
        razuvez::FixedHeapRef<MessageChannel> channel(new MessageChannel(core->isolate()->id(), receiver->id()));
        std::thread taker([&] {
            for (int32_t i = 0; i < kMessages; ++i) {
                if (razuvez::ChannelItem* item = channel->receive(receiver.get(), true))
                    item->release();
            }
        });
        const razuvez::Atom sent = value(payload);
        for (int32_t i = 0; i < kMessages; ++i) {
            razuvez::FixedHeapRef<razuvez::ChannelItem> item(core->isolate()->makeChannelItem(toplevel, sent));
            channel->send(core->isolate(), item.get(), -1);
        }
        taker.join();
    }

    razuvez::FixedHeapRef<razuvez::Isolate> receiver;
    razuvez::Atom bytes = razuvez::undefinedAtom;
    razuvez::Atom object = razuvez::undefinedAtom;
};

ChannelScene* g_scene = nullptr;

void BM_ChannelMessages(benchmark::State& state, int64_t payload)
{
    for (auto _ : state)
        g_scene->exchange(payload);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

// The payload of each kind, as a queue of plain C++ would carry it.
std::vector<uint8_t> payloadBytes(int64_t payload)
{
    if (payload == kInt)
        return {7};
    if (payload == kBytes)
        return std::vector<uint8_t>(1024);
    // About what the object's AMF3 form takes: its class, two names, a text, an int.
    return std::vector<uint8_t>(32, 'a');
}

void BM_QueueMessages(benchmark::State& state, int64_t kind)
{
    const std::vector<uint8_t> payload = payloadBytes(kind);
    for (auto _ : state) {
        std::mutex lock;
        std::condition_variable arrived;
        std::deque<std::vector<uint8_t>> queue;
        std::thread taker([&] {
            for (int32_t i = 0; i < kMessages; ++i) {
                std::unique_lock<std::mutex> hold(lock);
                arrived.wait(hold, [&] { return !queue.empty(); });
                std::vector<uint8_t> taken = std::move(queue.front());
                queue.pop_front();
                benchmark::DoNotOptimize(taken.data());
            }
        });
        for (int32_t i = 0; i < kMessages; ++i) {
            {
                const std::lock_guard<std::mutex> hold(lock);
                queue.push_back(payload);
            }
            arrived.notify_one();
        }
        taker.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMessages);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "message channel", [] {
        for (const int64_t payload : {kInt, kBytes, kObject}) {
            std::string name = "/";
            name += std::to_string(payload);
            bench::registerPair("BM_ChannelMessages" + name, BM_ChannelMessages, "BM_QueueMessages" + name,
                                BM_QueueMessages, 0, payload);
        }
        bench::runWithRatios({"Channel", "Queue",
                              "time against a mutex and condition-variable queue (/0 int, /1 1 KB ByteArray, "
                              "/2 AMF3 object)",
                              false, 28, nullptr});
    });
}
