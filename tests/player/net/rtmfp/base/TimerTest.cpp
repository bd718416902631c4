// Timers on a sorted timer list: order, wrap-around, periods, cancels and
// reschedules from inside onFire, and seeded runs against a priority queue.

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "player/net/rtmfp/base/SortedTimerList.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// A queue on a clock the test sets.
class ClockedTimerList : public SortedTimerList {
public:
    // The clock is 32 bits wide and wraps to zero, which the tests below make use of by starting
    // close to the top.
    uint32_t now() const override { return clock; }
    void changed() override { ++changes; }
    uint32_t clock = 0;
    int changes = 0;
};

// Records its firings, and does what the test asks inside onFire.
class RecordingTimer : public Timer {
public:
    RecordingTimer(std::vector<int>* fired, int name) : m_fired(fired), m_name(name) {}
    void onFire(uint32_t) override
    {
        // The name is recorded before the hook runs, so a timer that cancels itself still counts
        // as fired.
        m_fired->push_back(m_name);
        if (inside)
            inside(this);
    }
    std::function<void(Timer*)> inside;

private:
    std::vector<int>* m_fired;
    int m_name;
};

class TimerTest : public TVgc::HeapFixture {};

TEST_F(TimerTest, DueTimersFireInTimeThenAddressOrderAcrossTheWrap)
{
    std::vector<int> fired;
    // In an array the addresses rise with the index, which gives the timers a known order when
    // their times are equal.
    RecordingTimer timers[3] = {{&fired, 0}, {&fired, 1}, {&fired, 2}};
    ClockedTimerList queue;
    // Sixteen ticks before the wrap: a delay of 0x20 passes zero and lands on 0x10.
    queue.clock = 0xFFFFFFF0;
    ASSERT_TRUE(schedule(&queue, &timers[2], 0x20)) << "0x10, after the wrap";
    // Timer 1 is scheduled before timer 0 with the same delay, so the expected order 0, 1 can't
    // come from the order of scheduling.
    ASSERT_TRUE(schedule(&queue, &timers[1], 5));
    ASSERT_TRUE(schedule(&queue, &timers[0], 5));
    EXPECT_EQ(timers[2].fireTime(), 0x10u);
    // The second argument is the longest wait to report. It is also the answer when nothing is
    // queued, as the 77 below shows.
    EXPECT_EQ(timeToNext(&queue, 1000), 5u);
    queue.clock += 5;
    EXPECT_EQ(timeToNext(&queue, 1000), 0u);
    EXPECT_EQ(fireDue(&queue), 2);
    EXPECT_EQ(fired, (std::vector<int>{0, 1})) << "equal times by address";
    // The clock stands at 0xFFFFFFF5, with 11 ticks left to the wrap and 16 after it, which makes
    // 27.
    EXPECT_EQ(timeToNext(&queue, 1000), 27u);
    EXPECT_EQ(timeToNext(&queue, 10), 10u);
    queue.clock = 0xFFFFFFF0;
    EXPECT_EQ(fireDue(&queue), 0) << "0x10 is 32 later, not long past";
    EXPECT_EQ(timeToNext(&queue, 1000), 32u);
    uint64_t next = 0;
    ASSERT_TRUE(nextFireTime(&queue, &next));
    EXPECT_EQ(next, 0x10u);
    queue.clock = 0x10;
    EXPECT_EQ(fireDue(&queue), 1);
    EXPECT_FALSE(nextFireTime(&queue, &next));
    EXPECT_EQ(timeToNext(&queue, 77), 77u);
    EXPECT_EQ(timers[0].owner(), &queue) << "a fired one-shot keeps its queue";
    // This works without naming a queue because the timer still knows its owner from the first
    // schedule.
    ASSERT_TRUE(timers[0].rescheduleIn(3));
    EXPECT_EQ(queue.count(), 1);
    timers[0].cancel();
    EXPECT_EQ(queue.count(), 0);
}

TEST_F(TimerTest, PeriodsSkipMissedTurnsAndOnFireMayCancelOrReschedule)
{
    // The timers outlive the queue that still holds some of them.
    std::vector<int> fired;
    RecordingTimer periodic(&fired, 1), quitter(&fired, 2), mover(&fired, 3);
    ClockedTimerList queue;
    queue.clock = 900;
    // First due at 1000. At 1350 the turns at 1000, 1100, 1200 and 1300 have passed, but the timer
    // fires once and moves to 1400, which keeps it on its original beat and not at 1450.
    ASSERT_TRUE(schedulePeriodic(&queue, &periodic, 100, 100));
    queue.clock = 1350;
    EXPECT_EQ(fireDue(&queue), 1) << "missed turns are not replayed";
    EXPECT_EQ(periodic.fireTime(), 1400u);
    EXPECT_EQ(queue.count(), 1);

    quitter.inside = [](Timer* self) { self->cancel(); };
    ASSERT_TRUE(schedulePeriodic(&queue, &quitter, 0, 10));
    mover.inside = [](Timer* self) { self->rescheduleIn(500); };
    // With a delay of 0 both new timers are due at 1350 already, while the periodic one waits for
    // 1400, so two fire.
    ASSERT_TRUE(schedulePeriodic(&queue, &mover, 0, 10));
    fired.clear();
    EXPECT_EQ(fireDue(&queue), 2);
    EXPECT_EQ(queue.count(), 2) << "the cancelled one is not queued again";
    EXPECT_TRUE(quitter.cancelled());
    EXPECT_FALSE(schedule(&queue, &quitter, 1)) << "cancelled for good";
    // 1350 + 500 is 1850. The period of 10 must not overwrite a time set from inside onFire.
    EXPECT_EQ(mover.fireTime(), 1850u) << "its own new time, not a period on";

    ClockedTimerList other;
    const uint64_t before = periodic.fireTime();
    // A refused schedule must leave the timer queued where it was, with its time unchanged.
    EXPECT_FALSE(schedule(&other, &periodic, 1)) << "another queue's timer";
    EXPECT_EQ(periodic.fireTime(), before);
    EXPECT_EQ(other.count(), 0);
    EXPECT_FALSE(schedulePeriodic(&queue, &periodic, 1, -1));
    EXPECT_FALSE(schedule(&queue, nullptr, 1));
    EXPECT_FALSE(RecordingTimer(&fired, 9).rescheduleIn(1)) << "no queue";
}

