// Accelerometer, DeviceRotation and Geolocation driven through the VM on the
// virtual clock: the movie's compiled listeners hear what each object's
// delivery timer polls from the shared sources, whose samples the test
// writes as a platform would.

#include <cmath>
#include <limits>
#include <string>

#include "api/sensors/SensorDeliveryTimer.h"
#include "api/sensors/SensorObject.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/sensors/SensorEventSource.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/ScriptProbeFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A device with every sensor, the shortest interval of a phone and a
// location authorization the test sets.
class ScriptedDeviceServices : public DeviceServices {
public:
    // The first flag is the accelerometer's. Tests clear it to mute an existing source or, when
    // there is none yet, to keep one from being made.
    ScriptedDeviceServices() { setCapabilities(true, true, true); }
    int32_t locationAuthorization() override { return authorization; }
    // The floor for requested intervals: a timer asked to run every 7.9 ms runs every 15.
    double minimumSensorInterval() const override { return 15; }

    // The platform's raw number. The geolocation test pins its meaning for script: 0 is unknown, 1
    // and 2 are denied, 3 and 4 are granted.
    int32_t authorization = 0;
};

// Sensor calls run as code of the application sandbox unless a test names another one. What
// listeners hear is collected in the journal, which joined() reads and empties.
class SensorApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        // The services are in place before the base setup starts the player and loads the movie.
        // The two lines after it need the core and the player which that setup makes.
        DeviceServices::setCurrent(&services);
        ScriptProbeFixture::SetUp();
        texts.emplace(core);
        application = sandboxOf(5);
    }

    void TearDown() override
    {
        // Undone in reverse: the texts go while the core still exists, and the services go last
        // because objects may ask for them during the base teardown. They are a member of this
        // fixture, so the global pointer must not outlive it.
        texts.reset();
        ScriptProbeFixture::TearDown();
        DeviceServices::setCurrent(nullptr);
    }

    SecurityContext* sandboxOf(int32_t sandboxType)
    {
        // The url is the same for each sandbox, so differences between callers come from the type
        // alone.
        return hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/sensors.swf", nullptr), sandboxType, 10, true, false));
    }

    // The body runs as the code of a movie of the sandbox; its answer as
    // text, or its error's.
    std::string asCallerIn(SecurityContext* context, const std::function<Atom()>& body)
    {
        // The movie is kept until the fixture ends because the code context gets a plain pointer
        // to it, and listeners and timers made by that code run long after this call.
        callers.push_back(std::make_unique<CallerMovie>(context));
        PlayerCodeContext* code = hold(PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                                 PlayerCompatibilityFlags::create(gc, 29),
                                                                 callers.back().get()));
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    std::string asApp(const std::function<Atom()>& body) { return asCallerIn(application, body); }

    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    // A new instance of the sensor class made by the application's code.
    Atom newSensor(uint32_t classId, const char* name)
    {
        // Filled from inside the body, since asApp hands back only text.
        Atom made = razuvez::undefinedAtom;
        const std::string answer = asApp([&] {
            Atom argv[1] = {classAtom(classId)};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            return made;
        });
        // rfind with position 0 tests for a prefix. An error's text fails here and is printed,
        // before a test goes on with no sensor.
        EXPECT_EQ(answer.rfind("[object ", 0), 0u) << answer;
        // The name is what the journal prints after the @, as in "u:2@acc".
        names[hold(razuvez::atomObject(made))] = name;
        return made;
    }

    // An unchecked cast, meant for atoms from newSensor.
    SensorObject* native(Atom sensor) { return static_cast<SensorObject*>(razuvez::atomObject(sensor)); }

    // Each "update" heard, with the event's values named.
    Atom updateListener(const char* label, std::initializer_list<const char*> fields)
    {
        // Copied into strings because the listener runs long after this call, when the initializer
        // list's array is gone.
        std::vector<std::string> kept(fields.begin(), fields.end());
        return listener(label, [this, kept](EventObject* e) {
            // The listener has already written its own line, so the values are appended to it:
            // "u:2@acc" becomes "u:2@acc 0.125".
            for (const std::string& field : kept)
                journal.back() += " " + text(get(e->toAtom(), field.c_str()));
        });
    }

    // Listeners come and go as the application's code does it.
    void add(Atom target, const char* type, Atom function)
    {
        // The text also catches errors: a call that raised would answer with its message.
        EXPECT_EQ(act(target, "addEventListener", {str(type), function}), "undefined") << type;
    }

    void remove(Atom target, const char* type, Atom function)
    {
        EXPECT_EQ(act(target, "removeEventListener", {str(type), function}), "undefined") << type;
    }

    std::string act(Atom object, const char* method, std::initializer_list<Atom> arguments = {})
    {
        return asApp([&] { return call(object, method, arguments); });
    }

    std::string setInterval(Atom sensor, double interval)
    {
        return act(sensor, "setRequestedUpdateInterval", {core->atomFromDouble(interval)});
    }

    void accelerometerSample(double ms, double x, double y, double z)
    {
        SensorEventInfo sample(SensorEventInfo::kAccelCount);
        // The time stamp is value 0 of a sample, in milliseconds of the device's clock, and the
        // three axes follow.
        const double values[] = {ms, x, y, z};
        for (int32_t i = 0; i < SensorEventInfo::kAccelCount; ++i)
            sample.setValue(i, values[i]);
        // Storing a sample tells no listener. It is heard when an object's delivery timer next
        // polls the source.
        services.getAccelerometerSource()->setSample(sample);
    }

    void pass(double ms)
    {
        // Moving the clock fires nothing by itself; the timers run in the one dispatch that
        // follows. A pass of 1000 ms is thus a single dispatch, not ten.
        clock.advanceMs(uint64_t(ms));
        player->intervals().dispatchFrame();
    }

    std::string joined()
    {
        std::string all;
        for (const std::string& line : journal)
            all += (all.empty() ? "" : "; ") + line;
        // Emptied on each read, so a test's next comparison sees just what was heard since this
        // one.
        journal.clear();
        return all;
    }

    std::string now() { return std::to_string(player->getTimer()); }

    ScriptedDeviceServices services;
    // Optional because it needs the core, which exists only after the base setup.
    std::optional<MessageTexts> texts;
    SecurityContext* application = nullptr;
    std::vector<std::unique_ptr<CallerMovie>> callers;
};

