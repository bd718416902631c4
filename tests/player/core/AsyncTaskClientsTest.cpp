/*
 * Checks what the task list and the player do with tasks that have a client, a stream or a native
 * object: closing, aborting, cancelling, purging, iterating and feeding them. The test doubles
 * write a line to the fixture's journal when they are called. Most tests create tasks, clear the
 * journal, make one call on the list or the player and compare the lines, so both the choice of
 * tasks and the order of steps are checked. The list is walked newest first, which is why the
 * expected lines run against the order of creation.
 */
#include "RecordingPlayer.h"

#include <functional>

#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/PlayerAsyncTaskIterator.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

class JournalStream : public ClientStream {
public:
    JournalStream(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    bool mayStayOpen() override
    {
        // The question is journalled apart from the closing, so a test can tell a stream that was
        // asked and kept from one that was passed over.
        journal.push_back("may stay open? " + name);
        return staysOpen;
    }
    void close() override { journal.push_back("close stream " + name); }
    // The default of 0 matches no lookup made here, as the tests search for a nonzero address.
    bool ownsPlatformObject(uint64_t address) const override { return address == owned; }

    Journal& journal;
    std::string name;
    bool staysOpen = false;
    uint64_t owned = 0;
};

class JournalClient : public AsyncTaskClient {
public:
    JournalClient(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    // Null until giveStream() is called, which is how a test gets a client without a stream.
    ClientStream* stream() override { return clientStream.get(); }
    void close() override { journal.push_back("close client " + name); }
    void abort(int32_t code) override { journal.push_back("abort client " + name + " " + std::to_string(code)); }
    void deliverBuffered() override
    {
        // Written before the hook runs, so whatever the hook causes appears after this line in the
        // journal.
        journal.push_back("deliver buffered " + name);
        if (onDeliver)
            onDeliver();
    }

    Journal& journal;
    std::string name;
    std::unique_ptr<JournalStream> clientStream;
    std::function<void()> onDeliver;
};

class JournalNative : public NativeTaskObject {
public:
    JournalNative(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    void stop() override { journal.push_back("stop native " + name); }

    Journal& journal;
    std::string name;
};

// A task with a client, which may have a stream, and a native object.
class ClientTask : public JournalTask {
public:
    ClientTask(PlayerAsyncTaskList& list, CorePlayer* owner, Journal& journal, const std::string& name)
        : JournalTask(list, owner, journal, name), taskClient(journal, name), native(journal, name)
    {
    }
    AsyncTaskClient* client() override { return &taskClient; }
    NativeTaskObject* nativeObject() override { return &native; }

    // Puts a stream into the client, replacing and destroying an earlier one. The reference lasts
    // as long as the client keeps that stream, so it must not be used once the task has been
    // deleted.
    JournalStream& giveStream()
    {
        taskClient.clientStream = std::make_unique<JournalStream>(journal, name);
        return *taskClient.clientStream;
    }