TEST_F(TimerTest, CallbackTimersHoldTheirContextWhenTheyOwnIt)
{
    ClockedTimerList queue;
    // Any counted object would do as context. This one is never scheduled, so its null list is
    // never written to.
    auto* context = new RecordingTimer(nullptr, 0);
    // Static because the callback is a lambda without captures, which can't reach the test's
    // locals.
    static uint32_t heardAt;
    static RefObject* heardContext;
    auto* timer = new CallbackTimer(
        [](Timer*, uint32_t now, RefObject* given) {
            heardAt = now;
            heardContext = given;
        },
        context, true);
    EXPECT_EQ(context->refCount(), 2);
    ASSERT_TRUE(schedule(&queue, timer, 7));
    timer->release();
    // The pointer is good only while the queue holds its reference, so nothing may touch the timer
    // once it has fired.
    EXPECT_EQ(timer->refCount(), 1) << "the queue holds it";
    queue.clock = 7;
    EXPECT_EQ(fireDue(&queue), 1) << "fired, released by the queue, destroyed";
    EXPECT_EQ(heardAt, 7u);
    EXPECT_EQ(heardContext, context);
    // Destroying the timer gave back the reference it held on its context, which leaves the test's
    // own.
    EXPECT_EQ(context->refCount(), 1);
    context->release();
}

// Seeded runs of schedules, cancels and advances of a wrapping clock
// against a priority queue of (due time, order of scheduling).
TEST_F(TimerTest, RandomRunsAgreeWithAPriorityQueue)
{
    for (uint32_t seed : {1u, 2u}) {
        std::mt19937 random(seed);
        ClockedTimerList queue;
        // The wrap is 65536 ticks away, so the run passes it early and goes on for long after.
        queue.clock = 0xFFFF0000u;
        std::vector<int> fired;
        std::vector<RecordingTimer*> timers;
        for (int i = 0; i < 200; ++i)
            timers.push_back(new RecordingTimer(&fired, i));
        std::vector<int64_t> due(timers.size(), -1); // absolute due time, -1 when not queued
        // This clock moves in step with the queue's but in 64 bits, so it never wraps and due
        // times can be compared directly.
        int64_t now = 0xFFFF0000u;
        for (int step = 0; step < 10000; ++step) {
            const int which = int(random() % timers.size());
            switch (random() % 3) {
            case 0: {
                const uint32_t delay = random() % 5000;
                if (!timers[which]->cancelled()) {
                    ASSERT_TRUE(schedule(&queue, timers[which], delay));
                    // Scheduling a timer that is already queued moves it, so the old due time is
                    // simply overwritten.
                    due[which] = now + delay;
                }
                break;
            }
            case 1:
                // A cancel is for good, so only one in eight of these turns does it, to keep
                // timers in play for longer.
                if (random() % 8 == 0) {
                    timers[which]->cancel();
                    due[which] = -1;
                }
                break;
            default: {
                const uint32_t advance = random() % 3000;
                now += advance;
                queue.clock += advance;
                using Entry = std::pair<int64_t, uintptr_t>;
                // std::greater puts the smallest pair on top: the earliest due time, and among
                // equal times the lowest address, which is the order fireDue uses.
                std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> judge;
                for (size_t i = 0; i < timers.size(); ++i) {
                    if (due[i] >= 0 && due[i] <= now)
                        judge.push({due[i], reinterpret_cast<uintptr_t>(timers[i])});
                }
                std::vector<int> expected;
                while (!judge.empty()) {
                    // Finds the timer's index again from its address. Its due time becomes -1
                    // because a one-shot timer leaves the queue when it fires.
                    for (size_t i = 0; i < timers.size(); ++i)
                        if (reinterpret_cast<uintptr_t>(timers[i]) == judge.top().second)
                            expected.push_back(int(i)), due[i] = -1;
                    judge.pop();
                }
                fired.clear();
                ASSERT_EQ(fireDue(&queue), int32_t(expected.size()));
                ASSERT_EQ(fired, expected) << seed << " step " << step;
            }
            }
        }
        for (RecordingTimer* timer : timers) {
            // Cancelling first takes the timer out of the queue, so the release that follows gives
            // up the last reference.
            timer->cancel();
            timer->release();
        }
    }
}

} // namespace
} // namespace coreplayer::rtmfp