TEST_F(SensorApiTest, OnlyApplicationAndLocalTrustedContentMakeSensorsAndAllThreeAreSupported)
{
    const std::string refused =
        "SecurityError: Error #3205: Only application-sandbox content can access this feature.";
    // Three sandboxes are let in, the runtime one among them, though the test's name mentions two
    // kinds.
    const std::pair<int32_t, bool> sandboxes[] = {
        {kSandboxApplication, true},       {kSandboxRuntime, true},         {kSandboxLocalTrusted, true},
        {kSandboxLocalWithNetwork, false}, {kSandboxLocalWithFile, false}, {kSandboxRemote, false}};
    for (uint32_t classId : {classes::zephyl_sensors_Accelerometer, classes::zephyl_sensors_DeviceRotation,
                             classes::zephyl_sensors_Geolocation}) {
        for (const auto& [sandbox, allowed] : sandboxes) {
            const std::string answer = asCallerIn(sandboxOf(sandbox), [&] {
                Atom argv[1] = {classAtom(classId)};
                return razuvez::atomObject(argv[0])->construct(0, argv);
            });
            EXPECT_EQ(answer == refused, !allowed) << classId << " in " << sandbox << ": " << answer;
        }
        EXPECT_EQ(text(get(classAtom(classId), "isSupported")), "true") << classId;
    }
}

TEST_F(SensorApiTest, AnUpdateListenerPollsEvery100MsAndHearsOnlyNewerSamplesOnItsOwnClock)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Accelerometer, "acc");
    // Moves the player's clock on before anything listens, so that the time of the first delivery
    // differs from the time the sensor was made.
    pass(500);
    add(sensor, "update", updateListener("u", {"timestamp", "accelerationX", "accelerationY", "accelerationZ",
                                               "bubbles", "cancelable"}));
    ASSERT_NE(native(sensor)->deliveryTimer(), nullptr);
    EXPECT_EQ(native(sensor)->deliveryTimer()->interval(), 100);
    pass(100);
    EXPECT_EQ(joined(), "") << "a fresh record is NaN, never newer";
    accelerometerSample(70000, 0.25, -0.5, 1);
    // Half of the 100 ms interval: the sample is there but the timer is not due. The second half
    // brings the delivery.
    pass(50);
    EXPECT_EQ(joined(), "");
    pass(50);
    // The first delivery ties the sample's stamp to the player's clock: 70000 is reported as the
    // current time, base.
    const std::string base = now();
    EXPECT_EQ(joined(), "u:2@acc " + base + " 0.25 -0.5 1 false false");
    pass(100);
    EXPECT_EQ(joined(), "");
    accelerometerSample(70040, 0, 0, -1);
    pass(100);
    // Later stamps keep their distance from the first: 70040 - 70000 = 40, so the event says base
    // + 40 although 200 ms have passed on the player's clock.
    EXPECT_EQ(joined(), "u:2@acc " + std::to_string(std::stoi(base) + 40) + " 0 0 -1 false false");
    // The shared sample keeps the device's stamp; the shift to the player's clock shows in the
    // event alone.
    EXPECT_EQ(services.getAccelerometerSource()->sampleInfo()->timestamp(), 70040);
}