    JournalClient taskClient;
    JournalNative native;
};

class AsyncTaskClientsTest : public RecordingPlayerFixture {
protected:
    ClientTask* newClientTask(CorePlayer* owner, const std::string& name)
    {
        // Nobody here deletes the task: it is given to the list, whose purge and teardown produce
        // the "delete" lines.
        return new ClientTask(globals->asyncTasks(), owner, journal, name);
    }
};

TEST_F(AsyncTaskClientsTest, ReleasingClientStreamsClosesThoseOfThePlayerThatMayNotStayOpen)
{
    RecordingPlayer* other = makePlayer(player);
    newClientTask(player, "open")->giveStream().staysOpen = true;
    newClientTask(player, "closing")->giveStream();
    newClientTask(player, "streamless");
    newClientTask(other, "other's")->giveStream();
    newTask(player, "clientless");
    journal.clear();
    globals->asyncTasks().releaseClientStreams(player);
    // "open" is asked and kept. The tasks without a stream or client, and the one of the other
    // player, are not even asked.
    EXPECT_THAT(journal, ElementsAre("may stay open? closing", "close stream closing", "may stay open? open"));
}

TEST_F(AsyncTaskClientsTest, AbortForObjectStopsTheTasksBoundToIt)
{
    constexpr uint64_t kObject = 0x1000;
    // A stream that owns the address is closed in both cases. Only with matchPlatformObject do
    // tasks marked with the address count too: one with a stream has that closed, and one without
    // has its native object stopped instead.
    const struct {
        bool matchPlatformObject;
        std::vector<std::string> journal;
    } cases[] = {
        {false, {"close stream owning"}},
        {true, {"close stream marked with stream", "stop native marked", "close stream owning"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matchPlatformObject);
        newClientTask(player, "owning")->giveStream().owned = kObject;
        newClientTask(player, "unbound")->giveStream().owned = 0x2000;
        newClientTask(player, "marked")->setPlatformObject(kObject);
        ClientTask* markedWithStream = newClientTask(player, "marked with stream");
        markedWithStream->setPlatformObject(kObject);
        markedWithStream->giveStream();
        journal.clear();
        globals->asyncTasks().abortForObject(kObject, c.matchPlatformObject);
        EXPECT_EQ(journal, c.journal);
        // Empties the list between cases. Otherwise the second case would also find the "owning"
        // and marked tasks of the first and journal extra lines.
        globals->asyncTasks().cancelAll();
        globals->asyncTasks().purge(nullptr);
    }
}

TEST_F(AsyncTaskClientsTest, StoppingThePlayerClosesEachClientBeforeItsTaskIsCancelled)
{
    newClientTask(player, "idle");
    ClientTask* working = newClientTask(player, "working");
    // Only a working task is told that its player is gone, and only for it does teardown wait; the
    // idle task gets neither line.
    working->startWorking();
    journal.clear();
    globals->asyncTasks().stopPlayer(player);
    // Every task is cancelled before teardown waits for the working one.
    EXPECT_THAT(journal, ElementsAre("player gone working", "close client working", "cancel working",
                                     "close client idle", "cancel idle", "wait 60000", "delete working", "delete idle"));
}

TEST_F(AsyncTaskClientsTest, PurgeAbortsTheStreamsOfKeptTasksWhoseOwnerStopsOrAborts)
{
    const struct {
        const char* state;
        bool tearingDown;
        bool aborting;
        std::vector<std::string> journal;
    } cases[] = {
        {"running", false, false, {}},
        {"tearing down", true, false, {"abort client streamed 0"}},
        {"aborting", false, true, {"abort client streamed 0"}},
    };
    // Neither task is cancelled, so both survive all three purges and serve every case. The
    // streamless one is never aborted, whatever the state of its owner.
    newClientTask(player, "streamed")->giveStream();
    newClientTask(player, "streamless");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        player->life().tearingDown = c.tearingDown;
        player->setAborting(c.aborting);
        journal.clear();
        globals->asyncTasks().purge(player);
        EXPECT_EQ(journal, c.journal);
    }
    player->life().tearingDown = false;
    player->setAborting(false);
}

TEST_F(AsyncTaskClientsTest, IteratorWalksThePlayersTasksOrEveryTaskNewestFirst)
{
    RecordingPlayer* other = makePlayer(player);
    JournalTask* first = newTask(player, "first");
    JournalTask* others = newTask(other, "other's");
    JournalTask* last = newTask(player, "last");
    // A null player makes the iterator walk the tasks of all players; otherwise those of other
    // players are stepped over.
    const struct {
        const char* walk;
        const CorePlayer* player;
        std::vector<PlayerAsyncTask*> tasks;
    } cases[] = {
        {"the player's", player, {last, first}},
        {"every", nullptr, {last, others, first}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        PlayerAsyncTaskIterator walk(globals->asyncTasks(), c.player);
        std::vector<PlayerAsyncTask*> seen;
        while (PlayerAsyncTask* task = walk.next())
            seen.push_back(task);
        EXPECT_EQ(seen, c.tasks);
    }
}

TEST_F(AsyncTaskClientsTest, StreamDataGoesToThePlayersLiveConsumersWithAStream)
{
    RecordingPlayer* other = makePlayer(player);
    newClientTask(player, "first")->giveStream();
    newClientTask(player, "streamless");
    newTask(player, "clientless");
    newClientTask(other, "other's")->giveStream();
    ClientTask* cancelled = newClientTask(player, "cancelled");
    cancelled->giveStream();
    // Being cancelled is enough to miss the data, even though this task still has a stream.
    cancelled->cancel();
    newClientTask(player, "last")->giveStream();
    journal.clear();
    player->deliverStreamData();
    EXPECT_THAT(journal, ElementsAre("deliver buffered last", "deliver buffered first"));
}

TEST_F(AsyncTaskClientsTest, ConsumerThatPurgesTheListDuringDeliveryEndsNoWalk)
{
    ClientTask* purged = newClientTask(player, "purged");
    purged->giveStream();
    newClientTask(player, "kept")->giveStream();
    ClientTask* purging = newClientTask(player, "purging");
    purging->giveStream();
    // The walk starts with "purging", the newest, while "purged", the oldest, is still ahead.
    // Deleting that one in mid-walk must neither stop delivery to "kept" nor leave the walk
    // stepping onto a deleted task.
    purging->taskClient.onDeliver = [&] {
        purged->cancel();
        globals->asyncTasks().purge(nullptr);
    };
    journal.clear();
    player->deliverStreamData();
    EXPECT_THAT(journal, ElementsAre("deliver buffered purging", "cancel purged", "delete purged",
                                     "deliver buffered kept"));
}

TEST_F(AsyncTaskClientsTest, NoStreamDataWhileThePlayerStopsOrAborts)
{
    // Either flag alone holds the data back, so each is tried without the other.
    const struct {
        const char* state;
        bool tearingDown;
        bool aborting;
    } cases[] = {{"tearing down", true, false}, {"aborting", false, true}};
    newClientTask(player, "streamed")->giveStream();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        player->life().tearingDown = c.tearingDown;
        player->setAborting(c.aborting);
        journal.clear();
        player->deliverStreamData();
        EXPECT_TRUE(journal.empty());
    }
    player->life().tearingDown = false;
    player->setAborting(false);
}

} // namespace
} // namespace coreplayer
