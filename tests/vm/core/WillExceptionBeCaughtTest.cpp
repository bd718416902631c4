/*
 * Checks how the core predicts whether an exception will be caught, and what the debugger hears as
 * a result. The first test asks for the prediction directly over chains of try frames it builds
 * itself. The others raise real exceptions inside nested catchIn() calls and then look at the
 * debugger's notices and the record's flags.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ExceptionTestSupport.h"

namespace razuvez {
namespace {

using WillExceptionBeCaughtTest = ExceptionFixture;

struct KindsCase {
    // Outermost first.
    std::vector<int32_t> kinds;
    bool caught;
};

constexpr int32_t kAll = TryFrame::kCatchesAll;
constexpr int32_t kAllToo = TryFrame::kCatchesAllToo;
constexpr int32_t kStop = TryFrame::kNotCaught;
constexpr int32_t kPass = TryFrame::kTransparent;
constexpr int32_t kScript = TryFrame::kScriptCode;

TEST_F(WillExceptionBeCaughtTest, AnswerFollowsTheFrameKindsFromTheInnermost)
{
    // The search goes outward from the last kind listed. A transparent frame is passed over, as is
    // a script frame without a handler; a catching frame answers true, a stopping one false, and
    // running out of frames false. So {kAll, kPass} passes kPass and ends at kAll with true, while
    // {kAll, kStop} ends at once with false.
    const KindsCase cases[] = {
        {{}, false},
        {{kAll}, true},
        {{kAllToo}, true},
        {{kStop}, false},
        {{kPass}, false},
        // No method frame on the call stack has a handler.
        {{kScript}, false},
        {{kAll, kPass}, true},
        {{kAll, kPass, kPass}, true},
        {{kAll, kScript}, true},
        {{kAll, kStop}, false},
        {{kStop, kAll}, true},
        {{kStop, kPass, kAllToo}, true},
    };
    for (const KindsCase& c : cases) {
        ExceptionRecord* record = ExceptionRecord::create(core, trueAtom);
        // Must be at least as long as the longest case, which has three kinds.
        std::array<TryFrame, 4> frames;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            frames[i].enter(core);
            frames[i].setKind(c.kinds[i]);
        }
        EXPECT_EQ(core->willExceptionBeCaught(record), c.caught) << testing::PrintToString(c.kinds);
        // The prediction depends on the frames alone, so marking the record as not catchable must
        // not change it.
        record->setFlag(ExceptionRecord::kNotCatchable);
        EXPECT_EQ(core->willExceptionBeCaught(record), c.caught) << "not catchable";
        // Frames are left in the reverse of the order they were entered, innermost first. The
        // decrement inside the condition lets the unsigned index reach 0 and stop there.
        for (size_t i = c.kinds.size(); i-- > 0;)
            frames[i].leave();
    }
}

// Raises the record inside a frame of the kind nested in a frame that catches all.
void raiseInside(VmCore* core, int32_t innerKind, ExceptionRecord* record)
{
    // The inner kind decides the prediction: kStop ends the search there, while kPass lets it go
    // on to the outer frame, which catches.
    catchIn(core, TryFrame::kCatchesAll, [&] { catchIn(core, innerKind, [&] { core->raiseException(record); }); });
}

TEST_F(WillExceptionBeCaughtTest, DebuggerHearsOfExceptionsThatWillNotBeCaught)
{
    struct Case {
        int32_t innerKind;
        bool hearsEvery;
        bool answer;
        bool told;
        bool toldCaught;
        bool seenAfter;
    };
    // A notice is given when the exception will not be caught, or for every exception when
    // hearsEvery is set. The seen mark needs both a notice and a true answer: the second row is
    // told but stays unmarked, and the third would answer true but is never asked.
    const Case cases[] = {
        // The innermost frame ends the search though an outer one catches.
        {kStop, false, true, true, false, true},
        {kStop, false, false, true, false, false},
        {kPass, false, true, false, false, false},
        {kPass, true, true, true, true, true},
        {kPass, true, false, true, true, false},
    };
    attachDebugger();
    for (const Case& c : cases) {
        debugger->notices.clear();
        debugger->answer = c.answer;
        core->setDebuggerHearsEveryException(c.hearsEvery);
        // A new record for each case, so that a seen mark from an earlier one cannot carry over.
        ExceptionRecord* record = ExceptionRecord::create(core, falseAtom);
        raiseInside(core, c.innerKind, record);

        ASSERT_EQ(debugger->notices.size(), c.told ? 1u : 0u) << c.innerKind << c.hearsEvery << c.answer;
        if (c.told) {
            EXPECT_EQ(debugger->notices[0].record, record);
            EXPECT_EQ(debugger->notices[0].willBeCaught, c.toldCaught);
        }
        EXPECT_EQ(record->hasFlag(ExceptionRecord::kSeenByDebugger), c.seenAfter);
    }
}

TEST_F(WillExceptionBeCaughtTest, RethrownRecordTheDebuggerSawIsNotReportedAgain)
{
    attachDebugger();
    ExceptionRecord* record = ExceptionRecord::create(core, falseAtom);
    ExceptionRecord* landed = catchIn(core, kAll, [&] {
        // The inner catchIn() hands back the record that landed there; raising it again one frame
        // further out must end with the same record and still only one notice.
        ExceptionRecord* first = catchIn(core, kStop, [&] { core->raiseException(record); });
        core->raiseException(first);
    });
    EXPECT_EQ(landed, record);
    EXPECT_EQ(debugger->notices.size(), 1u);
}

TEST_F(WillExceptionBeCaughtTest, WithoutADebuggerTheRecordIsNeverMarkedSeen)
{
    ExceptionRecord* record = ExceptionRecord::create(core, falseAtom);
    raiseInside(core, kStop, record);
    // The whole flag word is compared, so the raise may not leave any other flag behind either.
    EXPECT_EQ(record->flags(), 0u);
}

} // namespace
} // namespace razuvez
