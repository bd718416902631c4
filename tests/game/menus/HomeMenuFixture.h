#pragma once

// The home screen with its menu: the game started over a store an earlier
// run left (the first-use hints long closed), the home frame entered on the
// virtual clock, the pages the screen opens recorded instead of opened, and
// the screen left and entered again as a user does it.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/uikit/UrlOpener.h"
#include "tests/game/StoreFlushes.h"
#include "tests/game/timeline/ScreenFixture.h"
#include "tests/host/RecordingUrlOpener.h"

namespace vyr::game::test {

using Stored = std::vector<std::pair<const char*, razuvez::Atom>>;

class HomeMenuFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        host::UrlOpener::install(&opener);
    }

    void TearDown() override
    {
        host::UrlOpener::install(nullptr);
        ScreenFixture::TearDown();
    }

    // The home frame entered once, its build just run.
    void startHome(const Stored& stored = {})
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(1);
        seedStore(withHintsClosed(stored));
        ASSERT_NO_FATAL_FAILURE(waitForHome());
    }

    // The same, its entry played out.
    void enterHome(const Stored& stored = {})
    {
        ASSERT_NO_FATAL_FAILURE(startHome(stored));
        runSeconds(kEntrySeconds);
    }

    // The weapons button pressed and its exit played out.
    void leaveHome()
    {
        tap(value("homeSelectTrelbow"));
        runSeconds(kExitSeconds);
        ASSERT_EQ(get("currentFrameLabel"), "weaponSelect");
    }

    // From the selection screen back home, as its back button leaves it,
    // over the store's keys given: by default an early visit, which no
    // pop-up covers.
    void comeBack(const Stored& stored = {{"visitCounter", razuvez::intAtom(1)}})
    {
        EXPECT_EQ(call("killAllEventsOfWeaponSelectScreen"), "undefined");
        while (number("numChildren") > 0)
            ASSERT_EQ(call("removeChildAt", {razuvez::intAtom(0)}).substr(0, 8), "[object ");
        if (!stored.empty())
            seedStore(stored);
        EXPECT_EQ(call("gotoAndStop", {string("home")}), "undefined");
    }

    // The event of the type dispatched at the object, as a finger's reaches
    // the object's own listeners.
    void dispatch(const std::string& path, const char* type)
    {
        const razuvez::Atom event = construct("zephyl.events::MouseEvent", {string(type)});
        EXPECT_EQ(invoke(value(path), "dispatchEvent", {event}), "true") << path;
    }
    void press(const std::string& path) { dispatch(path, "mouseDown"); }
    void click(const std::string& path) { dispatch(path, "click"); }

    std::vector<std::string> takeOpened()
    {
        std::vector<std::string> taken;
        taken.swap(opener.opened);
        return taken;
    }

    // How often the text stands in the traces.
    static int count(const std::string& traces, const std::string& line)
    {
        int found = 0;
        for (size_t at = traces.find(line); at != std::string::npos; at = traces.find(line, at + line.size()))
            ++found;
        return found;
    }

    // The store's folder, there once home has counted the visit.
    std::filesystem::path storeFolder() { return StoreFlushes::folderUnder(folder / "storage"); }

    static Stored withHintsClosed(Stored stored)
    {
        for (const char* hint : {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData", "hint04CheckedData"})
            stored.emplace_back(hint, razuvez::trueAtom);
        return stored;
    }

    static constexpr double kEntrySeconds = 2.3;
    // The exit's 0.3 s banner fade after its 0.1 s delay, and a frame.
    static constexpr double kExitSeconds = 0.45;

    RecordingUrlOpener opener;
};

} // namespace vyr::game::test
