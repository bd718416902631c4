// The advert edition's free gun of the day, switched on by setting the
// edition flag after start-up, with the dates read from a chosen local
// moment: the draw from an empty store, the store's four keys, the weapon
// kept until the next local midnight, the draw exactly at the roll-over,
// and no position drawn twice in a row, position 0 included.

#include <ctime>
#include <string>
#include <vector>

#include "tests/game/timeline/SelectionFixture.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

// The local moment's milliseconds since the epoch.
int64_t localMoment(int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local)) * 1000;
}

constexpr int32_t kCandidates = 14;

class FreeGunTest : public SelectionFixture {
protected:
    explicit FreeGunTest(int64_t startsAt = localMoment(2026, 6, 14, 12, 0)) : m_startsAt(startsAt) {}

    void SetUp() override
    {
        wallClock.startAt(m_startsAt);
        SelectionFixture::SetUp();
    }

    void startAdvertEdition(const std::vector<std::pair<const char*, Atom>>& stored = {})
    {
        ASSERT_NO_FATAL_FAILURE(startWithStore(stored));
        set("adVersion", razuvez::trueAtom);
        takeTraces();
    }

    // Math.random's draws that give these list positions.
    void drawPositions(const std::vector<int32_t>& positions)
    {
        std::vector<double> values;
        for (int32_t position : positions)
            values.push_back((position + 0.5) / kCandidates);
        randomValues(values);
    }

    std::string check()
    {
        EXPECT_EQ(call("checkIfNewFreeGunIsAvailable"), "undefined");
        return takeTraces();
    }

    Atom dateAt(double time) { return construct("Date", {core->atomFromDouble(time)}); }

    // The moment the check will read: the clock moves only with frames.
    double now() { return std::stod(text(propertyOf(construct("Date"), "time"))); }

    int64_t m_startsAt;
};

TEST_F(FreeGunTest, AnEmptyStoreDrawsAnyCandidateAndKeepsItUntilTheNextLocalMidnight)
{
    ASSERT_NO_FATAL_FAILURE(startAdvertEdition());
    drawPositions({13});
    const double checkedAt = now();
    const std::string traces = check();
    const std::string firstRollOver = text(construct("Date", {razuvez::intAtom(2013), razuvez::intAtom(5),
                                                              razuvez::intAtom(20)}));
    const std::string expected = "freeGunCurrentDate = " + get("freeGunCurrentDate") + "\n"
                                 "freeGunOfTheDay = 1000\n"
                                 "freeGunRollOverDate = " + firstRollOver + "\n"
                                 "picking new free gun of the day\n"
                                 "previousFreeWeapon = 1000\n"
                                 "freeArrayPick = 13\n"
                                 "allPossiblePreviewWeapons[freeArrayPick] 18\n"
                                 "mySharedObject.data.previousFreeWeaponData = 13\n"
                                 "freeGunOfTheDay = 18\n"
                                 "freeGunRollOverDate = " + get("freeGunRollOverDate") + "\n"
                                 "freeGunOfTheDay = 18\n"
                                 "allPossiblePreviewWeapons[8] 12\n";
    EXPECT_EQ(traces, expected);
    EXPECT_EQ(get("showcaseFreeWeapon"), "true");
    const struct {
        const char* key;
        const char* value;
    } keys[] = {{"freeGunOfTheDayData", "18"}, {"previousFreeWeaponData", "13"}, {"userHasTriedNewFreeGun", "0"}};
    for (const auto& key : keys)
        EXPECT_EQ(stored(key.key), key.value) << key.key;
    const double midnight = double(localMoment(2026, 6, 15, 0, 0));
    EXPECT_EQ(number("mySharedObject.data.freeGunRollOverDateData.time"), midnight);
    // Its own Date: the check's moment stays where it was.
    EXPECT_EQ(number("freeGunCurrentDate.time"), checkedAt);

    // Before the roll-over the weapon stays, and so does the flag.
    set("showcaseFreeWeapon", razuvez::falseAtom);
    wait(2);
    EXPECT_NE(check().find("\nnot running RandomRange function to pick new gun because one already exists\n"
                           "freeGunOfTheDay = 18\n"),
              std::string::npos);
    EXPECT_EQ(get("freeGunOfTheDay") + " " + get("showcaseFreeWeapon"), "18 false");
}

