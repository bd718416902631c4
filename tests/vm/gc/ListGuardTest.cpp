/*
 * Checks that a list stops the process when its header and block disagree or an index is bad, and
 * exits with a separate code when a size is too large. Every misuse runs in a death test, so the
 * damage stays in a child process. The helpers build a new list for each case, and the fixture
 * owns it until TearDown.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>

#include "ListKinds.h"
#include "vm/gc/ListData.h"
#include "vm/gc/TracedListData.h"

namespace TVgc {
namespace {

class ListGuardTest : public ListFixture {
protected:
    GCList<ConservativeNode>& tracedList(uint32_t length)
    {
        // Replaces the list of an earlier case, whose destructor runs first.
        traced.emplace(gc, 0);
        for (uint32_t i = 0; i < length; ++i)
            traced->add(ConservativeNode::create(gc));
        return *traced;
    }

    DataList<int32_t>& untracedList(uint32_t length)
    {
        untraced.emplace(gc, 0);
        for (uint32_t i = 0; i < length; ++i)
            untraced->add(int32_t(i));
        return *untraced;
    }

    std::optional<GCList<ConservativeNode>> traced;
    std::optional<DataList<int32_t>> untraced;

    void TearDown() override
    {
        // The lists must go while the collector they were made with still exists; as members they
        // would otherwise outlive the base TearDown.
        traced.reset();
        untraced.reset();
        ListFixture::TearDown();
    }
};

struct MisuseCase {
    const char* name;
    std::function<void()> misuse;
};

TEST_F(ListGuardTest, ForgedLengthsAndBadIndexesStopTheProcess)
{
    // A list of two entries has room for at least four, so a forged length of 3 would pass a check
    // against the capacity. It is caught because the block keeps its own guarded record of the
    // length.
    const MisuseCase cases[] = {
        {"header length raised within the room of a traced list",
         [this] {
             auto& list = tracedList(2);
             tracedHeaderOf(list).length = 3;
             list.get(2);
         }},
        {"header length raised within the room of an untraced list",
         [this] {
             auto& list = untracedList(2);
             untracedHeaderOf(list).length = 3;
             list.add(7);
         }},
        {"guard of a traced block rewritten",
         [this] {
             // The reverse case: the header still says 2 while the block's record says 40, and
             // merely asking for the length must notice it.
             auto& list = tracedList(2);
             tracedHeaderOf(list).data->recordLength(40);
             list.length();
         }},
        {"removeAt at the length", [this] { tracedList(2).removeAt(2); }},
        {"removeAt far past the length", [this] { untracedList(2).removeAt(0xffffffff); }},
        {"removeLast on an empty list", [this] { untracedList(0).removeLast(); }},
        {"last on an empty list", [this] { tracedList(0).last(); }},
        {"get at the length", [this] { untracedList(3).get(3); }},
        {"splice deleting past the length", [this] { untracedList(3).splice(2, 0, 2, nullptr); }},
        {"splice from past the other list's end",
         [this] {
             // Two entries are wanted from a list that has one, though the target index 0 is
             // valid.
             DataList<int32_t> from(gc, 0);
             from.add(1);
             untracedList(3).splice(0, 2, 0, from, 0);
         }},
        {"add to a destroyed list",
         [this] {
             auto& list = untracedList(1);
             list.destroy();
             list.add(1);
         }},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty pattern accepts whatever the child prints; what counts is that it dies by
        // SIGABRT and not by another signal or a normal exit.
        EXPECT_EXIT(c.misuse(), ::testing::KilledBySignal(SIGABRT), "");
    }
}

TEST_F(ListGuardTest, LengthsAndRoomsBeyondTheLimitsAreRefusedAsTooLarge)
{
    // Room for 0x1fffffff doubles and the guard needs 0x20000000 * 8 = 0x100000000 bytes, just
    // beyond 32 bits. Setting index 0x7ffffff needs length 0x8000000, the same that setLength asks
    // for directly.
    const MisuseCase cases[] = {
        {"traced room above its limit", [this] { GCList<ConservativeNode> list(gc, 0x20000001); }},
        {"untraced room above its limit", [this] { DataList<double> list(gc, 0x1fffffff); }},
        {"length reaching 0x8000000 by set", [this] { tracedList(0).set(0x7ffffff, nullptr); }},
        {"length reaching 0x8000000 by setLength", [this] { untracedList(0).setLength(0x8000000); }},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The exit code separates a refused size from the abort that a bad guard or index causes.
        EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(kTooLargeExitCode), "");
    }
}

TEST_F(ListGuardTest, DestroyedListHasNoBlockAndLengthZero)
{
    DataList<int32_t>& list = untracedList(3);
    list.destroy();
    EXPECT_TRUE(list.isDestroyed());
    // Length and size can still be asked for without a block, whereas adding aborts.
    EXPECT_EQ(list.length(), 0u);
    EXPECT_EQ(list.byteSize(), 0u);
    list.destroy();
    EXPECT_TRUE(list.isDestroyed()) << "a second destroy does nothing";
}

} // namespace
} // namespace TVgc
