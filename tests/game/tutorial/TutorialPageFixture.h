#pragma once

// A tutorial page clip on the game's stage as the tutorial screen shows it
// (at half size about the stage's 512, 356, the player at 30 frames a
// second), on the loading frame with its panels hidden, so that tests play
// one page alone by the player's tick. The page is the main timeline's
// `page` while it is shown; its parts are read down paths from there.

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {

class TutorialPageFixture : public GameFixture {
protected:
    void startOnLoadingFrame()
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        for (const char* panel : {"loadingLeft.visible", "loadingRight.visible"})
            setPath(panel, razuvez::falseAtom);
        setPath("stage.frameRate", razuvez::intAtom(30));
        runFrames(2);
        takeTraces();
    }

    // The page of the class (in the document's package) made and shown.
    razuvez::Atom showPage(const std::string& cls)
    {
        // The VM interns the name without a copy: it must outlive the test.
        static std::set<std::string> names;
        const razuvez::Atom page = construct(names.insert("TrelbowCuriovaApple_doc::" + cls).first->c_str());
        set("page", page);
        EXPECT_EQ(call("addChild", {page}), text(page));
        setPath("page.x", razuvez::intAtom(512));
        setPath("page.y", razuvez::intAtom(356));
        setPath("page.scaleX", numberAtom(0.5));
        setPath("page.scaleY", numberAtom(0.5));
        return page;
    }

    void removePage()
    {
        EXPECT_EQ(call("removeChild", {value("page")}).substr(0, 8), "[object ");
        set("page", razuvez::nullObjectAtom);
    }

    int currentFrame() { return int(number("page.currentFrame")); }

    // Ticks until the page's playhead enters the frame (its script run):
    // at most two passes of its timeline.
    void playTo(int frameNumber)
    {
        const int limit = 4 * int(number("page.totalFrames")) + 4;
        for (int tick = 0; tick < limit; ++tick) {
            runFrames(1);
            if (currentFrame() == frameNumber)
                return;
        }
        FAIL() << "the page never reached frame " << frameNumber;
    }

    // Ticks until the playhead moves on to another frame.
    void nextFrame()
    {
        const int from = currentFrame();
        for (int tick = 0; tick < 8 && currentFrame() == from; ++tick)
            runFrames(1);
    }

    // The page's value down the path ("trelbow.mc_Hammer.rotation").
    double at(const std::string& path) { return number("page." + path); }
    std::string textAt(const std::string& path) { return get("page." + path); }
    void setAt(const std::string& path, razuvez::Atom stored) { setPath("page." + path, stored); }

    // Plays the page once from its first frame round to its first again,
    // so that the weapon's own set-up has run and the page's steps stand
    // as every later pass finds them.
    void playFirstPass()
    {
        nextFrame();
        playTo(1);
    }

    // Whether the value read down the page's path is the expected one, to
    // a twip: angles alike when they are a turn apart.
    ::testing::AssertionResult near(const std::string& path, double expected, double tolerance = 0.06)
    {
        const double actual = at(path);
        double difference = actual - expected;
        if (path.ends_with("rotation"))
            difference = std::remainder(difference, 360.0);
        if (std::fabs(difference) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << path << " is " << actual << ", not " << expected;
    }

    // The lamp's frame: 1 off, 2 on.
    int lamp(int n) { return int(at("trelbow_warning_01.warningSymbol0" + std::to_string(n) + ".currentFrame")); }

    razuvez::Atom numberAtom(double value)
    {
        razuvez::Atom boxed = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { boxed = core->atomFromDouble(value); }));
        return boxed;
    }

    // The display objects from the object down (itself included) that
    // listen for a touch or a press, by name.
    std::vector<std::string> touchListeners(razuvez::Atom object, int depth = 3)
    {
        std::vector<std::string> found;
        EXPECT_TRUE(inCore([&] { collectTouchListeners(object, depth, found); })) << raisedText;
        return found;
    }

    void collectTouchListeners(razuvez::Atom object, int depth, std::vector<std::string>& found)
    {
        for (const char* type : {"touchBegin", "touchMove", "touchEnd", "touchRollOut", "mouseDown", "mouseUp"}) {
            razuvez::Atom argv[2] = {object, string(type)};
            if (core->convertToBoolean(razuvez::atomObject(read(object, "hasEventListener"))->call(1, argv)))
                found.push_back(text(read(object, "name")) + " " + type);
        }
        razuvez::Atom count = razuvez::undefinedAtom;
        // Only containers have children; reading it of anything else raises.
        if (depth == 0 || !inCore([&] { count = read(object, "numChildren"); }))
            return;
        const int children = int(core->convertToNumber(count));
        for (int i = 0; i < children; ++i) {
            razuvez::Atom argv[2] = {object, razuvez::intAtom(i)};
            const razuvez::Atom child = razuvez::atomObject(read(object, "getChildAt"))->call(1, argv);
            if (razuvez::isObjectAtom(child) && !razuvez::isNull(child))
                collectTouchListeners(child, depth - 1, found);
        }
    }

    // The traces since the last call that tell of a script error.
    std::vector<std::string> errorLines()
    {
        std::vector<std::string> lines;
        const std::string traces = takeTraces();
        size_t start = 0;
        while (start < traces.size()) {
            const size_t end = std::min(traces.find('\n', start), traces.size());
            const std::string line = traces.substr(start, end - start);
            if (line.find("Error") != std::string::npos)
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
};

} // namespace vyr::game::test