TEST_F(SensorApiTest, TheRequestedIntervalIsCheckedSaturatedAndRaisedToTheDeviceMinimum)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Accelerometer, "acc");
    add(sensor, "update", listener("u"));
    struct Case {
        double interval;
        const char* answer;
        double timerInterval;
    };
    // A negative interval raises and leaves the timer at 100. Zero, -0.0, NaN and 7.9 end at the
    // device's minimum of 15, and 25.9 loses its fraction. 5e9 and infinity stop at 4294967295,
    // the largest unsigned 32-bit value.
    const Case cases[] = {
        {-1, "ArgumentError: Error #1508: The value specified for argument interval is invalid.", 100},
        {0, "undefined", 15},
        {std::nan(""), "undefined", 15},
        {-0.0, "undefined", 15},
        {7.9, "undefined", 15},
        {25.9, "undefined", 25},
        {5e9, "undefined", 4294967295.0},
        {std::numeric_limits<double>::infinity(), "undefined", 4294967295.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setInterval(sensor, c.interval), c.answer) << c.interval;
        ASSERT_NE(native(sensor)->deliveryTimer(), nullptr) << c.interval;
        EXPECT_EQ(native(sensor)->deliveryTimer()->interval(), c.timerInterval) << c.interval;
        // Puts the interval back, so each row starts from 100 and a refused value can be seen to
        // change nothing.
        setInterval(sensor, 100);
    }
}

TEST_F(SensorApiTest, TheSourceRateIsTheSmallestAskedAndChangesOnlyWhenRecomputed)
{
    const Atom first = newSensor(classes::zephyl_sensors_Accelerometer, "first");
    const Atom second = newSensor(classes::zephyl_sensors_Accelerometer, "second");
    EXPECT_EQ(setInterval(first, 200), "undefined");
    add(first, "update", listener("a"));
    SensorEventSource* source = native(first)->source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->interval(), 200);
    // Asked before the second object listens, so the source does not hear of the 50 yet.
    setInterval(second, 50);
    add(second, "update", listener("b"));
    EXPECT_EQ(native(second)->source(), source);
    EXPECT_EQ(source->interval(), 200) << "a second object does not recompute";
    // Any new request from a listed object makes the source look at all of them again: the smaller
    // of 300 and 50 wins, so the rate falls to 50 although this call asked for more.
    setInterval(first, 300);
    EXPECT_EQ(source->interval(), 50);
}

TEST_F(SensorApiTest, RemovingTheLastUpdateListenerStopsAtOnceAndTheLastObjectLeavingDeletesTheSource)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Accelerometer, "acc");
    const Atom heard = updateListener("u", {"accelerationX"});
    const Atom status = listener("s");
    // Counted before the first listener, so the comparison below shows that the sensor's timer has
    // left the player's list.
    const int32_t timers = player->intervals().count();
    add(sensor, "update", heard);
    add(sensor, "status", status);
    pass(100);
    // Written after the poll at 100 ms and never polled: the listener goes before the next one is
    // due.
    accelerometerSample(1000, 0.5, 0, 0);
    remove(sensor, "update", heard);
    EXPECT_EQ(native(sensor)->deliveryTimer(), nullptr);
    pass(100);
    pass(100);
    EXPECT_EQ(joined(), "") << "the pending sample is not dispatched";
    EXPECT_EQ(player->intervals().count(), timers);
    SensorEventSource* source = native(sensor)->source();
    EXPECT_NE(source, nullptr) << "the status listener keeps it listed";
    remove(sensor, "status", status);
    EXPECT_EQ(native(sensor)->source(), nullptr);
    // Asking the services makes a fresh source if there is none. Its stamp is NaN, not the 1000
    // written above, so the old source is really gone.
    EXPECT_TRUE(std::isnan(services.getAccelerometerSource()->sampleInfo()->timestamp()))
        << "the next need makes a new source";
    // The object has no source at this point. It keeps the 40 itself and brings it along when the
    // listener joins it to one.
    EXPECT_EQ(setInterval(sensor, 40), "undefined");
    add(sensor, "update", heard);
    EXPECT_EQ(native(sensor)->source()->interval(), 40);
}

