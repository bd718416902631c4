/*
 * Exercises the chain of TryFrame objects that a core keeps for its exceptions. Entering links a
 * frame in front of the current one and saves the core's call stack top, frame link head and
 * scratch memory mark; leaving or catching unlinks it and puts back what it saved. Most tests
 * throw through catchIn, which opens a frame, runs a body and hands back the caught record, while
 * one calls setjmp itself to reach the steps in between. Frames must be left in the reverse order
 * of entering.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "ExceptionTestSupport.h"
#include "vm/core/CallStackEntry.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/gc/GC.h"

namespace razuvez {
namespace {

using TryFrameTest = ExceptionFixture;

// Stand-ins for records of the call stack and the frame links: the frames
// only save and restore the pointers.
template <typename T>
T* fakeRecord(uintptr_t n)
{
    // Multiples of 16 give distinct, aligned addresses, non-null for n above 0: 2 becomes address
    // 32. Nothing may dereference them.
    return reinterpret_cast<T*>(n * 16);
}

TEST_F(TryFrameTest, FramesNestInnermostFirstAndUnlinkInReverse)
{
    TryFrame outer, middle, inner;
    outer.enter(core);
    middle.enter(core);
    inner.enter(core);
    EXPECT_EQ(core->tryFrame(), &inner);
    EXPECT_EQ(inner.next(), &middle);
    EXPECT_EQ(middle.next(), &outer);
    EXPECT_EQ(outer.next(), nullptr);
    EXPECT_EQ(inner.kind(), TryFrame::kScriptCode);
    // Counts only frames entered while the chain was empty, so three nested enters add one. The
    // enter of "again" below finds the chain empty once more and makes it 2.
    EXPECT_EQ(core->firstTryFrames, 1);

    inner.leave();
    EXPECT_EQ(core->tryFrame(), &middle);
    middle.leave();
    outer.leave();
    EXPECT_EQ(core->tryFrame(), nullptr);

    TryFrame again;
    again.enter(core);
    EXPECT_EQ(core->firstTryFrames, 2);
}

TEST_F(TryFrameTest, RaiseLandsInTheInnermostFrameAndRethrowInTheNext)
{
    ExceptionRecord* inner = nullptr;
    bool outerBodyFinished = false;
    // The value 7 stops in the first inner frame and the body goes on. The value 8 is caught,
    // raised again and stops one frame further out, whose record is dropped. Only 9 gets to the
    // outer frame; a rethrow that skipped a frame would leave 8 there.
    ExceptionRecord* outer = catchIn(core, TryFrame::kCatchesAll, [&] {
        inner = catchIn(core, TryFrame::kCatchesAll, [&] { core->throwValue(core->atomFromInt32(7)); });
        outerBodyFinished = true;
        catchIn(core, TryFrame::kCatchesAll, [&] {
            ExceptionRecord* caught =
                catchIn(core, TryFrame::kCatchesAll, [&] { core->throwValue(core->atomFromInt32(8)); });
            core->raiseException(caught);
        });
        core->throwValue(core->atomFromInt32(9));
    });

    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->value(), core->atomFromInt32(7));
    EXPECT_TRUE(outerBodyFinished);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->value(), core->atomFromInt32(9));
    EXPECT_EQ(core->tryFrame(), nullptr);
}

TEST_F(TryFrameTest, CatchPutsBackCallStackFrameLinksAndScratchMemory)
{
    // A throw captures the call stack, so the entries must be real ones.
    CallStackEntry outerEntry;
    CallStackEntry innerEntry;
    CallStackEntry* entryAtEntry = &outerEntry;
    AotFrameLink* linkAtEntry = fakeRecord<AotFrameLink>(2);
    core->setCallStackTop(entryAtEntry);
    core->setFrameLinkHead(linkAtEntry);
    TVgc::ScratchMark before;
    // Pushed before the frame opens, so the catch has to return to a mark in the middle of the
    // scratch stack and not just empty it.
    gc->stackAllocPush(64, before);
    const TVgc::ScratchMark markAtEntry = gc->scratchStack().mark();
    const size_t segmentsAtEntry = gc->scratchStack().segmentCount();

    ExceptionRecord* record = catchIn(core, TryFrame::kCatchesAll, [&] {
        core->setCallStackTop(&innerEntry);
        core->setFrameLinkHead(fakeRecord<AotFrameLink>(4));
        TVgc::ScratchMark inside;
        // The throw skips any pop for these two blocks, so the catch alone has to release them,
        // with whatever segments they added.
        gc->stackAllocPush(100000, inside);
        gc->stackAllocPush(16, inside);
        core->throwValue(undefinedAtom);
    });

    ASSERT_NE(record, nullptr);
    EXPECT_EQ(core->callStackTop(), entryAtEntry);
    EXPECT_EQ(core->frameLinkHead(), linkAtEntry);
    EXPECT_EQ(gc->scratchStack().mark().top, markAtEntry.top);
    EXPECT_EQ(gc->scratchStack().segmentCount(), segmentsAtEntry);
    gc->stackAllocPop(before);
}

TEST_F(TryFrameTest, NormalLeaveCutsFrameLinksButLeavesTheCallStackToItsEntries)
{
    core->setFrameLinkHead(fakeRecord<AotFrameLink>(1));
    const TVgc::ScratchMark markAtEntry = gc->scratchStack().mark();
    TryFrame frame;
    frame.enter(core);
    core->setFrameLinkHead(fakeRecord<AotFrameLink>(2));
    // A fake entry will do here because nothing is thrown and so nothing walks the call stack. It
    // must still be on top after leave(), unlike the frame link.
    core->setCallStackTop(fakeRecord<CallStackEntry>(3));
    TVgc::ScratchMark inside;
    gc->stackAllocPush(32, inside);
    frame.leave();

    EXPECT_EQ(core->frameLinkHead(), fakeRecord<AotFrameLink>(1));
    EXPECT_EQ(core->callStackTop(), fakeRecord<CallStackEntry>(3));
    EXPECT_EQ(gc->scratchStack().mark().top, markAtEntry.top);
}

TEST_F(TryFrameTest, LeavingAgainAfterACatchDisturbsNoLaterFrame)
{
    TryFrame outer;
    outer.enter(core);
    {
        TryFrame caught;
        caught.enter(core);
        caught.setKind(TryFrame::kCatchesAll);
        // setjmp has to be called in this function itself, since its caller must still be active
        // when the throw jumps back. It returns 0 at first and nonzero after the jump.
        if (setjmp(caught.jmpbuf()) == 0)
            core->throwValue(nullObjectAtom);
        // This already unlinks the frame, so the leave() calls that follow find nothing of their
        // own to undo.
        caught.resumeInCatch();
        EXPECT_EQ(core->tryFrame(), &outer);
        caught.leave();
        EXPECT_EQ(core->tryFrame(), &outer);

        TryFrame later;
        later.enter(core);
        // A leave() that simply popped the head of the chain would drop "later" here.
        caught.leave();
        EXPECT_EQ(core->tryFrame(), &later);
    }
    // Both inner frames were left by their destructors.
    EXPECT_EQ(core->tryFrame(), &outer);
}

TEST_F(TryFrameTest, CatchHookHearsTheFrameKind)
{
    for (int32_t kind : {TryFrame::kCatchesAll, TryFrame::kCatchesAllToo, TryFrame::kNotCaught,
                         TryFrame::kTransparent, TryFrame::kScriptCode}) {
        // Emptied each round, so the comparison with a one-element list also fails if the hook is
        // called twice for one throw.
        core->catchKinds.clear();
        catchIn(core, kind, [&] { core->throwValue(trueAtom); });
        EXPECT_EQ(core->catchKinds, std::vector<int32_t>{kind});
    }
}

TEST_F(TryFrameTest, RaisingWithNoFrameOpenStopsTheProcess)
{
    // EXPECT_DEATH matches its pattern against the standard error of the child process, so the
    // core's message has to be sent there. The hook is set inside the statement, which leaves the
    // parent's printing alone.
    const auto toStandardError = [](const char* text) { std::fputs(text, stderr); };
    EXPECT_DEATH(
        {
            setPrintHook(toStandardError);
            core->throwValue(falseAtom);
        },
        "no try frame open");
}

} // namespace
} // namespace razuvez
