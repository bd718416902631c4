// The shell's sensor sources over the motion and location stand-ins: samples
// carried from the provider's thread to the main thread and into the record
// inside a real player's entry guard, the accelerometer's axes turned with
// the stage, its muting rules, and the location's authorization protocol.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <list>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "host/bundle/Bundle.h"
#include "host/defaults/UserDefaults.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/sensors/CTAccelerometerEventSource.h"
#include "platform/ios/sensors/CTDeviceRotationEventSource.h"
#include "platform/ios/sensors/CTDeviceServices.h"
#include "platform/ios/sensors/CTGeolocationEventSource.h"
#include "platform/ios/stage/CTUtilities.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/core/sensors/SensorSourceFixture.h"

namespace vyr {
namespace {

using coreplayer::FakeSensorObject;
using coreplayer::SensorEventInfo;
using coreplayer::SensorEventSource;
using Registration = SensorEventSource::Registration;

// Takes the time in seconds; the sources write it to the record in milliseconds, so 2.5 is read
// back as 2500.
host::MotionSample acceleration(double seconds, double x, double y, double z)
{
    host::MotionSample sample;
    sample.kind = host::MotionSample::kAcceleration;
    sample.seconds = seconds;
    sample.values[0] = x;
    sample.values[1] = y;
    sample.values[2] = z;
    return sample;
}

// Puts the shell's device services over a motion and a location provider that the test drives by
// hand. Motion samples are posted to the virtual main loop and reach a source's record when the
// test drains it.
class CTSensorSourcesTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::RunLoop::installMain(&loop);
        host::UserDefaults::install(&defaults);
        services.emplace(*globals, motion, location);
        // The reader looks at the field each time it is called, so a test turns the stage by
        // assigning stageOrientation.
        services->setStageOrientationReader([this] { return stageOrientation; });
        coreplayer::DeviceServices::setCurrent(&*services);
    }

    void TearDown() override
    {
        // The player goes first, while the services and loop its sources use still exist. Draining
        // then runs what was already posted, before the services are destroyed. A test may have
        // deleted the player and set it to null, which delete accepts.
        delete player;
        player = nullptr;
        drainMainThread();
        coreplayer::DeviceServices::setCurrent(nullptr);
        services.reset();
        host::Bundle::install(nullptr);
        host::UserDefaults::install(nullptr);
        host::RunLoop::installMain(nullptr);
        PlayerFixture::TearDown();
    }

    void drainMainThread() { loop.runOnce(0); }

    // An object of the player, kept until after the player went.
    FakeSensorObject& newObject(double interval)
    {
        // A list keeps its elements in place as it grows, so references handed out earlier, and
        // pointers held by the sources, stay valid.
        return objects.emplace_back(interval, player);
    }

    // A listed object of the player, which starts the source.
    SensorEventSource* listen(FakeSensorObject& object, SensorEventSource* source)
    {
        source->addSensorObject(&object, Registration::kCounted);
        return source;
    }

