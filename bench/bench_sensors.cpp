// The accelerometer's two costs on the player's timer list, each against its
// yardstick in the same program:
//
// - A pass of the timer list firing the delivery timers of three
//   accelerometer objects at 15 ms when the source has no newer sample,
//   against a pass firing three empty timers at 15 ms. Goal: at most 2x, and
//   no collector memory left by the idle polls (counter "gcBytesKept").
// - One delivery timer firing with a newer sample, which one compiled
//   listener hears, against one AccelerometerEvent made and dispatched to the
//   same listener. Goal: at most 1.2x.
//
// The scene is the event tests' movie set-up; the objects are made by code
// of the application's sandbox on a device whose shortest interval is 15 ms,
// and the listener is the method `on` of the tests' class Listeners,
// compiled here to a function that only counts its calls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/events/EventRaising.h"
#include "api/sensors/SensorDeliveryTimer.h"
#include "api/sensors/SensorObject.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/player/IntervalTimer.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/sensors/SensorEventInfo.h"
#include "player/core/sensors/SensorEventSource.h"
#include "tests/api/SandboxCallerFixture.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kObjects = 3;
constexpr double kIntervalMs = 15;
// Each pass moves the clock by this much, so that every timer is due once.
constexpr uint64_t kPassMs = 100;

using Case = std::function<void(benchmark::State&)>;

uint64_t g_listenerCalls = 0;
uint64_t g_emptyFirings = 0;

razuvez::Atom countingListener(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ++g_listenerCalls;
    return razuvez::undefinedAtom;
}

// A device with every sensor, asked for no faster than a phone allows.
class BenchDeviceServices : public DeviceServices {
public:
    BenchDeviceServices() { setCapabilities(true, true, true); }
    double minimumSensorInterval() const override { return kIntervalMs; }
};

// The yardstick of a firing: a repeating entry that does nothing.
class EmptyTimer final : public IntervalTimer {
public:
    explicit EmptyTimer(CorePlayer& player) : IntervalTimer(player, kIntervalMs, true, nullptr) {}
    void fire() override { ++g_emptyFirings; }
};

class SensorScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::gc;
    using ApiCallFixture::player;
    using ApiCallFixture::raised;

    SensorScene() : ListenersMovieScene(&countingListener) {}

    bool start()
    {
        DeviceServices::setCurrent(&services);
        startScript();
        player->frameTimer().setMovieFrameInterval(1000.0 / 30);
        loadMovie("sensors.swfd", "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n");
        if (!showFirstFrame() || !razuvez::isObjectAtom(listenersClassAtom))
            return false;
        updateType = core->internCString("update");
        const coreplayer::RaisedError error = raised([&] { makeObjects(); });
        if (error.raised)
            std::fprintf(stderr, "making the objects raised: %s\n", error.text.c_str());
        return !error.raised && int32_t(objects.size()) == kObjects;
    }

    void stop()
    {
        objects.clear();
        stopScript();
        DeviceServices::setCurrent(nullptr);
    }

    // The virtual clock moves on, then the frame's pass fires every timer.
    void pass()
    {
        clock.advanceMs(kPassMs);
        player->intervals().dispatchFrame();
    }

    // The source's next sample, newer than every one before.
    void newSample()
    {
        sampleTime += 1;
        sample.setTimestamp(sampleTime);
        services.getAccelerometerSource()->setSample(sample);
    }

    // Listening objects deliver on their timers; the others have none.
    void listen(bool on)
    {
        applicationCode([&] {
            for (size_t i = 0; i < objects.size(); ++i) {
                razuvez::Atom args[3] = {objects[i]->toAtom(), updateType->toAtom(), listeners[i]};
                razuvez::atomObject(get(objects[i]->toAtom(), on ? "addEventListener" : "removeEventListener"))
                    ->call(2, args);
            }
        });
    }

    // Three empty timers at the objects' interval, or none.
    void runEmptyTimers(bool on)
    {
        if (on) {
            for (int32_t i = 0; i < kObjects; ++i)
                emptyTimers.push_back(player->intervals().add(new EmptyTimer(*player)));
            return;
        }
        for (int32_t id : emptyTimers)
            player->intervals().clear(id);
        emptyTimers.clear();
    }

    std::vector<SensorObject*> objects;
    std::vector<razuvez::Atom> listeners;
    razuvez::String* updateType = nullptr;
    SensorEventInfo sample{SensorEventInfo::kAccelCount};

