#pragma once

// The game on its screens: the home screen reached as the launch interval
// shows it, fingers put down on the live instances where the stage shows
// them, the main timeline's children counted by class and the stage's
// listeners counted by event type.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/events/ListenerList.h"
#include "api/events/EventDispatcherObject.h"
#include "tests/StreamBytes.h"
#include "tests/game/GameFixture.h"

namespace vyr::game::test {

class ScreenFixture : public GameFixture {
protected:
    static constexpr int kFramesPerSecond = 60;

    void runSeconds(double seconds) { runFrames(int64_t(std::lround(seconds * kFramesPerSecond))); }

    // The game started and its loading frame left for "home".
    void reachHome()
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(waitForHome());
    }

    void waitForHome()
    {
        for (int tick = 0; tick < 4 * kFramesPerSecond && get("currentFrameLabel") != "home"; ++tick)
            runFrames(1);
        ASSERT_EQ(get("currentFrameLabel"), "home");
    }

    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    // The object's bounds on the stage.
    Box boundsOf(razuvez::Atom object)
    {
        Box box;
        EXPECT_TRUE(inCore([&] {
            razuvez::Atom argv[2] = {object, value("stage")};
            const razuvez::Atom bounds = razuvez::atomObject(read(object, "getBounds"))->call(1, argv);
            box.left = core->convertToNumber(read(bounds, "x"));
            box.top = core->convertToNumber(read(bounds, "y"));
            box.right = box.left + core->convertToNumber(read(bounds, "width"));
            box.bottom = box.top + core->convertToNumber(read(bounds, "height"));
        })) << raisedText;
        return box;
    }

    // The middle of the part of the object the stage shows.
    std::pair<double, double> pointOn(razuvez::Atom object)
    {
        const Box box = boundsOf(object);
        const double left = std::max(box.left, 0.0);
        const double right = std::min(box.right, number("stage.stageWidth"));
        const double top = std::max(box.top, 0.0);
        const double bottom = std::min(box.bottom, number("stage.stageHeight"));
        EXPECT_LT(left, right) << "the object lies off the stage";
        EXPECT_LT(top, bottom) << "the object lies off the stage";
        return {(left + right) / 2, (top + bottom) / 2};
    }

    // A finger put down where the object takes it, and lifted there.
    void tap(razuvez::Atom object)
    {
        const auto [x, y] = pointHitting(object);
        touchBegin(1, x, y);
        runFrames(1);
        touchEnd(1, x, y);
        runFrames(1);
    }

    // The main timeline's children of the class, bottom first.
    std::vector<razuvez::Atom> childrenOfClass(const char* className)
    {
        std::vector<razuvez::Atom> found;
        const int count = int(number("numChildren"));
        for (int index = 0; index < count; ++index) {
            const razuvez::Atom child = callOnAtom("getChildAt", razuvez::intAtom(index));
            if (text(child) == std::string("[object ") + className + "]")
                found.push_back(child);
        }
        return found;
    }

    razuvez::Atom callOnAtom(const char* name, razuvez::Atom argument)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] {
            razuvez::Atom argv[2] = {root(), argument};
            answer = razuvez::atomObject(read(root(), name))->call(1, argv);
        })) << name << ": " << raisedText;
        return answer;
    }

    // The store's file as the last flush left it; empty when none was written.
    std::string storeFile()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename() == "trelbowCuriova.sol") {
                std::ifstream in(entry.path(), std::ios::binary);
                return vyr::test::streamBytes<std::string>(in);
            }
        return {};
    }

    void removeStoreFile()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename() == "trelbowCuriova.sol") {
                std::filesystem::remove(entry.path());
                return;
            }
    }

    // The listeners registered on the object for the event type, without
    // capture and at priority 0.
    uint32_t listeners(razuvez::Atom object, const char* type)
    {
        uint32_t count = 0;
        EXPECT_TRUE(inCore([&] {
            auto* dispatcher = static_cast<coreplayer::api::EventDispatcherObject*>(razuvez::atomObject(object));
            if (coreplayer::api::ListenerList* list =
                    dispatcher->findListenerList(core->internCString(type), false, 0, false, false))
                count = list->length();
        })) << raisedText;
        return count;
    }

    // A stage point where the object, not what the main timeline shows
    // above it, takes the finger: the first of a grid over its shown part
    // that hits its shape (its box, for what has no shape to hit).
    std::pair<double, double> pointHitting(razuvez::Atom object)
    {
        const std::vector<razuvez::Atom> above = shownAbove(object);
        const Box box = boundsOf(object);
        const double left = std::max(box.left, 0.0);
        const double right = std::min(box.right, number("stage.stageWidth"));
        const double top = std::max(box.top, 0.0);
        const double bottom = std::min(box.bottom, number("stage.stageHeight"));
        // From the middle outwards.
        constexpr int kSteps = 12;
        std::vector<std::pair<int, int>> grid;
        for (int row = 1; row < kSteps; ++row)
            for (int column = 1; column < kSteps; ++column)
                grid.emplace_back(column, row);
        std::stable_sort(grid.begin(), grid.end(), [](auto a, auto b) {
            return std::abs(a.first - kSteps / 2) + std::abs(a.second - kSteps / 2)
                   < std::abs(b.first - kSteps / 2) + std::abs(b.second - kSteps / 2);
        });
        for (bool shape : {true, false}) {
            for (const auto& [column, row] : grid) {
                const double x = left + (right - left) * column / kSteps;
                const double y = top + (bottom - top) * row / kSteps;
                if (hits(object, x, y, shape)
                    && std::none_of(above.begin(), above.end(),
                                    [&](razuvez::Atom other) { return hits(other, x, y, true); }))
                    return {x, y};
            }
        }
        ADD_FAILURE() << "no point of the object is free";
        return {0, 0};
    }

    // The visible children of the main timeline above the one that holds the object.
    std::vector<razuvez::Atom> shownAbove(razuvez::Atom object)
    {
        razuvez::Atom child = object;
        while (propertyOf(child, "parent") != root())
            child = propertyOf(child, "parent");
        std::vector<razuvez::Atom> above;
        const int count = int(number("numChildren"));
        for (int index = std::stoi(callOn("", "getChildIndex", {child})) + 1; index < count; ++index) {
            const razuvez::Atom sibling = callOnAtom("getChildAt", razuvez::intAtom(index));
            if (text(propertyOf(sibling, "visible")) == "true")
                above.push_back(sibling);
        }
        return above;
    }

    bool hits(razuvez::Atom object, double x, double y, bool shape)
    {
        return invoke(object, "hitTestPoint",
                      {core->atomFromDouble(x), core->atomFromDouble(y), razuvez::booleanAtom(shape)})
               == "true";
    }

    double numberOf(razuvez::Atom object, const char* name)
    {
        double answer = 0;
        EXPECT_TRUE(inCore([&] { answer = core->convertToNumber(read(object, name)); })) << name << ": " << raisedText;
        return answer;
    }
};

} // namespace vyr::game::test
