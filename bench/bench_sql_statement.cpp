// SQLStatement as an application's code drives it, against the same work
// through SQLite's own calls in the same program, on in-memory databases:
// 100,000 inserts with three parameters in one transaction, and a
// 100,000-row select read whole into rows, synchronously and asynchronously
// (in pages of 51,200 bytes). Besides the ratios: the round trip of an
// asynchronous "select 1", from execute to its "result" event.
// Goals: at most 3 times SQLite's time for the inserts, 4 times for the
// selects.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/ApiIndices.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/gc/GCRoot.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Runs the same inserts and selects through two drivers: SqlScene, which scripts connections and
// statements inside a test player, and SqliteYardstick, which calls SQLite directly. Both fill a
// table big with the same SQL before timing starts, and the insert benchmarks use a separate table
// t that is made anew each iteration. The benchmark functions are plain functions and reach the
// drivers through two global pointers, so both must be set before a benchmark runs. Each driver
// method checks its own result, and a false return ends that benchmark with an error instead of a
// time.
constexpr int32_t kRows = 100000;
// Must agree with the n % 100 in kFill, so that inserted and selected texts are alike: row 12345
// has name-45 in both.
constexpr int32_t kTexts = 100;
constexpr const char* kInsert = "insert into t values (:a, :b, :c)";
constexpr const char* kSelect = "select a, b, c from big";
constexpr const char* kCreate = "create table big(a integer, b text, c real)";
// The recursion counts n from 0 to 99999, which is kRows rows; change the two together, or the row
// checks after a select fail. Row 7 becomes 7, name-7, 3.5.
constexpr const char* kFill = "with recursive k(n) as (select 0 union all select n + 1 from k where n < 99999) "
                              "insert into big select n, 'name-' || (n % 100), n * 0.5 from k";

std::string textOf(int32_t row) { return "name-" + std::to_string(row % kTexts); }

class SqlGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

// One synchronous and one asynchronous connection of the application's
// code, each over its own in-memory database holding the select's rows.
class SqlScene : public bench::ApplicationHeapScene<RecordingFixture<ApiCallFixture>> {
public:
    using ApiCallFixture::raised;

    // Returns true only when nothing was raised, both connections opened and both tables were
    // filled.
    bool start()
    {
        SetUp();
        // Registers the whole slot array with the collector before the first statement is made, so
        // that an object stored in a slot counts as live from then on.
        m_liveRoot = std::make_unique<TVgc::GCRoot>(gc, m_live, sizeof m_live);
        appHost = std::make_unique<RuntimeHost>("/nonexistent/app", "/nonexistent/storage");
        core->setAppHost(appHost.get());
        bool opened = false;
        const bool failed = raised([&] {
                                asMovie([&] {
                                    makeTexts();
                                    synchronous = held(construct(classes::zephyl_data_SQLConnection));
                                    call(synchronous, "open", {});
                                    asynchronous = held(construct(classes::zephyl_data_SQLConnection));
                                    // The listener is added before openAsync, so the event cannot
                                    // come unheard.
                                    call(asynchronous, "addEventListener", {str("open"), recorder()});
                                    call(asynchronous, "openAsync", {});
                                });
                                // The wait comes first, so the asynchronous connection is open
                                // before its table is filled. It runs after the movie's code scope
                                // has closed, as each wait here does.
                                opened = waitForEvent() && fill(synchronous, false) && fill(asynchronous, true);
                            }).raised;
        return !failed && opened;
    }

    void stop()
    {
        // The root and the host pointer are undone while the collector and the core they refer to
        // are still up; TearDown comes last.
        m_liveRoot.reset();
        core->setAppHost(nullptr);
        TearDown();
    }

