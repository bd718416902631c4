/*
 * Checks that a started ticker keeps raising its flag until it is stopped.
 */
#include "vm/gc/IntervalTicker.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(IntervalTicker, RaisesTheFlagUntilStopped)
{
    std::atomic<int32_t> due{0};
    TVgc::IntervalTicker* ticker = TVgc::IntervalTicker::start(1, &due);
    ASSERT_NE(ticker, nullptr);
    for (int raised = 0; raised < 3;) {
        // The exchange clears the flag, so each count needs a new raise.
        if (due.exchange(0) == 1)
            ++raised;
        else
            std::this_thread::yield();
    }
    ticker->stop();
}

} // namespace