TEST_F(SensorApiTest, AnObjectThatOnlyReadMutedNeverKeepsASourceAnotherObjectDeleted)
{
    const Atom reader = newSensor(classes::zephyl_sensors_Accelerometer, "reader");
    const Atom listening = newSensor(classes::zephyl_sensors_Accelerometer, "listening");
    EXPECT_EQ(text(get(reader, "muted")), "false");
    // Reading muted looks at the shared source but does not list the object there, so its own
    // pointer stays null and cannot dangle.
    EXPECT_EQ(native(reader)->source(), nullptr);
    const Atom heard = updateListener("l", {"accelerationX"});
    add(listening, "update", heard);
    // The listening object was the only one listed, so its leaving deletes the source that the
    // reader had looked at.
    remove(listening, "update", heard);
    EXPECT_EQ(native(listening)->source(), nullptr);
    // The first source is gone; the reader asks for the current one.
    services.setCapabilities(false, true, true);
    EXPECT_EQ(text(get(reader, "muted")), "true");
    services.setCapabilities(true, true, true);
    add(reader, "update", updateListener("r", {"accelerationX"}));
    ASSERT_NE(native(reader)->source(), nullptr);
    // The reader joins the source the services hold now, which is also the one the next sample is
    // written to.
    EXPECT_EQ(native(reader)->source(), services.getAccelerometerSource());
    accelerometerSample(500, 0.75, 0, 0);
    pass(100);
    EXPECT_EQ(joined(), "r:2@reader 0.75");
}

TEST_F(SensorApiTest, WithoutASourceListenersAreCountedAndTheLastUpdateListenerStillStopsTheTimer)
{
    // Cleared before any source exists, so none is made. In the muted test below the source is
    // already there and merely falls silent.
    services.setCapabilities(false, true, true);
    SensorEventSource* none = nullptr;
    const Atom sensor = newSensor(classes::zephyl_sensors_Accelerometer, "acc");
    EXPECT_EQ(text(get(sensor, "muted")), "true");
    const Atom heard = listener("u");
    const int32_t timers = player->intervals().count();
    add(sensor, "update", heard);
    EXPECT_EQ(native(sensor)->source(), none);
    EXPECT_EQ(native(sensor)->updateListenerCount(), 1u);
    // The timer starts even with no source to poll, so removing the last listener has to stop it
    // on this path too.
    EXPECT_EQ(player->intervals().count(), timers + 1);
    remove(sensor, "update", heard);
    EXPECT_EQ(native(sensor)->updateListenerCount(), 0u);
    EXPECT_EQ(native(sensor)->deliveryTimer(), nullptr);
    pass(100);
    EXPECT_EQ(player->intervals().count(), timers);
}

TEST_F(SensorApiTest, AMutedSourceHoldsItsSampleUntilUnmuted)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Accelerometer, "acc");
    add(sensor, "update", updateListener("u", {"accelerationY"}));
    services.setCapabilities(false, true, true);
    EXPECT_EQ(text(get(sensor, "muted")), "true");
    // A muted source still takes the sample; the polls skip it without marking it as heard. Once
    // unmuted it still counts as newer and goes out at the next poll.
    accelerometerSample(900, 0, 0.125, 0);
    pass(100);
    pass(100);
    EXPECT_EQ(joined(), "");
    services.setCapabilities(true, true, true);
    pass(100);
    EXPECT_EQ(joined(), "u:2@acc 0.125");
}

TEST_F(SensorApiTest, TwoObjectsOnOneSourceRebaseTheSharedSampleEachOnItsOwnFirstDelivery)
{
    const Atom early = newSensor(classes::zephyl_sensors_Accelerometer, "early");
    add(early, "update", updateListener("e", {"timestamp"}));
    accelerometerSample(5000, 0, 0, 1);
    pass(100);
    const int32_t earlyBase = player->getTimer();
    const Atom late = newSensor(classes::zephyl_sensors_Accelerometer, "late");
    // The first sample stays in place for a second. It is not newer for the early object, which
    // hears nothing more until 5300 is written.
    pass(1000);
    add(late, "update", updateListener("l", {"timestamp"}));
    // Replaces the 5000 before the late object's first poll. For the early object 5300 is 300
    // after its first sample, so it reports earlyBase + 300; for the late one it is the first and
    // becomes lateBase.
    accelerometerSample(5300, 0, 0, 1);
    pass(100);
    const int32_t lateBase = player->getTimer();
    EXPECT_EQ(joined(), "e:2@early " + std::to_string(earlyBase) + "; e:2@early " + std::to_string(earlyBase + 300)
                            + "; l:2@late " + std::to_string(lateBase));
    EXPECT_EQ(services.getAccelerometerSource()->sampleInfo()->timestamp(), 5300);
}

