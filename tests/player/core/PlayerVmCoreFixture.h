#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <string>

#include "host/runloop/VirtualClock.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "tests/player/core/PlayerFixture.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"

namespace coreplayer {

// What a body raised: its text and whether a script handler could catch it.
struct RaisedError {
    bool raised = false;
    bool catchable = false;
    std::string text;
};

// The main player's core with its toplevel (builtin and API classes), on a virtual clock that
// only the test moves.
class PlayerVmCoreFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        clock.install();
        core = new PlayerVmCore(player, false);
        player->setVmCore(core);
        toplevel = startToplevel();
        ASSERT_NE(toplevel, nullptr);
    }

    void TearDown() override
    {
        player->setVmCore(nullptr);
        delete core;
        clock.uninstall();
        PlayerFixture::TearDown();
    }

    PlayerToplevel* startToplevel()
    {
        PlayerToplevel* made = nullptr;
        const RaisedError error = raised([&] { made = core->initPlayerToplevel(); });
        EXPECT_FALSE(error.raised) << error.text;
        return made;
    }

    template <typename Body>
    RaisedError raised(Body body)
    {
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return {};
        }
        razuvez::ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        razuvez::String* text = core->convertToString(record->value());
        return {true, !record->hasFlag(razuvez::ExceptionRecord::kNotCatchable),
                text ? razuvez::StringUtf8View(text).c_str() : "(null)"};
    }

    // The VM's next interrupt check in script code.
    RaisedError interruptCheck()
    {
        return raised([&] { core->handleInterrupt(toplevel, true); });
    }

    host::VirtualClock clock{1000};
    PlayerVmCore* core = nullptr;
    PlayerToplevel* toplevel = nullptr;
};

} // namespace coreplayer
