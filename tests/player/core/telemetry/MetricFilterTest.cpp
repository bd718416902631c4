// The peer's switches over metric names: which names a sequence of
// patterns leaves on, when the tree counts as changed, and the cache of
// answers for the player's fixed names.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "player/core/telemetry/MetricFilter.h"

namespace coreplayer {
namespace {

struct FilterStep {
    const char* pattern;
    bool enabled;
    bool changes;
    // Names and the answers both lookup and isEnabled give after the step.
    std::vector<std::pair<const char*, bool>> answers;
};

void runFilterSteps(const std::vector<FilterStep>& steps)
{
    MetricFilter filter;
    int32_t generation = 0;
    for (const FilterStep& step : steps) {
        SCOPED_TRACE(std::string(step.pattern) + (step.enabled ? " on" : " off"));
        EXPECT_EQ(filter.set(step.pattern, step.enabled), step.changes);
        generation += step.changes ? 1 : 0;
        EXPECT_EQ(filter.generation(), generation);
        for (const auto& [name, enabled] : step.answers) {
            EXPECT_EQ(filter.lookup(name), enabled) << name;
            EXPECT_EQ(filter.isEnabled(name), enabled) << name << " (cached)";
        }
    }
}

TEST(MetricFilterTest, ANewFilterHasEverythingOnAndNeverChanged)
{
    MetricFilter filter;
    EXPECT_EQ(filter.generation(), 0);
    EXPECT_EQ(filter.treeBytes(), 33);
    for (const char* name : {".rend.update", ".tlm.doplay", "", "custom.name"})
        EXPECT_TRUE(filter.isEnabled(name)) << name;
}

TEST(MetricFilterTest, APrefixSwitchesItsNamesAndNoOthers)
{
    const std::vector<std::pair<const char*, bool>> rendOff = {
        {".rend.update", false}, {".rend", false}, {".render", true}, {".tlm.doplay", true}};
    for (const char* pattern : {".rend", ".rend.*", ".rend."})
        runFilterSteps({{pattern, false, true, rendOff}});
}

TEST(MetricFilterTest, AnExceptionBelowAPrefixAndItsRemoval)
{
    runFilterSteps({
        {".rend", false, true, {{".rend.update", false}}},
        {".rend.update.object", true, true,
         {{".rend.update.object", true}, {".rend.update.object.text", true}, {".rend.update", false},
          {".rend.other", false}}},
        // Children removed count as a change although the flag stays.
        {".rend", false, true, {{".rend.update.object", false}, {".rend.update", false}}},
        {".rend", false, false, {{".rend.update.object", false}}},
        {".rend", true, true, {{".rend.update.object", true}}},
    });
}

TEST(MetricFilterTest, TheWholeNameSpace)
{
    runFilterSteps({
        {".tlm.doplay", false, true, {{".tlm.doplay", false}}},
        {"*", false, true, {{".tlm.doplay", false}, {".rend.update", false}, {".tlm", false}}},
        {"*", false, false, {}},
        {"*", true, true, {{".tlm.doplay", true}, {".rend.update", true}}},
        {".3d", true, true, {{".3d.as.Context3D.clear", true}}},
        {".3d", true, false, {}},
    });
}

// Setting a name back to what its parent says folds the branch away.
TEST(MetricFilterTest, ABranchThatSaysWhatItsParentSaysFoldsAway)
{
    MetricFilter filter;
    ASSERT_TRUE(filter.set(".rend.update", false));
    ASSERT_TRUE(filter.set(".rend.update", true));
    // The folded branch no longer exists: setting it on again is a new node
    // (a change), where an unfolded one would not change.
    EXPECT_TRUE(filter.lookup(".rend.update"));
    EXPECT_TRUE(filter.set(".rend.update", true));
}

TEST(MetricFilterTest, CachedAnswersFollowChangesAndFoldCase)
{
    MetricFilter filter;
    const char* const update = ".rend.update";
    EXPECT_TRUE(filter.isEnabled(update));
    filter.set(".rend", false);
    EXPECT_FALSE(filter.isEnabled(update)) << "recomputed after the change";
    // The cache folds case where the tree does not: the upper-case name
    // finds the entry of the lower-case one.
    const char* const upper = ".REND.UPDATE";
    EXPECT_TRUE(filter.lookup(upper));
    EXPECT_FALSE(filter.isEnabled(upper));
}

} // namespace
} // namespace coreplayer