// The roll-over moment relative to the check's.
struct RollOver {
    const char* name;
    double fromNow;
    bool draws;
};

TEST_F(FreeGunTest, ACheckAtOrAfterTheRollOverDrawsBeforeItKeepsTheWeapon)
{
    ASSERT_NO_FATAL_FAILURE(startAdvertEdition());
    const RollOver cases[] = {
        {"a millisecond before it", 1, false},
        {"exactly at it", 0, true},
        {"a millisecond after it", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedStore({{"freeGunOfTheDayData", razuvez::intAtom(5)},
                   {"previousFreeWeaponData", razuvez::intAtom(3)},
                   {"userHasTriedNewFreeGun", razuvez::intAtom(1)},
                   {"freeGunRollOverDateData", dateAt(now() + c.fromNow)}});
        set("showcaseFreeWeapon", razuvez::falseAtom);
        drawPositions({0});
        check();
        EXPECT_EQ(get("freeGunOfTheDay"), c.draws ? "2" : "5");
        EXPECT_EQ(get("showcaseFreeWeapon"), c.draws ? "true" : "false");
        EXPECT_EQ(get("userHasTriedNewFreeGun") + " " + stored("userHasTriedNewFreeGun"), c.draws ? "0 0" : "1 1");
    }
}

// A previous position 0 once read back as no previous pick, so it could be
// drawn again.
TEST_F(FreeGunTest, TheDrawNeverRepeatsThePreviousPosition)
{
    ASSERT_NO_FATAL_FAILURE(startAdvertEdition());
    const struct {
        int32_t previous;
        int32_t next;
    } cases[] = {{0, 1}, {7, 0}, {13, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        seedStore({{"freeGunOfTheDayData", razuvez::intAtom(2)},
                   {"previousFreeWeaponData", razuvez::intAtom(c.previous)},
                   {"freeGunRollOverDateData", dateAt(now())}});
        drawPositions({c.previous, c.previous, c.next});
        const std::string traces = check();
        const std::string previous = "previousFreeWeapon = " + std::to_string(c.previous) + "\n";
        EXPECT_NE(traces.find(previous + "freeArrayPick = " + std::to_string(c.previous) + "\n" + previous
                              + "freeArrayPick = " + std::to_string(c.previous) + "\n" + previous
                              + "freeArrayPick = " + std::to_string(c.next) + "\n"),
                  std::string::npos)
            << traces;
        EXPECT_EQ(stored("previousFreeWeaponData"), std::to_string(c.next));
        EXPECT_EQ(get("freeArrayPick"), std::to_string(c.next));
    }
}

// The roll-over was one minute after the draw, and moved the check's own
// Date with it.
class FreeGunAtMidnightTest : public FreeGunTest {
protected:
    FreeGunAtMidnightTest() : FreeGunTest(localMoment(2026, 12, 31, 23, 59)) {}
};

TEST_F(FreeGunAtMidnightTest, ADrawAtTheYearsLastMinuteRollsOverAtTheNewYearsFirst)
{
    ASSERT_NO_FATAL_FAILURE(startAdvertEdition());
    drawPositions({4});
    const double checkedAt = now();
    check();
    EXPECT_EQ(number("freeGunRollOverDate.time"), double(localMoment(2027, 1, 1, 0, 0)));
    EXPECT_EQ(number("mySharedObject.data.freeGunRollOverDateData.time"), double(localMoment(2027, 1, 1, 0, 0)));
    EXPECT_EQ(number("freeGunCurrentDate.time"), checkedAt);
    EXPECT_EQ(get("freeGunOfTheDay"), "6");
}

} // namespace
} // namespace vyr::game::test