    // Value 0 is the timestamp, so a count of 4 covers the time and three axes.
    std::string record(SensorEventSource* source, int32_t count)
    {
        std::string values;
        for (int32_t i = 0; i < count; ++i) {
            // Adding 0.0 turns a negative zero into a positive one, so an axis whose sign was
            // flipped does not print as "-0.000000".
            const double value = source->sampleInfo()->value(i) + 0.0;
            // NaN is spelled out by hand because to_string may write it differently, with a sign
            // for instance.
            values += (i ? " " : "") + (std::isnan(value) ? std::string("NaN") : std::to_string(value));
        }
        return values;
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    host::UserDefaults defaults{""};
    host::MotionProvider motion;
    host::LocationProvider location;
    std::optional<CTDeviceServices> services;
    std::list<FakeSensorObject> objects;
    int32_t stageOrientation = 1;
};

TEST(CTAccelerometerRemapTest, ThePlatformAxesTurnWithTheStage)
{
    struct Case {
        int32_t orientation;
        double stage[3];
    };
    // The platform sample is (0, -1, -0.5) in each row, and z always changes sign. Orientation 1
    // flips y to 1 and 2 keeps it at -1. Orientations 3 and 4 move the platform's y to the stage's
    // x, kept as -1 in 3 and flipped to 1 in 4. Orientation 0 gives the same as 1.
    const Case cases[] = {
        {1, {0, 1, 0.5}}, {2, {0, -1, 0.5}}, {3, {-1, 0, 0.5}}, {4, {1, 0, 0.5}}, {0, {0, 1, 0.5}},
    };
    for (const Case& c : cases) {
        double stage[3];
        CTAccelerometerEventSource::remapAxes(c.orientation, {0, -1, -0.5}, stage);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(stage[i], c.stage[i]) << c.orientation << " axis " << i;
    }
}

TEST_F(CTSensorSourcesTest, ASampleFromTheProviderThreadReachesTheRecordOnTheMainThreadTurnedWithTheStage)
{
    FakeSensorObject& object = newObject(100);
    SensorEventSource* source = listen(object, services->getAccelerometerSource());
    EXPECT_TRUE(motion.started(host::MotionSample::kAcceleration));
    // The object asks for 100 milliseconds and the provider is told in seconds.
    EXPECT_DOUBLE_EQ(motion.interval(host::MotionSample::kAcceleration), 0.1);
    // Joining at once means the delivery is complete, so a sample missing from the record is
    // waiting in the main loop and not still on its way.
    std::thread([this] { motion.deliver(acceleration(2.5, 0, -1, 0)); }).join();
    EXPECT_TRUE(std::isnan(source->sampleInfo()->timestamp())) << "nothing is written off the main thread";
    drainMainThread();
    EXPECT_EQ(record(source, 4), "2500.000000 0.000000 1.000000 0.000000");
    // A new answer from the reader is not enough: the source takes up the orientation at the
    // rotation notice. So the sample at 2.6 is still turned as in 1, and the one at 2.7, after the
    // notice, as in 3, where (0, -1, 0) becomes (-1, 0, 0).
    stageOrientation = 3;
    motion.deliver(acceleration(2.6, 0, -1, 0));
    drainMainThread();
    EXPECT_EQ(record(source, 4), "2600.000000 0.000000 1.000000 0.000000") << "no rotation notice yet";
    host::NotificationCenter::current().post(CTUtilities::kViewDidRotateNotification, nullptr);
    motion.deliver(acceleration(2.7, 0, -1, 0));
    drainMainThread();
    EXPECT_EQ(record(source, 4), "2700.000000 -1.000000 0.000000 0.000000");
}

TEST_F(CTSensorSourcesTest, TheAccelerometerIsMutedByTheUserDefaultThenTheSettingThenTheCapability)
{
    struct Case {
        const char* defaults;
        uint8_t setting;
        bool capable;
        bool muted;
    };
    // The first rule with an opinion wins. The user default mutes even with setting 0. Setting 1
    // mutes a capable device, and 0 leaves an incapable one unmuted. At 255 the setting has no say
    // and the capability decides.
    const Case cases[] = {
        {"ZQIsAccelerometerMuted=YES", 0, true, true},
        {"", 1, true, true},
        {"", 0, false, false},
        {"", 255, true, false},
        {"", 255, false, true},
    };
    // One source is asked in all rows, so its answer has to follow the current default, setting
    // and capability and cannot be kept from the first call.
    SensorEventSource* source = services->getAccelerometerSource();
    for (const Case& c : cases) {
        const host::UserDefaults caseDefaults(c.defaults);
        host::UserDefaults::install(&caseDefaults);
        globals->settings.muteAccelerometer = c.setting;
        services->setCapabilities(c.capable, true, true);
        EXPECT_EQ(source->isMuted(), c.muted) << c.defaults << " " << int(c.setting) << " " << c.capable;
    }
    // The defaults installed last ended with their loop round, so the fixture's own go back in
    // before anything else reads them.
    host::UserDefaults::install(&defaults);
}

TEST_F(CTSensorSourcesTest, ASamplePostedBeforeTheSourceWentFindsNoOwner)
{
    FakeSensorObject& object = newObject(100);
    SensorEventSource* source = listen(object, services->getAccelerometerSource());
    motion.deliver(acceleration(1, 0, 0, 1));
    // Removing the only listener stops the provider while the sample is still queued, so the next
    // drain runs it after its source has gone. The source pointer must not be used from here on.
    source->removeSensorObject(&object);
    EXPECT_FALSE(motion.started(host::MotionSample::kAcceleration));
    drainMainThread();
    motion.deliver(acceleration(2, 0, 0, 1));
    drainMainThread();
    SUCCEED() << "the deleted source was never reached";
}

TEST_F(CTSensorSourcesTest, APlayerStoppedWhileTheProviderPushesAtAKilohertzLeavesNothingBehind)
{
    FakeSensorObject& object = newObject(1);
    SensorEventSource* source = listen(object, services->getAccelerometerSource());
    // Written by the main thread and read by the provider thread, hence atomic.
    std::atomic<bool> pushing{true};
    std::thread provider([&] {
        for (int32_t i = 0; pushing.load(); ++i) {
            motion.deliver(acceleration(i / 1000.0, 0, 0, 1));
            usleep(1000);
        }
    });
    // At least 20 turns with the provider running, and on a busy machine as
    // many more (up to 10 s) as its first sample needs to arrive.
    for (int32_t turn = 0; turn < 20 || (std::isnan(source->sampleInfo()->timestamp()) && turn < 10000); ++turn) {
        usleep(1000);
        drainMainThread();
    }
    // An ASSERT here would leave the test with the thread still joinable, and destroying such a
    // thread terminates the process.
    EXPECT_FALSE(std::isnan(source->sampleInfo()->timestamp()));
    delete player;
    player = nullptr;
    // The object belongs to the fixture's list and so can still be asked after the player is gone;
    // the source is not touched again.
    EXPECT_TRUE(object.forgotten);
    EXPECT_FALSE(motion.started(host::MotionSample::kAcceleration));
    // The provider thread is still pushing here, so these turns cover samples delivered after the
    // player and its source went.
    for (int32_t turn = 0; turn < 5; ++turn) {
        usleep(1000);
        drainMainThread();
    }
    pushing = false;
    // The thread uses locals of this test by reference, so it has to end before they do. The drain
    // after it takes whatever was posted since the last turn.
    provider.join();
    drainMainThread();
}

TEST_F(CTSensorSourcesTest, ARotationSampleIsWrittenAsAnglesAndTheTurnedQuaternion)
{
    FakeSensorObject& object = newObject(100);
    SensorEventSource* source = listen(object, services->getDeviceRotationSource());
    host::MotionSample sample;
    sample.kind = host::MotionSample::kAttitude;
    sample.seconds = 3;
    // Values 3 to 6 of the sample are the quaternion w, x, y, z. With w and z at the cosine and
    // sine of 45 degrees it is a quarter turn about z, which the record shows as 90 in the second
    // of its three angles.
    const double half = std::sqrt(0.5);
    sample.values[3] = half;
    sample.values[6] = half;
    motion.deliver(sample);
    drainMainThread();
    EXPECT_EQ(record(source, 8), "3000.000000 0.000000 90.000000 0.000000 0.707107 0.000000 0.000000 0.707107");
    double values[7];
    // The output holds three angles and then w, x, y, z. Orientation 3 exchanges x and y with one
    // sign change: the new x is minus the old y, -0.2, and the new y is the old x, 0.1.
    CTDeviceRotationEventSource::attitudeValues(3, {0.5, 0.1, 0.2, 0.3}, values);
    EXPECT_EQ(values[4], -0.2);
    EXPECT_EQ(values[5], 0.1);
}

TEST(CTDeviceRotationAnglesTest, TheIdentityQuaternionIsLevelInEveryOrientation)
{
    // The range goes past the orientations 1 to 4 on both sides, so the other numbers have to give
    // a level result too.
    for (int32_t orientation = 0; orientation <= 6; ++orientation) {
        double values[7];
        CTDeviceRotationEventSource::attitudeValues(orientation, {1, 0, 0, 0}, values);
        const double expected[7] = {0, 0, 0, 1, 0, 0, 0};
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(values[i] + 0.0, expected[i]) << "orientation " << orientation << " value " << i;
    }
}

TEST_F(CTSensorSourcesTest, TheRotationSourceStartsOnACountedEntryAndItsLastListenerStopsItKeepingTheRecord)
{
    FakeSensorObject& asking = newObject(50);
    FakeSensorObject& slow = newObject(200);
    FakeSensorObject& fast = newObject(20);
    SensorEventSource* source = services->getDeviceRotationSource();
    // An entry that just asks for the permission status is listed, but neither starts the provider
    // nor moves the interval from idle.
    source->addSensorObject(&asking, Registration::kPermissionStatus);
    EXPECT_FALSE(motion.started(host::MotionSample::kAttitude));
    EXPECT_EQ(source->interval(), SensorEventSource::kIdleInterval);
    source->addSensorObject(&slow, Registration::kCounted);
    EXPECT_TRUE(motion.started(host::MotionSample::kAttitude));
    source->addSensorObject(&fast, Registration::kCounted);
    // The shortest interval wins: of 50, 200 and 20 it is 20.
    source->recomputeInterval();
    EXPECT_EQ(source->interval(), 20);

    host::MotionSample sample;
    sample.kind = host::MotionSample::kAttitude;
    sample.seconds = 2;
    sample.values[3] = 1;
    motion.deliver(sample);
    drainMainThread();
    const std::string last = record(source, 8);
    EXPECT_EQ(last, "2000.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000");

    source->removeSensorObject(&fast);
    source->removeSensorObject(&asking);
    // The last counted listener goes here, which stops the provider and sets the interval back to
    // idle. This source lives on without listeners and keeps its last record.
    source->removeSensorObject(&slow);
    EXPECT_FALSE(motion.started(host::MotionSample::kAttitude));
    EXPECT_EQ(source->interval(), SensorEventSource::kIdleInterval);
    EXPECT_EQ(record(source, 8), last);
}

// Adds a bundle on disk whose Info.plist carries the when-in-use location text, which fits the
// kWhenInUse request the permission test expects.
class CTGeolocationSourceTest : public CTSensorSourcesTest {
protected:
    void SetUp() override
    {
        CTSensorSourcesTest::SetUp();
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path()
                 / ("CTGeolocationSourceTest-" + std::to_string(getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the bundle is made from its folder.
        std::ofstream(folder / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>NSLocationWhenInUseUsageDescription</key><string>Aim</string></dict></plist>)";
        bundle.emplace(folder.string());
        host::Bundle::install(&*bundle);
    }

    void TearDown() override
    {
        // The base goes first because it ends the sources and uninstalls the bundle; after that
        // the bundle and its folder can go.
        CTSensorSourcesTest::TearDown();
        bundle.reset();
        std::filesystem::remove_all(folder);
    }

    // Lists all statuses and then all permission answers, so the text does not show which of the
    // two kinds came first. Nothing is cleared, so later calls repeat what was heard before.
    std::string heard(const FakeSensorObject& object)
    {
        std::string all;
        for (const std::string& line : object.statuses)
            all += line + " ";
        for (const std::string& line : object.permissions)
            all += "permission " + line + " ";
        return all;
    }

    std::filesystem::path folder;
    std::optional<host::Bundle> bundle;
};

TEST_F(CTGeolocationSourceTest, TheUsersDecisionUnmutesOrMutesEveryObjectAndAnswersOnlyThoseThatAsked)
{
    struct Case {
        int32_t decision;
        const char* asker;
        const char* bystander;
        bool updating;
    };
    const Case cases[] = {
        {4, "unmuted permission granted ", "unmuted ", true},
        {3, "unmuted permission granted ", "unmuted ", true},
        {2, "muted permission denied ", "muted ", false},
    };
    for (const Case& c : cases) {
        // Each decision needs a provider of its own, since the authorization from the round before
        // would otherwise still stand.
        host::LocationProvider fresh;
        CTDeviceServices caseServices(*globals, motion, fresh);
        coreplayer::DeviceServices::setCurrent(&caseServices);
        FakeSensorObject& asker = newObject(100);
        FakeSensorObject& bystander = newObject(100);
        SensorEventSource* source = caseServices.getGeolocationSource();
        source->addSensorObject(&asker, Registration::kPermissionStatus);
        source->addSensorObject(&bystander, Registration::kCounted);
        EXPECT_TRUE(source->isMuted());
        // Marks this object as one that asked. The bystander stays unmarked and hears the muting
        // change but no permission answer.
        asker.requested = true;
        source->requestPermission();
        EXPECT_EQ(fresh.request(), host::LocationProvider::Request::kWhenInUse);
        // Updates are stopped by hand, so if the provider is updating afterwards, the decision
        // must have started it.
        fresh.stopUpdatingLocation();
        EXPECT_TRUE(fresh.decide(c.decision));
        EXPECT_EQ(heard(asker), c.asker) << c.decision;
        EXPECT_EQ(heard(bystander), c.bystander) << c.decision;
        EXPECT_EQ(fresh.updatingLocation(), c.updating) << c.decision;
        // The objects live on in the fixture's list, while the source goes with this round's
        // services, so they are taken off it first.
        source->removeSensorObject(&asker);
        source->removeSensorObject(&bystander);
        // The round's services end here, so the fixture's become current again.
        coreplayer::DeviceServices::setCurrent(&*services);
    }
}

TEST_F(CTGeolocationSourceTest, FixesHeadingsAndErrorsReachTheRecord)
{
    // Authorized before the source starts, so it begins updating as soon as the object is listed.
    location.changeAuthorization(host::LocationProvider::kAuthorizedWhenInUse);
    FakeSensorObject& object = newObject(100);
    SensorEventSource* source = listen(object, services->getGeolocationSource());
    EXPECT_TRUE(location.updatingLocation());
    // A heading before any fix sets just the time and the last value; the position stays NaN. No
    // drain is needed, since location results are written within the call.
    location.deliverHeading(10, 90);
    EXPECT_EQ(record(source, 8), "10000.000000 NaN NaN NaN NaN NaN NaN 90.000000");
    // A fix writes the time and the six values after it and leaves the heading of 90 alone, as the
    // next heading leaves the position.
    location.deliverFix({20, 48.5, 2.25, 35, 5, 8, 1.5});
    EXPECT_EQ(record(source, 8), "20000.000000 48.500000 2.250000 35.000000 5.000000 8.000000 1.500000 90.000000");
    location.deliverHeading(21, 180);
    EXPECT_EQ(record(source, 8), "21000.000000 48.500000 2.250000 35.000000 5.000000 8.000000 1.500000 180.000000");
    // Error 2 blanks the timestamp without telling the object. Error 1 also mutes the source and
    // reports that, and the next fix unmutes it again.
    location.fail(2);
    EXPECT_EQ(record(source, 1), "NaN");
    EXPECT_EQ(heard(object), "");
    location.fail(1);
    EXPECT_EQ(heard(object), "muted ");
    EXPECT_TRUE(source->isMuted());
    location.deliverFix({30, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(heard(object), "muted unmuted ");
    EXPECT_FALSE(source->isMuted());
}

} // namespace
} // namespace vyr