    // A fresh table, then every row inserted by one statement inside one
    // transaction; the table's drop and creation are not timed.
    bool insertRows(benchmark::State& state)
    {
        state.PauseTiming();
        // The statement that creates t runs only if the drop succeeded, and each iteration so
        // starts from an empty table.
        bool done = run(synchronous, "drop table if exists t") && run(synchronous, "create table t(a, b, c)");
        razuvez::Atom insert = razuvez::undefinedAtom;
        razuvez::Atom parameters = razuvez::undefinedAtom;
        asMovie([&] {
            insert = statement(synchronous, kInsert, kWork);
            // The parameters object is fetched once; the timed loop only overwrites its three
            // properties, using the one statement for all rows.
            parameters = get(insert, "parameters");
        });
        // The names carry the colon because that is how kInsert spells its parameters. They are
        // interned here so that the loop does not pay for the lookup.
        razuvez::String* a = core->internLatin1(":a");
        razuvez::String* b = core->internLatin1(":b");
        razuvez::String* c = core->internLatin1(":c");
        // Any collection due for what earlier iterations left happens here, outside the timed
        // part.
        collectIfLarge();
        state.ResumeTiming();
        asMovie([&] {
            // The begin and the commit are timed, as they are in the yardstick. Without the
            // transaction, each insert would be committed on its own.
            call(synchronous, "begin", {});
            for (int32_t row = 0; row < kRows; ++row) {
                toplevel->setPublicProperty(parameters, a, razuvez::intAtom(row));
                // The texts repeat every 100 rows: row 250 sets 250, name-50 and 125.0.
                toplevel->setPublicProperty(parameters, b, texts[row % kTexts]);
                toplevel->setPublicProperty(parameters, c, core->atomFromDouble(row * 0.5));
                call(insert, "execute", {});
            }
            call(synchronous, "commit", {});
        });
        state.PauseTiming();
        // Counting the rows proves that the inserts took effect. It uses the other slot, so the
        // insert statement stays rooted until its release.
        done = done && count(synchronous, "select count(*) as n from t") == kRows;
        release(kWork);
        // Timing is running again when the method returns, as the benchmark loop expects at the
        // end of an iteration.
        state.ResumeTiming();
        return done;
    }

    // The select's rows as the result's objects: on the synchronous
    // connection at once, on the asynchronous one once its "result" came.
    bool selectRows(benchmark::State& state, bool async)
    {
        const razuvez::Atom connection = async ? asynchronous : synchronous;
        razuvez::Atom select = razuvez::undefinedAtom;
        asMovie([&] {
            // The slot keeps the statement alive after this scope ends, through the wait and the
            // reading of its result.
            select = statement(connection, kSelect, kWork);
            if (async)
                call(select, "addEventListener", {str("result"), recorder()});
            call(select, "execute", {});
        });
        // The synchronous execute has finished by now, so only the asynchronous one waits.
        bool done = !async || waitForEvent();
        int32_t rows = 0;
        asMovie([&] {
            const razuvez::Atom data = get(call(select, "getResult", {}), "data");
            rows = int32_t(core->convertToNumber(get(data, "length")));
        });
        state.PauseTiming();
        // The release must precede the collection, or the slot would still keep the statement and
        // its 100,000 rows alive. Both are left out of the time.
        release(kWork);
        collectIfLarge();
        state.ResumeTiming();
        return done && rows == kRows;
    }

    // From execute to the "result" event of a one-row select.
    bool roundTrip()
    {
        razuvez::Atom one = razuvez::undefinedAtom;
        asMovie([&] {
            one = statement(asynchronous, "select 1 as n", kWork);
            call(one, "addEventListener", {str("result"), recorder()});
            call(one, "execute", {});
        });
        const bool done = waitForEvent();
        // Leaves the statement to a later collection, which the benchmark asks for while its timer
        // is paused.
        release(kWork);
        return done;
    }

    void collectGarbage() { collectIfLarge(); }

protected:
    // Uses the member globals, so the player can be made only after the scene has been
    // constructed.
    CorePlayer* makePlayer() override { return globals.createPlatformPlayer(gc); }

private:
    // Runs body with the movie's code context current. The scope is a local object, so the earlier
    // context returns when body ends.
    template <typename Body>
    void asMovie(Body body)
    {
        CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
        body();
    }

