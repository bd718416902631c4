/*
 * Checks how FramebufferConfigChoice picks a row of a configuration table and puts it to use. Some
 * tests call the static select and levelForQuality directly with small inputs. The others drive an
 * instance through setAntiAliasLevel, choose, apply and forget against RecordingChoiceHost, whose
 * text log of requests is compared as a whole, so a missing, extra or reordered request fails.
 * Tests that look at apply alone clear the log after choose, because choose asks for the table and
 * that leaves an entry.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ios/gl/FramebufferChoiceHost.h"
#include "platform/ios/gl/FramebufferConfigChoice.h"
#include "player/core/player/GLDrawableConfig.h"

namespace vyr {
namespace {

constexpr int32_t kGpu = FramebufferConfigChoice::kGpuEngine;
constexpr int32_t kDirect = FramebufferConfigChoice::kDirectEngine;

// Fields not named here keep the defaults of FramebufferWants; the 5-6-5 case below overwrites the
// colour sizes afterwards.
FramebufferWants wantsOf(int32_t engineKind, bool retainedAllowed = false, bool depthAndStencil = false)
{
    FramebufferWants wants;
    wants.engineKind = engineKind;
    wants.retainedAllowed = retainedAllowed;
    wants.depthAndStencil = depthAndStencil;
    return wants;
}

// The platform, the target and the player as the choice sees them; what
// they were asked is written down in order.
class RecordingChoiceHost : public FramebufferChoiceHost {
public:
    std::span<const FramebufferConfig> configurations(int32_t surfaceKind) override
    {
        calls.push_back("configurations " + std::to_string(surfaceKind));
        return table;
    }
    // Hands out a loss once and clears it in the same step, so a second choose on the same host
    // sees no lost context.
    bool takeContextLost() override { return std::exchange(lost, false); }
    // The flag is never cleared here, so failureReports stays at 0 or 1 for a host however often
    // the failure is reported.
    void reportGpuFailureOnce() override
    {
        if (!failureFlag)
            ++failureReports;
        failureFlag = true;
    }
    int32_t highestAntiAliasLevel() override { return highestLevel; }
    bool drawsThroughTarget() override { return throughTarget; }
    bool targetSupportsLevel(int32_t level) override { return targetLevels.count(level) != 0; }
    void releaseTargetObjects() override { calls.push_back("release target"); }
    void configureTarget(bool directMode, int32_t level, bool depthAndStencil) override
    {
        // std::to_string turns a bool into 0 or 1, so direct mode at level 2 without depth reads
        // "target direct 1 level 2 depth 0".
        calls.push_back("target direct " + std::to_string(directMode) + " level " + std::to_string(level) + " depth "
                        + std::to_string(depthAndStencil));
    }
    bool useConfiguration(int32_t surfaceKind, int32_t index) override
    {
        calls.push_back("use " + std::to_string(surfaceKind) + " " + std::to_string(index));
        return true;
    }
    bool reconfigure(bool reselect, bool releaseFirst) override
    {
        calls.push_back("reconfigure " + std::to_string(reselect) + " " + std::to_string(releaseFirst));
        return true;
    }

    // A view and not a copy: a test that puts its own array here must keep that array alive for as
    // long as the host is used.
    std::span<const FramebufferConfig> table = screenFramebufferConfigs();
    bool lost = false;
    bool failureFlag = false;
    int32_t failureReports = 0;
    int32_t highestLevel = 2;
    bool throughTarget = true;
    // Levels the target answers yes to. The set may be empty; level 0 is still served through the
    // target then, as a case of the apply test shows.
    std::set<int32_t> targetLevels = {0, 1, 2};
    std::vector<std::string> calls;
};

coreplayer::GLDrawableConfig visibleDrawable()
{
    coreplayer::GLDrawableConfig drawable;
    drawable.visible = true;
    return drawable;
}

TEST(FramebufferConfigChoiceTest, TheBestScreenConfigurationForEachRequest)
{
    // The wanted sizes alone are not the whole request: exactColour is set with them, and the
    // answer moves from row 14, the one for a plain direct request, to row 20.
    FramebufferWants rgb565 = wantsOf(kDirect);
    rgb565.red = 5;
    rgb565.green = 6;
    rgb565.blue = 5;
    rgb565.alpha = 0;
    rgb565.exactColour = true;
    const struct {
        const char* what;
        FramebufferWants wants;
        int32_t level;
        bool forTarget;
        // The position in the span handed to select. For the full screen table it is the row
        // number used throughout these tests.
        int32_t index;
    } cases[] = {
        {"direct, no depth or stencil", wantsOf(kDirect), 0, false, 14},
        {"gpu wants depth and stencil on the drawable", wantsOf(kGpu), 0, false, 2},
        {"the player's depthAndStencil", wantsOf(kDirect, false, true), 0, false, 2},
        {"through the target", wantsOf(kDirect), 2, true, 25},
        {"through the target in gpu mode, without depth", wantsOf(kGpu), 2, true, 25},
        {"retained allowed", wantsOf(kDirect, true), 0, false, 17},
        {"level 1 in gpu mode moves from 2 samples to 4", wantsOf(kGpu), 1, false, 24},
        {"level 1 in direct mode", wantsOf(kDirect), 1, false, 25},
        {"level 1, retained allowed", wantsOf(kGpu, true), 1, false, 26},
        {"level 2 in gpu mode", wantsOf(kGpu), 2, false, 24},
        {"exact 5-6-5 colour", rgb565, 0, false, 20},
    };
    // With forTarget set, gpu mode gets row 25, the same as direct mode, where on the drawable it
    // gets 24: the engine's need for depth and stencil does not count when drawing goes through
    // the target.
    for (const auto& c : cases)
        EXPECT_EQ(FramebufferConfigChoice::select(c.wants, screenFramebufferConfigs(), c.level, c.forTarget), c.index)
            << c.what;
}

// Which rows a level takes at all, each offered alone.
TEST(FramebufferConfigChoiceTest, EachLevelTakesOnlyItsSampleCounts)
{
    const struct {
        int32_t engineKind;
        int32_t level;
        // The sets of the two engines share no row at the same level. Going from level 1 to level
        // 2 only removes rows: gpu loses 0, 3, 6 and 9 and keeps 24, 26, 28 and 30.
        std::set<int32_t> rows;
    } cases[] = {
        {kDirect, 0, {14, 17, 20, 23}},
        {kGpu, 0, {2, 5, 8, 11}},
        {kGpu, 1, {0, 3, 6, 9, 24, 26, 28, 30}},
        {kDirect, 1, {12, 15, 18, 21, 25, 27, 29, 31}},
        {kGpu, 2, {24, 26, 28, 30}},
        {kDirect, 2, {25, 27, 29, 31}},
    };
    for (const auto& c : cases) {
        std::set<int32_t> taken;
        for (const FramebufferConfig& record : screenFramebufferConfigs()) {
            // A span of one record can only answer 0 or kNone, so 0 means the row was taken, and
            // its number has to come from record.index. Retained backing is allowed so that rows
            // like 17, picked above only with that permission, are counted too.
            if (FramebufferConfigChoice::select(wantsOf(c.engineKind, true), {&record, 1}, c.level, false) == 0)
                taken.insert(record.index);
        }
        EXPECT_EQ(taken, c.rows) << "engine " << c.engineKind << " level " << c.level;
    }
}

TEST(FramebufferConfigChoiceTest, EqualScoresKeepTheEarlierRecordAndAnEmptyTableGivesNone)
{
    const FramebufferConfig plain = screenFramebufferConfigs()[14];
    const FramebufferConfig fourSamples = screenFramebufferConfigs()[25];
    // Copies of rows 14 and 25, so the answers 0 and 2 also show that select returns a position
    // and not the number stored in the record. At level 0 the plain pair competes and position 0
    // wins; at level 2 only the four-sample pair fits, and its first member is at position 2.
    const FramebufferConfig twins[] = {plain, plain, fourSamples, fourSamples};
    EXPECT_EQ(FramebufferConfigChoice::select(wantsOf(kDirect), twins, 0, false), 0);
    EXPECT_EQ(FramebufferConfigChoice::select(wantsOf(kDirect), twins, 2, false), 2);
    EXPECT_EQ(FramebufferConfigChoice::select(wantsOf(kDirect), {}, 0, false), FramebufferConfigChoice::kNone);
}

TEST(FramebufferConfigChoiceTest, QualityGivesTheLevelCappedAtThePlatformsHighest)
{
    const struct {
        int32_t quality;
        int32_t highest;
        int32_t level;
    } cases[] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {3, 2, 2}, {5, 2, 2}, {5, 1, 1}, {2, 0, 0}};
    // Quality 0 and 1 both mean level 0, 2 means level 1 and 3 means level 2. The cap comes on
    // top: quality 2 gives 1 by itself but 0 when the platform's highest is 0, and quality 5 gives
    // 1 when the highest is 1.
    for (const auto& c : cases)
        EXPECT_EQ(FramebufferConfigChoice::levelForQuality(c.quality, c.highest), c.level)
            << "quality " << c.quality << " highest " << c.highest;
}

TEST(FramebufferConfigChoiceTest, ChoosingFillsEveryLevelAndTheTargetsChoice)
{
    RecordingChoiceHost host;
    FramebufferConfigChoice choice;
    ASSERT_TRUE(choice.choose(host, wantsOf(kGpu), visibleDrawable()));
    // Slots 0 to 2 hold the row for each level, slot 3 stays kNone and slot 4 holds the target's
    // row. No level was set before, so choose fills the slots without regard to the level in use.
    const int32_t expected[] = {2, 24, 24, FramebufferConfigChoice::kNone, 25};
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(choice.chosenIndex(slot), expected[slot]) << "slot " << slot;
    EXPECT_EQ(choice.chosenConfig(4).samples, 4);
    EXPECT_EQ(choice.surfaceKind(), 0);
}

TEST(FramebufferConfigChoiceTest, TheDrawableChoosesTheSurfaceKind)
{
    const struct {
        bool visible;
        bool fullScreen;
        // Full screen decides first, whether the drawable is visible or not, and gives 1.
        // Otherwise a visible drawable gives 0 and a hidden one 2.
        int32_t kind;
    } cases[] = {{true, false, 0}, {true, true, 1}, {false, true, 1}, {false, false, 2}};
    for (const auto& c : cases) {
        RecordingChoiceHost host;
        coreplayer::GLDrawableConfig drawable;
        drawable.visible = c.visible;
        drawable.fullScreen = c.fullScreen;
        FramebufferConfigChoice choice;
        ASSERT_TRUE(choice.choose(host, wantsOf(kDirect), drawable));
        EXPECT_EQ(choice.surfaceKind(), c.kind);
        // The whole log is one entry: choosing asks for the table once, with the kind just
        // derived, and touches neither the target nor the context.
        EXPECT_EQ(host.calls, std::vector<std::string>{"configurations " + std::to_string(c.kind)});
    }
}

TEST(FramebufferConfigChoiceTest, AChoiceThatCannotBeMadeLeavesTheContextUnconfigured)
{
    // Row 24 is one the gpu engine takes and the direct engine does not, so the table has a record
    // but none that fits the request.
    const FramebufferConfig depthOnly[] = {screenFramebufferConfigs()[24]};
    const struct {
        const char* what;
        std::span<const FramebufferConfig> table;
        bool lost;
        // A failure is reported only when an empty table meets a lost context. A table with a
        // record that does not fit reports nothing, even though the context was lost.
        int32_t reports;
    } cases[] = {
        {"empty table with a lost context", {}, true, 1},
        {"empty table", {}, false, 0},
        {"no record for the target", depthOnly, true, 0},
    };
    for (const auto& c : cases) {
        RecordingChoiceHost host;
        host.table = c.table;
        host.lost = c.lost;
        FramebufferConfigChoice choice;
        EXPECT_FALSE(choice.choose(host, wantsOf(kDirect), visibleDrawable())) << c.what;
        // The second attempt fails like the first and must not raise the report count, the loss
        // having been taken already.
        EXPECT_FALSE(choice.choose(host, wantsOf(kDirect), visibleDrawable())) << c.what;
        EXPECT_EQ(host.failureReports, c.reports) << c.what;
        EXPECT_EQ(choice.surfaceKind(), -1) << c.what;
        // Having no choice is not an error for apply: it answers true, so callers can't use its
        // result to learn whether a configuration is in use.
        EXPECT_TRUE(choice.apply(host, wantsOf(kDirect))) << c.what;
    }
}

TEST(FramebufferConfigChoiceTest, ApplyingServesTheLevelDirectlyOrThroughTheTarget)
{
    using Calls = std::vector<std::string>;
    const struct {
        const char* what;
        int32_t engineKind;
        bool throughTarget;
        std::set<int32_t> targetLevels;
        int32_t quality;
        // The order matters: the target is configured or released before the configuration is
        // used.
        Calls calls;
        int32_t configuration;
        bool targetActive;
        // Can be lower than the level asked for. Quality 3 asks for level 2, but a target that
        // serves only 0 and 1 gets level 1, while the configuration stays the target's own row 25.
        int32_t appliedLevel;
    } cases[] = {
        {"through the target at level 2", kDirect, true, {0, 1, 2}, 3,
         {"target direct 1 level 2 depth 0", "use 0 25"}, 25, true, 2},
        {"the target serves level 1 only", kGpu, true, {0, 1}, 3,
         {"target direct 0 level 1 depth 0", "use 0 25"}, 25, true, 1},
        {"through the target at level 0", kGpu, true, {}, 0, {"target direct 0 level 0 depth 0", "use 0 25"}, 25,
         true, 0},
        {"on the drawable at level 2", kGpu, false, {}, 3, {"release target", "use 0 24"}, 24, false, 2},
        {"on the drawable at level 0", kDirect, false, {}, 0, {"release target", "use 0 14"}, 14, false, 0},
    };
    for (const auto& c : cases) {
        RecordingChoiceHost host;
        host.throughTarget = c.throughTarget;
        host.targetLevels = c.targetLevels;
        FramebufferConfigChoice choice;
        const FramebufferWants wants = wantsOf(c.engineKind);
        // The last argument is false, so the level is only stored; there is no configuration to
        // rebuild yet.
        ASSERT_TRUE(choice.setAntiAliasLevel(host, c.quality, false));
        ASSERT_TRUE(choice.choose(host, wants, visibleDrawable()));
        host.calls.clear();
        EXPECT_TRUE(choice.apply(host, wants)) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
        EXPECT_EQ(choice.configuration(), c.configuration) << c.what;
        EXPECT_EQ(choice.targetActive(), c.targetActive) << c.what;
        EXPECT_EQ(choice.appliedLevel(), c.appliedLevel) << c.what;
        EXPECT_FALSE(choice.retainedBacking()) << c.what;
    }
}

TEST(FramebufferConfigChoiceTest, ANewLevelReconfiguresOnlyWhenItChangesAndIsApplied)
{
    RecordingChoiceHost host;
    FramebufferConfigChoice choice;
    // Quality 2 becomes level 1 and reconfigures. The repeat changes nothing and asks for nothing.
    // Quality 5 does change the level, to 2, but is not to be applied, so the log keeps its single
    // entry, with reselect 0 and releaseFirst 1.
    EXPECT_TRUE(choice.setAntiAliasLevel(host, 2, true));
    EXPECT_TRUE(choice.setAntiAliasLevel(host, 2, true));
    EXPECT_TRUE(choice.setAntiAliasLevel(host, 5, false));
    EXPECT_EQ(choice.antiAliasLevel(), 2);
    EXPECT_EQ(host.calls, std::vector<std::string>{"reconfigure 0 1"});
}

TEST(FramebufferConfigChoiceTest, ForgettingTheChoiceMakesApplyingDoNothing)
{
    RecordingChoiceHost host;
    FramebufferConfigChoice choice;
    ASSERT_TRUE(choice.choose(host, wantsOf(kDirect), visibleDrawable()));
    // After this, apply still answers true but must send the host no request, neither for the
    // target nor for a configuration.
    choice.forget();
    host.calls.clear();
    EXPECT_TRUE(choice.apply(host, wantsOf(kDirect)));
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
} // namespace vyr
