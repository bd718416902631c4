// The regions the display list reports while the "displayobjects"
// category runs: offsets of the cached surfaces around an object, empty
// rectangles, the change marks of objects and masks, and the ids of
// bitmap data.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/DisplayTelemetry.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/display/SObject.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/core/telemetry/KeptTransport.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer {
namespace {

// Coordinates are divided by this when a region is reported: 400 becomes 20 pixels.
constexpr int32_t kTwipsPerPixel = 20;

class DisplayTelemetryTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        session.start();
        TelemetrySettings settings;
        settings.displayObjectCapture = true;
        telemetry.emplace(*player, session, settings);
        telemetry->startDetailedMetrics(nullptr);
        // Drops whatever the start itself has sent, so a test's first call returns only its own
        // regions.
        regions();
    }
    void TearDown() override
    {
        // The telemetry refers to the player, so it goes before the base fixture takes the player
        // down.
        telemetry.reset();
        PlayerFixture::TearDown();
    }

    DisplayTelemetry& display() { return telemetry->display(); }

    // The regions sent since the last call: "name value".
    std::vector<std::string> regions()
    {
        // Records may still wait in the session; the flush brings them to the transport before its
        // bytes are read. Only those past the last seen position are then parsed.
        session.flush();
        std::vector<uint8_t> fresh(transport.sent.begin() + long(seen), transport.sent.end());
        seen = transport.sent.size();
        std::vector<std::string> found;
        for (const std::string& record : text.read(fresh)) {
            const size_t value = record.find("value=.region{");
            if (value == std::string::npos)
                continue;
            const size_t name = record.find("name=\"") + 6;
            // The name runs from behind its opening quote to the next quote. The value starts 6
            // characters on, behind "value=", and the 7 in its length also leaves off the record's
            // last character.
            found.push_back(record.substr(name, record.find('"', name) - name) + " " +
                            record.substr(value + 6, record.size() - value - 7));
        }
        return found;
    }

    telemetry_test::KeptTransport transport;
    // Declared after the transport it writes to and before the telemetry that uses it, so
    // destruction runs in the safe order of users first.
    Telemetry session{transport};
    std::optional<PlayerTelemetry> telemetry;
    telemetry_test::StreamText text;
    size_t seen = 0;
};

TEST_F(DisplayTelemetryTest, ARegionInsideNestedSurfacesIsOffsetByBothBeforeTheScale)
{
    SObject* node = hold(SObject::create(player));
    node->setName(player->internAtom("clip"));
    ASSERT_TRUE(display().tracksRegions());
    display().pushRegion(SPOINT{20, 20});
    display().pushRegion(SPOINT{200, 100});
    // Both offsets add up before the division: x is 0 + 20 + 200 = 220 and 400 + 220 = 620, giving
    // 11 and 31; y is 120 and 320, giving 6 and 16. After one pop only the outer 20 remains,
    // giving 1 to 21 and 1 to 11.
    display().reportObjectRegion(".rend.update.object", *node, SRECT{0, 400, 0, 200}, kTwipsPerPixel, 1, false);
    display().popRegion();
    display().reportObjectRegion(".rend.update.object", *node, SRECT{0, 400, 0, 200}, kTwipsPerPixel, 2, false);
    display().popRegion();
    display().popRegion();
    display().reportObjectRegion(".rend.update.surface", *node, SRECT{0, 400, 0, 200}, kTwipsPerPixel, 3, true);
    EXPECT_EQ(regions(), (std::vector<std::string>{
                             ".rend.update.object .region{xmin=11,xmax=31,ymin=6,ymax=16,name=\"clip\",symbolname=\"\","
                             "modified=false}",
                             ".rend.update.object .region{xmin=1,xmax=21,ymin=1,ymax=11,name=\"clip\",symbolname=\"\","
                             "modified=false}",
                             ".rend.update.surface .region{xmin=0,xmax=20,ymin=0,ymax=10,name=\"clip\",symbolname=\"\","
                             "modified=false}",
                         }));
    EXPECT_EQ(display().pushedRegions(), 0u) << "a pop on an empty stack does nothing";
}

TEST_F(DisplayTelemetryTest, AnEmptyRectangleIsAllZerosAfterARegionOfItsSpanAndNothingAtASpansStart)
{
    SObject* node = hold(SObject::create(player));
    const SRECT empty;
    display().reportObjectRegion(".rend.update.object", *node, SRECT{20, 40, 20, 40}, kTwipsPerPixel, 5, false);
    display().reportObjectRegion(".rend.update.object.text", *node, empty, kTwipsPerPixel, 5, false);
    // The number before the last argument is the span. In span 5 a region came first, so the empty
    // rectangle is sent as zeros; span 6 has none yet, so nothing is sent. Three reports therefore
    // give two records.
    display().reportObjectRegion(".rend.update.object.text", *node, empty, kTwipsPerPixel, 6, false);
    const std::vector<std::string> sent = regions();
    ASSERT_EQ(sent.size(), 2u);
    // An object without a name is reported with null, not with an empty string as its symbol name
    // is.
    EXPECT_EQ(sent[1], ".rend.update.object.text .region{xmin=0,xmax=0,ymin=0,ymax=0,name=null,symbolname=\"\","
                       "modified=false}");
}

TEST_F(DisplayTelemetryTest, AMaskChangedThisFrameMarksTheRegionAndItsMarkIsClearedAtTheEndOfThePass)
{
    SObject* node = hold(SObject::create(player));
    SObject* mask = hold(SObject::create(player));
    ASSERT_TRUE(node->setMask(mask));
    // Only the mask carries the mark, yet the region of the object it masks has to say modified.
    mask->setFlags(SObject::kChangedThisFrame);
    display().reportObjectRegion(".rend.update.object", *node, SRECT{0, 20, 0, 20}, kTwipsPerPixel, 1, false);
    const std::vector<std::string> sent = regions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("modified=true"), std::string::npos) << sent[0];
    // Clearing takes no object, so the report must have remembered the mask it found marked. If
    // the mark stayed, the region in the next span would count as modified again.
    display().clearModifiedMarks();
    EXPECT_FALSE(mask->flags() & SObject::kChangedThisFrame);
    display().reportObjectRegion(".rend.update.object", *node, SRECT{0, 20, 0, 20}, kTwipsPerPixel, 2, false);
    EXPECT_NE(regions().at(0).find("modified=false"), std::string::npos);
}

TEST_F(DisplayTelemetryTest, NothingIsSentWithoutTheCategoryAndTheFirstBitmapDataIsOne)
{
    // The ids start at 1 and go up by one with each call.
    EXPECT_EQ(display().nextBitmapDataId(), 1u);
    EXPECT_EQ(display().nextBitmapDataId(), 2u);
    TelemetrySettings plain;
    PlayerTelemetry other(*player, session, plain);
    other.startDetailedMetrics(nullptr);
    EXPECT_FALSE(other.display().tracksRegions());
    // The fixture's own telemetry still has the category on. With the session stopped, its report
    // must leave no region behind, even after the flush in regions.
    session.stop();
    SObject* node = hold(SObject::create(player));
    display().reportObjectRegion(".rend.update.object", *node, SRECT{0, 20, 0, 20}, kTwipsPerPixel, 1, false);
    EXPECT_TRUE(regions().empty());
}

} // namespace
} // namespace coreplayer