    razuvez::Atom construct(uint32_t classId)
    {
        // The first element is the class itself as receiver; the count of 0 passed to construct
        // covers only the arguments after it.
        razuvez::Atom argv[1] = {toplevel->apiClass(classId)->toAtom()};
        return razuvez::atomObject(argv[0])->construct(0, argv);
    }
    // For objects that live as long as the scene: the connections and the texts.
    razuvez::Atom held(razuvez::Atom object) { return hold(razuvez::atomObject(object))->toAtom(); }
    razuvez::Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }

    // The statements in use, each in its slot of the scene's root until
    // released, so that a collection keeps them and later ones free them
    // (the fixture's holds are for good, and a result holds every row).
    enum Slot { kWork, kCheck, kSlots };

    // Makes a statement for the connection and puts it in the slot, which drops whatever the slot
    // held before. Callers that need two statements at once must use different slots.
    razuvez::Atom statement(razuvez::Atom connection, const char* sql, Slot slot)
    {
        const razuvez::Atom made = construct(classes::zephyl_data_SQLStatement);
        // Stored before the properties are set, because making the strings for them can allocate
        // and the statement must already be rooted.
        m_live[slot] = made;
        toplevel->setPublicProperty(made, core->internLatin1("sqlConnection"), connection);
        toplevel->setPublicProperty(made, core->internLatin1("text"), str(sql));
        return made;
    }
    // Only drops the reference; the memory comes back at a later collection.
    void release(Slot slot) { m_live[slot] = razuvez::undefinedAtom; }

    // Makes the 100 strings once, so that the insert loop does not time their creation.
    void makeTexts()
    {
        for (int32_t i = 0; i < kTexts; ++i) {
            const std::string text = textOf(i);
            texts.push_back(held(core->newStringFromUtf8(text.c_str(), int32_t(text.size()))->toAtom()));
        }
    }

    // For the synchronous connection only, since nothing here waits for an event.
    bool run(razuvez::Atom connection, const char* sql)
    {
        bool ran = false;
        asMovie([&] {
            call(statement(connection, sql, kCheck), "execute", {});
            release(kCheck);
            ran = true;
        });
        return ran;
    }

    int32_t count(razuvez::Atom connection, const char* sql)
    {
        int32_t answer = -1;
        asMovie([&] {
            const razuvez::Atom made = statement(connection, sql, kCheck);
            call(made, "execute", {});
            const razuvez::Atom data = get(call(made, "getResult", {}), "data");
            // Reads property n of the first row, so the query must name its column n.
            answer = int32_t(core->convertToNumber(get(toplevel->getPublicProperty(data, core->internInt(0)),
                                                       "n")));
            release(kCheck);
        });
        return answer;
    }

    // The select's table, made by the connection's own statements.
    bool fill(razuvez::Atom connection, bool async)
    {
        // The table must exist before it is filled, so on the asynchronous connection each
        // statement's event is awaited before the next is made. A missing event ends the fill at
        // once.
        for (const char* sql : {kCreate, kFill}) {
            asMovie([&] {
                const razuvez::Atom made = statement(connection, sql, kCheck);
                if (async)
                    call(made, "addEventListener", {str("result"), recorder()});
                call(made, "execute", {});
            });
            const bool done = !async || waitForEvent();
            release(kCheck);
            if (!done)
                return false;
        }
        return true;
    }

    // The player's queue drained until one event was heard, 60 s at most.
    bool waitForEvent()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (heard.empty() && std::chrono::steady_clock::now() < deadline)
            player->serviceAsync(20);
        const bool came = !heard.empty();
        // Forgets what was heard, so the next wait cannot be satisfied by an old event. This works
        // because callers have one awaited event outstanding at a time.
        heard.clear();
        return came;
    }

    SqlGlobals globals;
    std::unique_ptr<RuntimeHost> appHost;
    SandboxedTestMovie movie{"app:/bench.swf"};
    razuvez::Atom synchronous = razuvez::undefinedAtom;
    razuvez::Atom asynchronous = razuvez::undefinedAtom;
    std::vector<razuvez::Atom> texts;
    // The root covers exactly this array by its size, so a new slot added before kSlots is covered
    // too.
    razuvez::Atom m_live[kSlots] = {};
    // Created in start, because the collector it registers with is there only after SetUp.
    std::unique_ptr<TVgc::GCRoot> m_liveRoot;
};

SqlScene* g_scene = nullptr;

