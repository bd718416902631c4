// System's natives: its fixed texts and switches, the clipboard shortcut's
// checks, who may ask for a collection, the imminence of a collection, the
// memory figures and the process's exit.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "api/system/SystemClass.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class SystemApiTest : public SandboxCallerFixture {
protected:
    razuvez::Atom system() { return apiClassAtom(classes::zephyl_system_System); }
    razuvez::Atom number(double value) { return core->atomFromDouble(value); }
    SecurityContext* remote() { return sandbox("http://a.test/m.swf", kSandboxRemote); }
    SecurityContext* application() { return sandbox("app:/m.swf", kSandboxApplication); }
};

TEST_F(SystemApiTest, TheFixedTextsTheCodePageSwitchAndTheConversionModes)
{
    EXPECT_EQ(getAs(remote(), system(), "vmVersion"), "2.1 sec cyclone");
    EXPECT_EQ(getAs(remote(), system(), "useCodePage"), "false");
    EXPECT_EQ(setAs(remote(), system(), "useCodePage", razuvez::trueAtom), "undefined");
    EXPECT_EQ(getAs(remote(), system(), "useCodePage"), "true");
    EXPECT_TRUE(player->versions().useCodePage);

    const razuvez::Atom modes = apiClassAtom(classes::zephyl_system_IMEConversionMode);
    for (const char* mode : {"ALPHANUMERIC_FULL", "ALPHANUMERIC_HALF", "CHINESE", "JAPANESE_HIRAGANA",
                             "JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_HALF", "KOREAN", "UNKNOWN"})
        EXPECT_EQ(text(get(modes, mode)), mode);
}

// A null text is refused before the user's action is asked for; the
// privileged and anyone during a user's input pass both checks.
TEST_F(SystemApiTest, SetClipboardChecksItsTextBeforeTheUsersAction)
{
    struct Case {
        const char* label;
        bool nullText;
        bool userEvent;
        bool privileged;
        const char* answer;
    };
    const Case cases[] = {
        {"null text", true, false, false, "TypeError: Error #2007"},
        {"null text during input", true, true, false, "TypeError: Error #2007"},
        {"outside input", false, false, false, "Error #2176"},
        {"during input", false, true, false, "undefined"},
        {"application content", false, false, true, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        player->userActions().userEventActive = c.userEvent;
        SecurityContext* caller = application();
        player->security().currentContext = c.privileged ? caller : nullptr;
        const razuvez::Atom argument = c.nullText ? razuvez::nullStringAtom : str("copied");
        EXPECT_THAT(callAs(caller, system(), "setClipboard", {argument}), HasSubstr(c.answer));
        player->security().currentContext = nullptr;
    }
    player->userActions().userEventActive = false;
}

// The fixture's message texts come through a debugger of their own; with
// it gone, only privileged content may ask.
TEST_F(SystemApiTest, OnlyPrivilegedContentOrADebuggerQueuesACollection)
{
    TVgc::CollectionPolicy& policy = gc->policy();
    struct Case {
        SecurityContext* caller;
        bool debugger;
        bool queued;
    };
    const Case cases[] = {{remote(), true, true}, {remote(), false, false}, {application(), false, true}};
    for (const Case& c : cases) {
        if (!c.debugger)
            texts.reset();
        ASSERT_EQ(core->debugger() != nullptr, c.debugger);
        policy.clearFullCollectionQueued();
        const uint32_t sweeps = gc->sweepCount();
        EXPECT_EQ(callAs(c.caller, system(), "gc", {}), "undefined");
        EXPECT_EQ(policy.fullCollectionQueued(), c.queued);
        EXPECT_EQ(gc->sweepCount(), sweeps) << "never inside the call";
    }
    policy.clearFullCollectionQueued();
}

// The imminence is clamped to [0.25, 1]; NaN stands for 0.75.
TEST_F(SystemApiTest, ACollectionRunsOnlyWhenTheBudgetIsUsedPastTheImminence)
{
    struct Case {
        double used;
        double imminence;
        bool collects;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.5, nan, false}, {0.8, nan, true},  {0.2, 0.1, false}, {0.3, 0.1, true},
        {0.9, 2, false},   {0.6, 0.5, true},  {0.4, 0.5, false},
    };
    SecurityContext* caller = remote();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + " against " + std::to_string(c.imminence));
        gc->collect(false, false);
        TVgc::CollectionPolicy& policy = gc->policy();
        const double toCharge = (c.used - policy.budgetUsed()) * policy.budgetTotal();
        ASSERT_GT(toCharge, 0);
        static_cast<void>(policy.charge(uint64_t(toCharge)));
        const uint32_t sweeps = gc->sweepCount();
        EXPECT_EQ(callAs(caller, system(), "pauseForGCIfCollectionImminent", {number(c.imminence)}), "undefined");
        EXPECT_EQ(gc->sweepCount() != sweeps, c.collects);
    }
}

TEST_F(SystemApiTest, TheMemoryFiguresAreThePageHeapsInBytes)
{
    const TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    SecurityContext* caller = remote();
    // The figure is the heap's when the getter reads it: what the call
    // makes before and after that (the class on first use, the boxed
    // answer) may take pages of its own.
    for (const char* figure : {"totalMemoryNumber", "totalMemory"}) {
        const double before = double(heap->allocatedPages()) * 4096;
        const double read = std::stod(getAs(caller, system(), figure));
        const double after = double(heap->allocatedPages()) * 4096;
        EXPECT_GE(read, before) << figure;
        EXPECT_LE(read, after) << figure;
        EXPECT_EQ(std::fmod(read, 4096), 0) << figure;
    }
    EXPECT_EQ(getAs(caller, system(), "freeMemory"), std::to_string(heap->freePages() * 4096));
    EXPECT_GT(std::stod(getAs(caller, system(), "privateMemory")), 0);
    EXPECT_EQ(getAs(caller, system(), "processCPUUsage"), "0") << "not the maker's content";

    const std::pair<double, uint32_t> totals[] = {
        {0, 0}, {4096, 4096}, {4294967295.0, 4294967295u}, {4294967296.0, 0}, {1.5, 0}, {-4096, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [bytes, total] : totals)
        EXPECT_EQ(SystemClass::totalMemoryFrom(bytes), total) << bytes;
}

TEST_F(SystemApiTest, ExitEndsTheProcessOnlyWithItsSwitch)
{
    unsetenv(SystemClass::kExitSwitch);
    EXPECT_EQ(callAs(remote(), system(), "exit", {razuvez::intAtom(7)}),
              "SecurityError: Error #2018: System.exit is only available in the standalone Zephyl Player.");
    EXPECT_EQ(getAs(remote(), system(), "vmVersion"), "2.1 sec cyclone") << "the movie goes on";

    // The child is this program run again: its leak check at exit would
    // answer for the fixture's objects with a code of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string kept = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (kept + ":detect_leaks=0").c_str(), 1);
    EXPECT_EXIT(
        {
            setenv(SystemClass::kExitSwitch, "1", 1);
            callAs(remote(), system(), "exit", {razuvez::intAtom(7)});
        },
        ::testing::ExitedWithCode(7), "");
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
}

} // namespace
} // namespace coreplayer::api
