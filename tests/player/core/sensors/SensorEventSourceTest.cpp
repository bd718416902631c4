// The rules every sensor source shares: who is listed, when the platform
// starts and stops, at which rate, and when the accelerometer's source goes.

#include <gtest/gtest.h>

#include <cmath>

#include "player/core/sensors/PermissionManager.h"
#include "player/core/sensors/UnsafeSensorObjectList.h"
#include "tests/player/core/sensors/SensorSourceFixture.h"

namespace coreplayer {
namespace {

using Registration = SensorEventSource::Registration;

// The journal is declared before the services, which hold a reference to it. It is therefore built
// first and destroyed last, and a source that goes with the services still has a journal to count
// in.
class SensorEventSourceTest : public ::testing::Test {
protected:
    SensorJournal journal;
    RecordingDeviceServices services{journal};
};

TEST_F(SensorEventSourceTest, TheFirstCountedObjectSetsTheRateAndStartsAndLaterOnesChangeNothingUntilOneLeaves)
{
    FakeSensorObject slow(100);
    FakeSensorObject fast(25);
    SensorEventSource* source = services.getAccelerometerSource();
    EXPECT_EQ(source->interval(), SensorEventSource::kIdleInterval);
    source->addSensorObject(&slow, Registration::kCounted);
    EXPECT_EQ(journal.take(), "rate 100 start");
    // Listing the faster object changes nothing by itself: the rate stays at 100 until it is
    // computed again. Adding the slow object a second time leaves the count at two.
    source->addSensorObject(&fast, Registration::kCounted);
    source->addSensorObject(&slow, Registration::kCounted);
    EXPECT_EQ(journal.take(), "");
    EXPECT_EQ(source->objects().count(), 2u);
    EXPECT_EQ(source->interval(), 100);
    // The smallest requested interval wins, here 25 out of 100 and 25. Removing an object computes
    // it again without being told, so the rate returns to 100.
    source->recomputeInterval();
    EXPECT_EQ(journal.take(), "rate 25");
    source->removeSensorObject(&fast);
    EXPECT_EQ(journal.take(), "rate 100");
    // Removing an object that is no longer listed is silent: no rate is sent and the source is not
    // deleted.
    source->removeSensorObject(&fast);
    EXPECT_EQ(journal.take(), "");
    EXPECT_EQ(journal.deleted, 0);
}

TEST_F(SensorEventSourceTest, ThePermissionListenerListsWithoutStartingAndTheFirstCountedOneThenStarts)
{
    // The same object counted after its permission entry, or another object.
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another);
        FakeSensorObject asking(100);
        FakeSensorObject counted(50);
        // Fetched anew in each round, because the last removal of the previous round deleted the
        // source.
        SensorEventSource* source = services.getAccelerometerSource();
        source->addSensorObject(&asking, Registration::kPermissionStatus);
        EXPECT_EQ(journal.take(), "");
        EXPECT_EQ(source->objects().count(), 1u);
        source->addSensorObject(another ? &counted : &asking, Registration::kCounted);
        EXPECT_EQ(journal.take(), another ? "rate 50 start" : "rate 100 start");
        EXPECT_EQ(source->objects().count(), another ? 2u : 1u);
        // In the round without another object this one was never listed, and the call does
        // nothing. Otherwise the rate goes from 50 to the remaining object's 100, and the next
        // removal brings the idle rate and the stop.
        source->removeSensorObject(&counted);
        source->removeSensorObject(&asking);
        EXPECT_EQ(journal.take(), another ? "rate 100 rate 86400000 stop" : "rate 86400000 stop");
    }
}

TEST_F(SensorEventSourceTest, TheLastObjectLeavingStopsAndDeletesTheAccelerometerSourceAndTheNextNeedMakesANewOne)
{
    FakeSensorObject object(100);
    SensorEventSource* source = services.getAccelerometerSource();
    source->addSensorObject(&object, Registration::kCounted);
    journal.take();
    // The source deletes itself from the services here, so the pointer must not be used
    // afterwards. The next lookup makes the second source before any object is listed.
    source->removeSensorObject(&object);
    EXPECT_EQ(journal.take(), "rate 86400000 stop");
    EXPECT_EQ(journal.deleted, 1);
    object.interval = 40;
    SensorEventSource* again = services.getAccelerometerSource();
    EXPECT_EQ(journal.made, 2);
    again->addSensorObject(&object, Registration::kCounted);
    EXPECT_EQ(journal.take(), "rate 40 start");
}

