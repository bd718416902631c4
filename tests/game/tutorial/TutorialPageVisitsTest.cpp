// Turning a tutorial's pages back and forth keeps nothing of the pages left:
// after a full collection only the page shown and its weapon clip live.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/tutorial/TutorialPageFixture.h"
#include "vm/gc/GCWeakRef.h"

namespace vyr::game::test {
namespace {

using razuvez::Atom;

class TutorialPageVisitsTest : public TutorialPageFixture {
protected:
    // The page the holder shows and its weapon, each by class, known weakly.
    void track(Atom object)
    {
        const std::string name = text(object);
        if (tracked.count(name) && tracked[name].back()->peek() == razuvez::atomObject(object))
            return;
        tracked[name].push_back(hold(gc->weakRefFor(razuvez::atomObject(object))));
    }

    std::map<std::string, int> liveByClass()
    {
        std::map<std::string, int> live;
        for (const auto& [name, refs] : tracked) {
            for (TVgc::GCWeakRef* ref : refs)
                live[name] += ref->get() ? 1 : 0;
        }
        return live;
    }

    std::map<std::string, std::vector<TVgc::GCWeakRef*>> tracked;
};

TEST_F(TutorialPageVisitsTest, AHundredPageTurnsLeaveOnlyTheShownPageAndItsWeaponAlive)
{
    constexpr int kTurns = 100;
    ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
    set("holder", construct("tutorial_Visuals_Blunderbuss"));
    EXPECT_EQ(call("addChild", {value("holder")}).substr(0, 8), "[object ");
    const int pages = int(number("holder.totalFrames"));
    bool forward = true;
    for (int turn = 1; turn <= kTurns; ++turn) {
        const int shown = int(number("holder.currentFrame"));
        if (shown == pages)
            forward = false;
        if (shown == 1)
            forward = true;
        EXPECT_EQ(callOn("holder", forward ? "nextFrame" : "prevFrame"), "undefined");
        track(value("holder.induvidualMovies"));
        track(value("holder.induvidualMovies.trelbow"));
        // Now and then a page plays into its step, so that tweens run on
        // the parts of pages turned away.
        runFrames(turn % 10 == 0 ? 90 : 4);
    }
    runFrames(60);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    const std::string page = text(value("holder.induvidualMovies"));
    const std::string weapon = text(value("holder.induvidualMovies.trelbow"));
    collectFromRootsOnly();
    collectFromRootsOnly();
    for (const auto& [name, live] : liveByClass()) {
        const bool shown = name == page || name == weapon;
        EXPECT_LE(live, shown ? 1 : 0) << name << " of " << tracked[name].size();
    }
    EXPECT_GE(tracked[page].size(), 2u) << "the shown page was visited before";
}

} // namespace
} // namespace vyr::game::test
