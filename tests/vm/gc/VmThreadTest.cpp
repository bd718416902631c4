#include "vm/gc/VmThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class Body : public TVgc::VmRunnable {
public:
    void run() override
    {
        m_current = TVgc::VmThread::current();
        while (m_gated && !m_gateOpen.load())
            std::this_thread::yield();
        m_ran = true;
    }

    void closeGate() { m_gated = true; }
    void openGate() { m_gateOpen = true; }
    bool ran() const { return m_ran; }
    TVgc::VmThread* current() const { return m_current; }

private:
    bool m_gated = false;
    std::atomic<bool> m_gateOpen{false};
    std::atomic<bool> m_ran{false};
    TVgc::VmThread* m_current = nullptr;
};

int numberOf(const TVgc::VmThread& thread)
{
    int number = 0;
    EXPECT_EQ(std::sscanf(thread.name(), "Thread-%d", &number), 1) << thread.name();
    return number;
}

TEST(VmThread, ThreadsAreNumberedInOrderOfCreation)
{
    Body body;
    TVgc::VmThread first(&body);
    TVgc::VmThread second(&body);
    EXPECT_EQ(numberOf(second), numberOf(first) + 1);
    EXPECT_EQ(std::string(first.name()), "Thread-" + std::to_string(numberOf(first)));
}

TEST(VmThread, FirstThreadOfTheProcessIsNumberOne)
{
    // A fresh process, whatever other tests of this program already created.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Body body;
            TVgc::VmThread thread(&body);
            std::exit(std::strcmp(thread.name(), "Thread-1") == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(VmThread, KeepsItsOwnCopyOfTheName)
{
    Body body;
    TVgc::VmThread thread(&body);
    char name[] = "ScriptTimeout";
    thread.setName(name);
    name[0] = 'X';
    EXPECT_STREQ(thread.name(), "ScriptTimeout");
}

TEST(VmThread, RunsTheBodyOnItsOwnThreadAndJoins)
{
    Body body;
    TVgc::VmThread thread(&body);
    EXPECT_EQ(thread.state(), TVgc::VmThread::kNotStarted);
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_TRUE(body.ran());
    EXPECT_EQ(body.current(), &thread);
    EXPECT_EQ(thread.state(), TVgc::VmThread::kFinished);
    EXPECT_EQ(TVgc::VmThread::current(), nullptr);
}

TEST(VmThread, JoinOfAFinishedThreadReturnsAtOnceAndStartIsRefused)
{
    Body body;
    TVgc::VmThread thread(&body);
    ASSERT_TRUE(thread.start());
    thread.join();
    thread.join();
    EXPECT_FALSE(thread.start());
    EXPECT_EQ(thread.state(), TVgc::VmThread::kFinished);
}

TEST(VmThread, DestructionWaitsForTheBody)
{
    Body body;
    body.closeGate();
    {
        TVgc::VmThread thread(&body);
        ASSERT_TRUE(thread.start());
        body.openGate();
    }
    EXPECT_TRUE(body.ran());
}

TEST(VmThread, DestructionWaitsForEveryJoiner)
{
    Body body;
    body.closeGate();
    std::atomic<int> joined{0};
    std::vector<std::thread> joiners;
    {
        TVgc::VmThread thread(&body);
        ASSERT_TRUE(thread.start());
        for (int i = 0; i < 4; ++i)
            joiners.emplace_back([&] {
                thread.join();
                joined.fetch_add(1);
            });
        while (thread.joinerCount() != 4)
            std::this_thread::yield();
        body.openGate();
    }
    for (std::thread& joiner : joiners)
        joiner.join();
    EXPECT_EQ(joined.load(), 4);
}

} // namespace