// SQLite's own calls on a database of their own holding the same rows.
class SqliteYardstick {
public:
    SqliteYardstick()
    {
        // The steps stop at the first failure, which leaves m_ready false and makes main give up.
        m_ready = sqlite3_open(":memory:", &m_db) == SQLITE_OK &&
                  sqlite3_exec(m_db, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(m_db, kFill, nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int32_t i = 0; i < kTexts; ++i)
            m_texts.push_back(textOf(i));
    }
    // sqlite3_close refuses while statements are unfinalized, so the methods below finalize theirs
    // on the failing paths too.
    ~SqliteYardstick() { sqlite3_close(m_db); }

    bool ready() const { return m_ready; }

    bool insertRows(benchmark::State& state)
    {
        state.PauseTiming();
        bool done = sqlite3_exec(m_db, "drop table if exists t; create table t(a, b, c)", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        done = done && sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_db, kInsert, -1, &insert, nullptr) == SQLITE_OK;
        // The first failure ends the loop through done. If the prepare failed, insert is still
        // null, and finalizing null does nothing.
        for (int32_t row = 0; done && row < kRows; ++row) {
            const std::string& text = m_texts[row % kTexts];
            sqlite3_bind_int(insert, 1, row);
            // SQLITE_STATIC makes SQLite use the text without copying it, which holds because
            // m_texts does not change after construction. Parameters are numbered from 1 in the
            // order they first appear in kInsert.
            sqlite3_bind_text(insert, 2, text.data(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_double(insert, 3, row * 0.5);
            // A stepped statement must be reset before it takes new values; otherwise the next
            // bind is refused.
            done = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        }
        sqlite3_finalize(insert);
        // The commit is the left operand, so it runs even after a failed insert and does not leave
        // the transaction open.
        return sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK && done;
    }

    // Every row read into a record of its own, as the API makes an object of each.
    bool selectRows()
    {
        struct Row {
            int64_t a;
            std::string b;
            double c;
        };
        std::vector<Row> rows;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(m_db, kSelect, -1, &select, nullptr) != SQLITE_OK)
            return false;
        int stepped;
        // The text pointer is valid only until the next step, so the string copies it. The last
        // code is kept to tell the end of the rows from an error.
        while ((stepped = sqlite3_step(select)) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(select, 0),
                            std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                                        size_t(sqlite3_column_bytes(select, 1))),
                            sqlite3_column_double(select, 2)});
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(rows.data());
        return stepped == SQLITE_DONE && rows.size() == size_t(kRows);
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ready = false;
    std::vector<std::string> m_texts;
};

SqliteYardstick* g_sqlite = nullptr;

void setRows(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kRows); }

void BM_StatementInsert(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_scene->insertRows(state))
            return state.SkipWithError("the rows were not inserted");
    setRows(state);
}

void BM_SqliteInsert(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_sqlite->insertRows(state))
            return state.SkipWithError("the rows were not inserted");
    setRows(state);
}

void BM_StatementSelectSync(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_scene->selectRows(state, false))
            return state.SkipWithError("the rows were not read");
    setRows(state);
}

void BM_StatementSelectAsync(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_scene->selectRows(state, true))
            return state.SkipWithError("the rows were not read");
    setRows(state);
}

void BM_SqliteSelect(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_sqlite->selectRows())
            return state.SkipWithError("the rows were not read");
    setRows(state);
}

void BM_AsyncRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_scene->roundTrip())
            return state.SkipWithError("no result came");
        // Each round trip leaves a statement and its result behind; collecting them here keeps
        // that out of the latency.
        state.PauseTiming();
        g_scene->collectGarbage();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A local of main, it outlives the whole benchmark run, so g_sqlite stays valid throughout.
    SqliteYardstick sqlite;
    if (!sqlite.ready()) {
        std::fprintf(stderr, "the yardstick's database could not be made\n");
        return 1;
    }
    g_sqlite = &sqlite;
    return bench::runInScene(argc, argv, g_scene, "SQL statement", [] {
        bench::registerPair("BM_StatementInsert", BM_StatementInsert, "BM_SqliteInsert", BM_SqliteInsert, 0);
        bench::registerPair("BM_StatementSelectSync", BM_StatementSelectSync, "BM_SqliteSelectSync",
                            BM_SqliteSelect, 0);
        // The names in a pair differ only in Statement against Sqlite, the two words given to
        // runWithRatios. The one SQLite select is therefore registered twice, under a name to
        // match each of the two scripted selects.
        bench::registerPair("BM_StatementSelectAsync", BM_StatementSelectAsync, "BM_SqliteSelectAsync",
                            BM_SqliteSelect, 0);
        // Has no SQLite counterpart, so it stands alone: three repetitions, of which only the
        // aggregates are shown.
        benchmark::RegisterBenchmark("BM_AsyncRoundTrip", BM_AsyncRoundTrip)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
        bench::runWithRatios({"Statement", "Sqlite",
                              "time against SQLite's own calls (goal <= 3 for inserts, <= 4 for selects)", false, 24,
                              nullptr});
    });
}