private:
    template <typename Body>
    void applicationCode(Body body)
    {
        CodeContextScope scope(core, applicationContext);
        body();
    }

    void makeObjects()
    {
        SecurityContext* application = hold(player->securityContexts().createContext(
            UrlResolution::fromString("app:/sensors.swf", nullptr), kSandboxApplication, 10, true, false));
        caller = std::make_unique<CallerMovie>(application);
        applicationContext = hold(PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), caller.get()));
        sample.setValue(SensorEventInfo::kAccelX, 0);
        sample.setValue(SensorEventInfo::kAccelY, 1);
        sample.setValue(SensorEventInfo::kAccelZ, 0);
        applicationCode([&] {
            razuvez::VmObject* accelerometerClass = toplevel->apiClass(classes::zephyl_sensors_Accelerometer);
            for (int32_t i = 0; i < kObjects; ++i) {
                razuvez::Atom classArgs[1] = {accelerometerClass->toAtom()};
                const razuvez::Atom object = accelerometerClass->construct(0, classArgs);
                razuvez::Atom intervalArgs[2] = {object, core->atomFromDouble(0)};
                razuvez::atomObject(get(object, "setRequestedUpdateInterval"))->call(1, intervalArgs);
                objects.push_back(static_cast<SensorObject*>(hold(razuvez::atomObject(object))));
            }
        });
        // The listeners are the movie's own.
        CodeContextScope movieCode(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
        razuvez::VmObject* listenersClass = razuvez::atomObject(listenersClassAtom);
        for (int32_t i = 0; i < kObjects; ++i) {
            razuvez::Atom listenerArgs[1] = {listenersClassAtom};
            const razuvez::Atom instance = listenersClass->construct(0, listenerArgs);
            hold(razuvez::atomObject(instance));
            listeners.push_back(get(instance, "on"));
        }
    }

    BenchDeviceServices services;
    std::unique_ptr<CallerMovie> caller;
    PlayerCodeContext* applicationContext = nullptr;
    std::vector<int32_t> emptyTimers;
    double sampleTime = 0;
};

SensorScene* g_scene = nullptr;

void collectBetween(benchmark::State& state)
{
    state.PauseTiming();
    g_scene->collectIfLarge();
    state.ResumeTiming();
}

// Collector bytes the idle passes leave, over a batch after a whole
// collection; false, with the case failed, when a sweep ran meanwhile.
bool measureIdleBytes(benchmark::State& state)
{
    constexpr int32_t kBatch = 20;
    g_scene->settle();
    TVgc::GC* gc = g_scene->gc;
    const uint32_t sweeps = gc->sweepCount();
    const uint64_t bytes = gc->allocatorBytesInUse();
    for (int32_t i = 0; i < kBatch; ++i)
        g_scene->pass();
    state.counters["gcBytesKept"] = double(gc->allocatorBytesInUse() - bytes) / (kBatch * kObjects);
    if (gc->sweepCount() == sweeps)
        return true;
    state.SkipWithError("the collector swept during the measure of allocations");
    return false;
}

void registerIdleCases()
{
    bench::registerPair(
        "idle3/sensors",
        Case([](benchmark::State& state) {
            g_scene->listen(true);
            g_scene->newSample();
            g_scene->pass();
            const uint64_t calls = g_listenerCalls;
            if (measureIdleBytes(state)) {
                for (auto _ : state) {
                    g_scene->pass();
                    collectBetween(state);
                }
            }
            if (g_listenerCalls != calls)
                state.SkipWithError("an idle poll dispatched");
            g_scene->listen(false);
        }),
        "idle3/empty",
        Case([](benchmark::State& state) {
            g_scene->runEmptyTimers(true);
            const uint64_t firings = g_emptyFirings;
            for (auto _ : state) {
                g_scene->pass();
                collectBetween(state);
            }
            if (g_emptyFirings - firings != state.iterations() * uint64_t(kObjects))
                state.SkipWithError("the empty timers did not all fire");
            g_scene->runEmptyTimers(false);
            g_scene->pass();
        }),
        0);
}

void registerDeliveryCases()
{
    bench::registerPair(
        "new1/poll",
        Case([](benchmark::State& state) {
            g_scene->listen(true);
            SensorDeliveryTimer* timer = g_scene->objects[0]->deliveryTimer();
            const uint64_t calls = g_listenerCalls;
            for (auto _ : state) {
                g_scene->newSample();
                timer->fire();
                collectBetween(state);
            }
            if (g_listenerCalls - calls != uint64_t(state.iterations()))
                state.SkipWithError("a newer sample was not heard");
            g_scene->listen(false);
        }),
        "new1/dispatch",
        Case([](benchmark::State& state) {
            g_scene->listen(true);
            SensorObject* object = g_scene->objects[0];
            const uint64_t calls = g_listenerCalls;
            double stamp = 0;
            for (auto _ : state) {
                stamp += 1;
                EventRaising::dispatchAccelerometerEvent(object, g_scene->updateType, false, false, 0, 1, 0, stamp);
                collectBetween(state);
            }
            if (g_listenerCalls - calls != uint64_t(state.iterations()))
                state.SkipWithError("the event was not heard");
            g_scene->listen(false);
        }),
        0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "sensors", [] {
        registerIdleCases();
        registerDeliveryCases();
        bench::runWithRatios(
            {{"/sensors", "/empty", "idle pass of three delivery timers over three empty timers (goal: at most 2)",
              false, 32, nullptr},
             {"/poll", "/dispatch", "poll with a newer sample over its event dispatched (goal: at most 1.2)", false,
              32, nullptr}});
    });
}