TEST_F(SensorEventSourceTest, ADeviceWithoutTheCapabilityHasNoSourceOfThePlatformIndependentKind)
{
    DeviceServices plain;
    EXPECT_EQ(plain.getGeolocationSource(), nullptr);
    EXPECT_EQ(plain.getDeviceRotationSource(), nullptr);
    EXPECT_FALSE(plain.isGeolocationSupported());
    plain.setCapabilities(true, true, true);
    struct Case {
        const char* kind;
        SensorEventSource* source;
        int32_t values;
    };
    // The sources are made on this first request, after the capabilities were set. Until a sample
    // arrives the timestamp is not a number, and asking again returns the same source.
    const Case cases[] = {
        {"accelerometer", plain.getAccelerometerSource(), SensorEventInfo::kAccelCount},
        {"geolocation", plain.getGeolocationSource(), SensorEventInfo::kGeoCount},
        {"rotation", plain.getDeviceRotationSource(), SensorEventInfo::kRotCount},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.source, nullptr) << c.kind;
        EXPECT_FALSE(c.source->isMuted()) << c.kind;
        EXPECT_EQ(c.source->sampleInfo()->valueCount(), c.values) << c.kind;
        EXPECT_TRUE(std::isnan(c.source->sampleInfo()->timestamp())) << c.kind;
    }
    EXPECT_EQ(plain.getGeolocationSource(), cases[1].source);
    // Losing the capability mutes a source that already exists; it is not taken away from those
    // who hold it.
    plain.setCapabilities(false, false, false);
    EXPECT_TRUE(cases[0].source->isMuted());
}

TEST_F(SensorEventSourceTest, AGoingPlayerTakesItsObjectsOffTheSourcesAndLeavesTheOthers)
{
    // These pointers lead to no player, so the test works only as long as players are told apart
    // by address and never read.
    auto* going = reinterpret_cast<CorePlayer*>(uintptr_t(0x1000));
    auto* staying = reinterpret_cast<CorePlayer*>(uintptr_t(0x2000));
    FakeSensorObject a(50, going);
    FakeSensorObject b(100, staying);
    FakeSensorObject c(20, going);
    SensorEventSource* source = services.getAccelerometerSource();
    for (FakeSensorObject* object : {&a, &b, &c})
        source->addSensorObject(object, Registration::kCounted);
    journal.take();
    // The two objects to remove stand on either side of the one that stays, so the walk over the
    // list has to cope with removals on the way. The interval is then the remaining object's 100.
    services.forgetPlayer(going);
    EXPECT_TRUE(a.forgotten);
    EXPECT_TRUE(c.forgotten);
    EXPECT_FALSE(b.forgotten);
    EXPECT_EQ(source->objects().count(), 1u);
    EXPECT_EQ(source->interval(), 100);
    services.forgetPlayer(staying);
    EXPECT_EQ(journal.deleted, 1);
}

TEST(UnsafeSensorObjectListTest, AFullListGrowsByTheRuleAndRemovalKeepsTheOrder)
{
    // An empty list gets 128 places, fewer than 16 are doubled (15 gives 30), and from 16 on half
    // is added (16 gives 24, 128 gives 192).
    const uint32_t growth[][2] = {{0, 128}, {1, 2}, {8, 16}, {15, 30}, {16, 24}, {128, 192}};
    for (const auto& row : growth)
        EXPECT_EQ(UnsafeSensorObjectList::grownCapacity(row[0]), row[1]) << row[0];
    UnsafeSensorObjectList list;
    EXPECT_EQ(list.capacity(), UnsafeSensorObjectList::kInitialCapacity);
    // Two objects more than 128 force the list to grow. The vector is filled at once, so the
    // addresses handed to the list stay valid.
    std::vector<FakeSensorObject> objects(130, FakeSensorObject(1));
    for (FakeSensorObject& object : objects)
        EXPECT_TRUE(list.add(&object));
    EXPECT_FALSE(list.add(&objects[5]));
    EXPECT_GE(list.capacity(), 192u);
    // Removal closes the gap by moving the later entries up: object 2 takes place 1, and 130
    // entries become 129.
    EXPECT_TRUE(list.remove(&objects[1]));
    EXPECT_EQ(list.at(0), &objects[0]);
    EXPECT_EQ(list.at(1), &objects[2]);
    EXPECT_EQ(list.count(), 129u);
}

TEST(PermissionManagerTest, TheLocationAuthorizationMapsToTheScriptStatus)
{
    using Status = PermissionManager::Status;
    // Several system values fall together: 1 and 2 are denied, 3 and 4 granted. A value beyond
    // these, such as 7, counts as denied and not as unknown.
    const std::pair<int32_t, Status> cases[] = {{0, Status::kUnknown}, {1, Status::kDenied}, {2, Status::kDenied},
                                                {3, Status::kGranted}, {4, Status::kGranted}, {7, Status::kDenied}};
    for (const auto& [authorization, status] : cases)
        EXPECT_EQ(PermissionManager::fromLocationAuthorization(authorization), status) << authorization;
}

} // namespace
} // namespace coreplayer
