// An asynchronous connection's manager: a cancel takes effect once the
// operations queued before it have run, rolls the open transaction back on
// the work thread and reaches the player's thread once however often it was
// asked for; the registered handle survives an idle shutdown and is closed
// as the thread ends after a real one, also at the player's teardown.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "player/core/util/ScopedLock.h"
#include "player/storage/sql/SQLWorkManager.h"
#include "player/storage/sql/SqliteLayer.h"
#include "tests/Eventually.h"
#include "tests/player/core/RecordingPlayer.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

struct Log {
    void add(const std::string& line)
    {
        const std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    }
    std::vector<std::string> snapshot()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// An operation that runs until the test lets it go, or its manager shuts
// down.
class GatedJob final : public BackgroundJob {
public:
    explicit GatedJob(Log& log) : log(log) {}
    void run(BackgroundJobContext&) override
    {
        log.add("run");
        std::unique_lock<std::mutex> hold(gateLock);
        gate.wait(hold, [this] { return open; });
    }
    void completed(CorePlayer*) override { log.add("completed"); }
    void cancel() override { letGo(); }
    void letGo()
    {
        const std::lock_guard<std::mutex> hold(gateLock);
        open = true;
        gate.notify_all();
    }

    Log& log;
    std::mutex gateLock;
    std::condition_variable gate;
    bool open = false;
};

class LoggedCancel final : public SQLWorkManager::CancelNotice {
public:
    LoggedCancel(Log& log, std::string responder) : log(log), responder(std::move(responder)) {}
    ~LoggedCancel() override { log.add("gone " + responder); }
    void releaseStatements() override { log.add("release " + responder); }
    void deliverCancel() override { log.add("cancel " + responder); }

    Log& log;
    std::string responder;
};

class SQLWorkManagerTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        run("create table t(x);");
        manager = new SQLWorkManager(player);
        ASSERT_TRUE(manager->start());
    }
    // A test that registers the handle leaves it to the manager.
    void TearDown() override
    {
        if (db && (!manager || manager->openDatabase() != db))
            sqlite3_close(db);
        RecordingPlayerFixture::TearDown();
    }
    void run(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    int rows()
    {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from t", -1, &count, nullptr);
        sqlite3_step(count);
        int answer = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        return answer;
    }
    bool logged(const std::string& line)
    {
        const std::vector<std::string> lines = log.snapshot();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool deliveredUntil(const std::string& line)
    {
        return eventually([&] {
            player->serviceAsync(100);
            return logged(line);
        });
    }

    Log log;
    sqlite3* db = nullptr;
    SQLWorkManager* manager = nullptr;
};

TEST_F(SQLWorkManagerTest, ACancelWaitsForTheQueuedOperationsThenRollsBackAndDeliversOnce)
{
    manager->setOpenDatabase(db);
    run("begin; insert into t values (1);");
    auto* queued = new GatedJob(log);
    manager->submit(queued);
    ASSERT_TRUE(eventually([&] { return logged("run"); }));
    manager->requestCancel(std::make_unique<LoggedCancel>(log, "first"));
    manager->requestCancel(std::make_unique<LoggedCancel>(log, "second"));
    EXPECT_TRUE(manager->isCancelled()) << "what the running operation reads to stop early";
    EXPECT_THAT(log.snapshot(), ElementsAre("run", "gone second")) << "the second cancel joins the first";

    queued->letGo();
    ASSERT_TRUE(eventually([&] { return logged("release first"); })) << "on the work thread, after the operation";
    ASSERT_TRUE(deliveredUntil("cancel first"));
    EXPECT_THAT(log.snapshot(),
                ElementsAre("run", "gone second", "release first", "completed", "cancel first", "gone first"));
    EXPECT_FALSE(manager->isCancelled());
    EXPECT_FALSE(SqliteLayer::hasOpenTransaction(db));
    EXPECT_EQ(rows(), 0) << "the insert was rolled back";

    manager->requestCancel(std::make_unique<LoggedCancel>(log, "third"));
    EXPECT_TRUE(deliveredUntil("cancel third")) << "a cancel on an idle manager wakes it; a delivered one is no more joined";
}

TEST_F(SQLWorkManagerTest, ACancelWithoutATransactionRollsNothingBack)
{
    manager->setOpenDatabase(db);
    run("insert into t values (1);");
    manager->requestCancel(std::make_unique<LoggedCancel>(log, "only"));
    ASSERT_TRUE(deliveredUntil("cancel only"));
    EXPECT_EQ(rows(), 1);
}

TEST_F(SQLWorkManagerTest, AnIdleShutdownLeavesTheHandleOpen)
{
    manager->setOpenDatabase(db);
    const uint64_t id = manager->id();
    // The idle manager is cancelled, and deleted once its thread has ended.
    // The clock moves on until the worker, which may not be waiting yet,
    // has seen ten idle seconds.
    ASSERT_TRUE(eventually([&] {
        clock.advanceMs(BackgroundWorkManager::kIdleTimeoutMs);
        player->serviceAsync(100);
        return globals->asyncTasks().find(id) == nullptr;
    }));
    manager = nullptr;
    run("insert into t values (2);");
    EXPECT_EQ(rows(), 1) << "the handle still works";
    sqlite3_close(db);
    db = nullptr;
}

TEST_F(SQLWorkManagerTest, ShuttingDownClosesTheRegisteredHandle)
{
    manager->setOpenDatabase(db);
    manager->shutdown();
    // Closed by the thread as it ends; left open, it would show as a leak.
    EXPECT_TRUE(eventually([&] { return manager->openDatabase() == nullptr; }));
    db = nullptr;
}

} // namespace
} // namespace coreplayer
