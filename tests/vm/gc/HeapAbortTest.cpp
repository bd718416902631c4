/*
 * Drives the heap's fatal exits and checks where control ends up. With an entry frame the abort
 * prints its message, unwinds the tracked objects and jumps to the outermost frame's setjmp;
 * without one, or with an exit code configured, the process ends. The last case follows the
 * aborted heap itself, which refuses new threads and lives on while a destruction hold is in
 * place.
 */
#include "HeapFixture.h"

#include <thread>

#include "vm/gc/AbortUnwindObject.h"
#include "vm/gc/HeapEntryFrame.h"

namespace TVgc {
namespace {

// Stands for a held lock: the abort must release it before the jump.
class HeldLock : public AbortUnwindObject {
public:
    void unwind() override
    {
        // Counted so that the test can tell one unwind from none or two. Unregistering from inside
        // the call means the frame must cope with its list changing while it unwinds.
        ++unwinds;
        if (frame)
            frame->forgetLock(this);
    }

    HeapEntryFrame* frame = nullptr;  // set: the lock unregisters itself
    int unwinds = 0;
};

using Fatal = void (*)();

struct AbortCase {
    const char* name;
    Fatal fail;
    const char* message;
};

// GoogleTest finds this overload and shows the case name in its output instead of the raw bytes of
// the struct.
void PrintTo(const AbortCase& c, std::ostream* out)
{
    *out << c.name;
}

void outOfMemory() { GCHeap::abortOutOfMemory(); }
void tooLarge() { GCHeap::failTooLarge(); }
void inconsistent() { GCHeap::failInconsistentState("Failed to abort"); }

// Each expected text is the complete output. The two specific failures print their own line first
// and then share the out-of-memory line.
const AbortCase kAbortCases[] = {
    {"OutOfMemory", outOfMemory, "error: out of memory\n"},
    {"TooLarge", tooLarge,
     "Implementation limit exceeded: attempting to allocate too-large object\nerror: out of memory\n"},
    {"Inconsistent", inconsistent, "Inconsistent heap state: Failed to abort\nerror: out of memory\n"},
};

class HeapAbortTest : public HeapFixture, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(HeapAbortTest, PrintsItsMessageReleasesTheLocksAndJumpsToTheOutermostFrame)
{
    PrintCapture capture;
    HeldLock unregistersItself;
    HeldLock stays;
    // Changed after setjmp and read after the jump back; without volatile its value would be
    // indeterminate.
    volatile bool jumped = false;
    {
        HeapEntryFrame outer;
        unregistersItself.frame = &outer;
        outer.trackLock(&stays);
        outer.trackLock(&unregistersItself);
        if (setjmp(outer.jmpbuf()) == 0) {
            // The failure happens under a nested frame, yet control must return to the setjmp of
            // the outer one.
            HeapEntryFrame inner;
            GetParam().fail();
        } else {
            jumped = true;
        }
        // This object does not unregister itself, so the frame has to drop it; the other one has
        // already left the list by its own call.
        EXPECT_FALSE(outer.isTracked(&stays));
        EXPECT_FALSE(outer.isTracked(&unregistersItself));
    }
    EXPECT_TRUE(jumped);
    EXPECT_EQ(unregistersItself.unwinds, 1);
    EXPECT_EQ(stays.unwinds, 1);
    EXPECT_EQ(PrintCapture::text(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(EveryFatalCondition, HeapAbortTest, ::testing::ValuesIn(kAbortCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HeapAbortEndingTest : public HeapFixture {};

TEST_F(HeapAbortEndingTest, ConfiguredExitCodeEndsTheProcessBeforeAnyUnwinding)
{
    HeapSettings exiting;
    exiting.oomExitCode = 128;
    restart(exiting);
    // The frame would allow a jump, and landing there would exit with 1. Status 128 therefore
    // shows that the exit came first.
    EXPECT_EXIT(
        {
            HeapEntryFrame frame;
            if (setjmp(frame.jmpbuf()) == 0)
                GCHeap::abortOutOfMemory();
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(128), "");
}

TEST_F(HeapAbortEndingTest, WithoutAnEntryFrameTheProcessStops)
{
    // The hook sends heap messages to stderr, since that is the stream a death test matches
    // against.
    EXPECT_DEATH(
        {
            razuvez::setPrintHook([](const char* text) { std::fputs(text, stderr); });
            GCHeap::abortOutOfMemory();
        },
        "error: out of memory\n");
}

TEST_F(HeapAbortEndingTest, AbortedHeapRefusesThreadsWithoutAFrameUntilItIsGone)
{
    RecordingListener listener;
    heap->addOOMListener(&listener);
    // Keeps the heap alive after the frame closes, so the pointer and the refusal can still be
    // checked below.
    heap->holdDestruction();
    {
        HeapEntryFrame frame;
        if (setjmp(frame.jmpbuf()) == 0)
            GCHeap::abortOutOfMemory();
        EXPECT_FALSE(GCHeap::entryRefused()) << "a thread inside its frame may go on";
        bool refusedElsewhere = false;
        // The new thread opens no frame, so it gets the refusal while the current thread, inside
        // its frame, does not.
        std::thread other([&] { refusedElsewhere = GCHeap::entryRefused(); });
        other.join();
        EXPECT_TRUE(refusedElsewhere);
    }
    EXPECT_EQ(GCHeap::instance(), heap) << "a destruction hold keeps the aborted heap";
    EXPECT_EQ(listener.calls, (std::vector<RecordingListener::Call>{{kMemoryAbort, kMemoryAbort}}));
    // The same thread is refused now that it has left its frame.
    EXPECT_TRUE(GCHeap::entryRefused());
    heap->releaseDestructionHold();
}

} // namespace
} // namespace TVgc