TEST_F(SensorApiTest, ARotationSampleGoesOutWithItsQuaternionUnlessTheAttitudeWasNotMeasured)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_DeviceRotation, "rot");
    add(sensor, "update", updateListener("r", {"roll", "pitch", "yaw", "quaternion"}));
    struct Case {
        double quaternion[4];
        const char* heard;
    };
    // The silent rows hold nothing but 0, 1 and -1 in their quaternions. One component of 0.25 is
    // enough for the last row to be delivered.
    const Case cases[] = {
        {{0.5, 0.5, 0.5, 0.5}, "r:2@rot 10 30 20 0.5,0.5,0.5,0.5"},
        {{1, 0, 0, 0}, ""},
        {{0, 0, -1, 0}, ""},
        {{0, 0, 0, 0}, ""},
        {{0, 0.25, 0, 0}, "r:2@rot 10 30 20 0,0.25,0,0"},
    };
    double stamp = 100;
    for (const Case& c : cases) {
        SensorEventInfo sample(SensorEventInfo::kRotCount);
        // The stamp grows by 10 with each row, so a silent row is not silent for being old. The
        // angles are stored as roll, yaw, pitch: 10, 20, 30 is heard as roll 10, pitch 30, yaw 20.
        const double values[] = {stamp += 10, 10, 20, 30, c.quaternion[0], c.quaternion[1], c.quaternion[2],
                                 c.quaternion[3]};
        for (int32_t i = 0; i < SensorEventInfo::kRotCount; ++i)
            sample.setValue(i, values[i]);
        services.getDeviceRotationSource()->setSample(sample);
        pass(100);
        EXPECT_EQ(joined(), c.heard) << c.quaternion[0] << "," << c.quaternion[3];
    }
}

TEST_F(SensorApiTest, GeolocationNeedsThePermissionForItsIntervalAndReportsTheStatus)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Geolocation, "geo");
    const Atom geolocationClass = classAtom(classes::zephyl_sensors_Geolocation);
    EXPECT_EQ(text(get(geolocationClass, "permissionStatus")), "granted") << "older content always holds it";
    // With the limit raised the class reports the real authorization. Just before, the same
    // authorization of 0 was read as granted.
    player->versions().swfVersionLimit = 66;
    const std::string refused = "PermissionError: 'Error #3800: This call requires Geolocation permission.'";
    const std::pair<int32_t, const char*> cases[] = {{0, "unknown"}, {2, "denied"}, {1, "denied"},
                                                     {4, "granted"}, {3, "granted"}};
    for (const auto& [authorization, status] : cases) {
        services.authorization = authorization;
        EXPECT_EQ(text(get(geolocationClass, "permissionStatus")), status) << authorization;
        // An unknown status is refused just like a denied one; nothing short of granted lets the
        // interval through.
        EXPECT_EQ(setInterval(sensor, 1000), std::string(status) == "granted" ? "undefined" : refused)
            << authorization;
    }
    services.authorization = 0;
    // Both faults are present here, and -1 alone would give the ArgumentError for an invalid
    // interval. The permission error wins.
    EXPECT_EQ(setInterval(sensor, -1), refused) << "the permission is checked first";
}

TEST_F(SensorApiTest, PermissionListenersCountForNothingAndALaterUpdateStillDelivers)
{
    const Atom sensor = newSensor(classes::zephyl_sensors_Geolocation, "geo");
    const Atom asked = listener("p");
    add(sensor, "permissionStatus", asked);
    EXPECT_EQ(native(sensor)->statusListenerCount() + native(sensor)->updateListenerCount(), 0u);
    // Although neither count includes it, the permission listener does join the object to the
    // source, and its removal lets the source go again.
    EXPECT_NE(native(sensor)->source(), nullptr);
    remove(sensor, "permissionStatus", asked);
    EXPECT_EQ(native(sensor)->source(), nullptr);
    add(sensor, "update", updateListener("g", {"latitude", "heading", "timestamp"}));
    // Values that are not set stay NaN, which is how heading reaches the listener below.
    SensorEventInfo sample(SensorEventInfo::kGeoCount);
    sample.setTimestamp(1000);
    sample.setValue(SensorEventInfo::kGeoLatitude, 48.5);
    services.getGeolocationSource()->setSample(sample);
    pass(100);
    // As the first sample this object delivers, its stamp of 1000 is reported as the player's
    // current time, which has not moved since the pass.
    EXPECT_EQ(joined(), "g:2@geo 48.5 NaN " + now());
}

} // namespace
} // namespace coreplayer::api
