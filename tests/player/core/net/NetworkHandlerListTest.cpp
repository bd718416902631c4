#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "player/core/net/NetworkHandlerList.h"

namespace coreplayer {
namespace {

class ScriptedHandler : public NetworkHandler {
public:
    explicit ScriptedHandler(std::function<bool()> onPoll) : m_onPoll(std::move(onPoll)) {}
    bool poll() override
    {
        ++polls;
        return m_onPoll();
    }
    void notifyFirst() override { ++firstNotices; }
    void notifySecond() override { ++secondNotices; }

    int polls = 0;
    int firstNotices = 0;
    int secondNotices = 0;

private:
    std::function<bool()> m_onPoll;
};

TEST(NetworkHandlerList, APollAnswersWhetherAnyHandlerWorked)
{
    struct Case {
        std::vector<bool> answers;
        bool worked;
    };
    for (const Case& c : {Case{{}, false}, Case{{false}, false}, Case{{false, true, false}, true}, Case{{true, true}, true}}) {
        NetworkHandlerList list;
        std::vector<std::unique_ptr<ScriptedHandler>> handlers;
        for (bool answer : c.answers) {
            handlers.push_back(std::make_unique<ScriptedHandler>([answer] { return answer; }));
            list.add(handlers.back().get());
        }
        EXPECT_EQ(list.pollAll(), c.worked) << c.answers.size();
        // Every handler is polled even after one answered true.
        for (const auto& handler : handlers)
            EXPECT_EQ(handler->polls, 1);
    }
}

TEST(NetworkHandlerList, NoticesReachEveryHandlerAndRemovalTakesEveryEntry)
{
    NetworkHandlerList list;
    ScriptedHandler twice([] { return false; });
    ScriptedHandler once([] { return false; });
    ScriptedHandler never([] { return false; });
    list.add(&twice);
    list.add(&once);
    list.add(&twice);
    list.notifyFirst();
    list.notifySecond();
    list.notifySecond();
    EXPECT_EQ(twice.firstNotices, 2);
    EXPECT_EQ(once.secondNotices, 2);

    list.remove(&never);
    list.remove(&twice);
    list.pollAll();
    EXPECT_EQ(twice.polls, 0);
    EXPECT_EQ(once.polls, 1);
}

TEST(NetworkHandlerList, AHandlerRemovesItselfInsideItsPoll)
{
    NetworkHandlerList list;
    ScriptedHandler* self = nullptr;
    ScriptedHandler leaving([&] {
        list.remove(self);
        return true;
    });
    self = &leaving;
    list.add(&leaving);
    EXPECT_TRUE(list.pollAll());
    EXPECT_FALSE(list.pollAll());
    EXPECT_EQ(leaving.polls, 1);
}

// The remover deletes the handler as soon as removal returns: had it not
// waited, the rest of the poll would touch freed memory.
TEST(NetworkHandlerList, RemovalWaitsForAnotherThreadsPoll)
{
    NetworkHandlerList list;
    std::latch polling(1);
    std::latch removing(1);
    std::atomic<bool> removed{false};
    bool removedDuringPoll = true;
    auto* handler = new ScriptedHandler([&] {
        polling.count_down();
        removing.wait();
        removedDuringPoll = removed.load();
        return true;
    });
    list.add(handler);
    std::thread poller([&] { list.pollAll(); });
    polling.wait();
    std::thread remover([&] {
        removing.count_down();
        list.remove(handler);
        removed = true;
        delete handler;
    });
    remover.join();
    poller.join();
    EXPECT_FALSE(removedDuringPoll);
    EXPECT_FALSE(list.pollAll());
}

} // namespace
} // namespace coreplayer
