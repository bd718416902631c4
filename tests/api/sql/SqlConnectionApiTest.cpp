// SQLConnection as an application's code uses it: the checks made before
// any operation, outcomes thrown, given to a responder or dispatched, the
// transaction and savepoint texts, cancel in both modes, the closing state,
// and the files it writes as the sqlite3 command line reads them.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "player/storage/sql/SqliteLayer.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/sql/SqlConnectionFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Adds nothing to its base; it gives these tests a suite name of their own.
class SqlConnectionApiTest : public SqlConnectionFixture {};

TEST_F(SqlConnectionApiTest, OpenChecksItsArgumentsBeforeAnyOperation)
{
    const char* pageSizeError = "ArgumentError: Error #3139";
    // The reference and the key are functions, so each is made only when its case runs, inside the
    // movie's call. The outcome is compared as a prefix, so an error case needs only its type and
    // number, and "undefined" means that the open succeeded.
    const struct {
        const char* what;
        std::function<Atom()> reference;
        const char* mode;
        int32_t pageSize;
        std::function<Atom()> key;
        const char* outcome;
    } cases[] = {
        {"520, a multiple of 8", [&] { return null(); }, "create", 520, [&] { return null(); }, "undefined"},
        {"500", [&] { return null(); }, "create", 500, [&] { return null(); }, pageSizeError},
        {"32776", [&] { return null(); }, "create", 32776, [&] { return null(); }, pageSizeError},
        {"1025", [&] { return null(); }, "create", 1025, [&] { return null(); }, pageSizeError},
        {"read mode takes 1024 only", [&] { return null(); }, "read", 2048, [&] { return null(); }, pageSizeError},
        {"read mode with 1024", [&] { return databaseFile("r.db"); }, "read", 1024, [&] { return null(); }, "undefined"},
        {"another mode", [&] { return null(); }, "write", 1024, [&] { return null(); }, "ArgumentError: Error #3114"},
        {"a String reference", [&] { return str("x.db"); }, "create", 1024, [&] { return null(); },
         "ArgumentError: Error #3113"},
        {"a key for an in-memory database", [&] { return null(); }, "create", 1024,
         [&] { return bytes(16, 1)->toAtom(); }, "ArgumentError: Error #3141"},
        {"a key of 15 bytes", [&] { return databaseFile("k.db"); }, "create", 1024,
         [&] { return bytes(15, 1)->toAtom(); }, "ArgumentError: Error #3140"},
        {"a shared key", [&] { return databaseFile("k.db"); }, "create", 1024,
         [&] {
             // A second ByteArray adopts the buffer of the key, so two objects refer to the same
             // memory by the time the key is checked. The buffer is marked shareable before it is
             // handed over.
             razuvez::ByteArrayObject* shared = bytes(16, 1);
             shared->byteArray().setShareable(true);
             bytes(0, 0)->byteArray().adoptSharedBuffer(shared->byteArray().buffer());
             return shared->toAtom();
         },
         "ArgumentError: Error #3735"},
    };
    // Read mode needs a file that is already there, so the command line makes one before the cases
    // run.
    shell(databasePath("r.db"), "create table t(x)");
    // Files are made as the movie's code makes them.
    for (const auto& c : cases) {
        const Atom connection = newConnection();
        const std::string outcome = asMovie([&] {
            return call(connection, "open", {c.reference(), str(c.mode), flag(false), integer(c.pageSize), c.key()});
        });
        EXPECT_THAT(outcome, StartsWith(c.outcome)) << c.what;
        // A refused open must leave the connection unconnected, so connected is true in just the
        // cases that expect "undefined".
        EXPECT_EQ(text(get(connection, "connected")), std::string(c.outcome) == "undefined" ? "true" : "false")
            << c.what;
        // The cases that name k.db are all refused over their key, and a file appearing here would
        // mean that the database was opened before the key was checked.
        EXPECT_FALSE(std::filesystem::exists(databasePath("k.db"))) << c.what << ": refused before the native";
    }
}

TEST_F(SqlConnectionApiTest, ANewFileIsStampedAndReadBackByTheCommandLine)
{
    const Atom connection = newConnection();
    ASSERT_EQ(invoke(connection, "open", {databaseFile("new.db")}), "undefined");
    EXPECT_EQ(text(get(connection, "pageSize")), "4096") << "1024 sets no page size: SQLite's own stands";
    EXPECT_EQ(text(get(connection, "autoCompact")), "false");
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");
    EXPECT_EQ(text(get(connection, "connected")), "false");
    // The command line reads the file after the close, so the stamp has to be in the file itself
    // and not just in the state of the connection.
    EXPECT_EQ(shell(databasePath("new.db"), "pragma user_version"), "2700000\n");
}

TEST_F(SqlConnectionApiTest, ASynchronousFailureIsThrownUnlessAResponderTakesIt)
{
    const Atom connection = newConnection();
    // Read mode does not create a file, so a missing one is an error, thrown straight from the
    // call.
    const std::string thrown = invoke(connection, "open", {databaseFile("missing.db"), str("read")});
    EXPECT_EQ(thrown, "SQLError: 'Error #3125', details:'Connection closed.', operation:'open', detailID:'1001'");

    const Atom heardBy = responder();
    // The same failure in asynchronous mode: the call itself returns normally and the error
    // reaches the responder later. The connection is used again, so a failed open must leave it
    // ready for another.
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("missing.db"), str("read"), heardBy}), "undefined");
    const std::vector<std::string> heardOutcomes = outcomesAfter(1);
    ASSERT_EQ(heardOutcomes.size(), 1u);
    EXPECT_THAT(heardOutcomes[0], StartsWith("SQLError: 'Error #3125"));
    // A responder is handed the error itself, so detailArguments is read from it directly; it is
    // an Array even when it has nothing to hold.
    EXPECT_EQ(text(get(get(heard[0]->toAtom(), "detailArguments"), "length")), "0");
}

TEST_F(SqlConnectionApiTest, AnAsynchronousFailureNobodyHearsIsTracedAfterTheUncaughtErrorEvent)
{
    const Atom connection = newConnection();
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("missing.db"), str("read")}), "undefined");
    // The failure arrives only while the player is serviced, so the loop keeps servicing it until
    // something is traced.
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(100);
        return !console.empty();
    }));
    EXPECT_THAT(console, StartsWith("Error #2044"));
    EXPECT_THAT(console, HasSubstr(" errorID=3125, operation=open , message=Error #3125"));
    EXPECT_THAT(console, HasSubstr(" , details=Connection closed.\n"));

    // Emptied so that the last check sees only what the second attempt traces.
    console.clear();
    listen(connection, {"error"});
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("missing.db"), str("read")}), "undefined");
    const std::vector<std::string> heardOutcomes = outcomesAfter(1);
    EXPECT_THAT(heardOutcomes, ElementsAre("error"));
    // A listener hears an event, and the error is a property of that event, one step further in
    // than with a responder.
    EXPECT_THAT(text(get(get(heard[0]->toAtom(), "error"), "errorID")), "3125");
    // One listener for the error event is enough to keep the failure out of the trace.
    EXPECT_EQ(console, "");
}

TEST_F(SqlConnectionApiTest, AnAsynchronousOpenOfNullIsAnInMemoryDatabase)
{
    const Atom connection = newConnection();
    listen(connection, {"open", "close"});
    ASSERT_EQ(invoke(connection, "openAsync", {}), "undefined");
    // With no reference at all the open still completes, and the event tells when; connected is
    // checked only after it.
    EXPECT_THAT(outcomesAfter(1), ElementsAre("open"));
    EXPECT_EQ(text(get(connection, "connected")), "true");

    // Closing: connected until the close completes, and no new open meanwhile.
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");
    EXPECT_EQ(text(get(connection, "connected")), "true");
    // The property can still be read while the close is pending, and no rows have been changed.
    EXPECT_EQ(text(get(connection, "totalChanges")), "0");
    EXPECT_THAT(invoke(connection, "open", {}), StartsWith("Error: Error #3101"));
    // The outcomes add up over the test, so the wait is for two: the earlier open and then the
    // close. The refused open in between adds none.
    EXPECT_THAT(outcomesAfter(2), ElementsAre("open", "close"));
    EXPECT_EQ(text(get(connection, "connected")), "false");
}

TEST_F(SqlConnectionApiTest, BeginInsideATransactionSendsNothingButAllowsCommit)
{
    const Atom connection = newConnection();
    listen(connection, {"begin", "commit"});
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // Without a transaction the commit is refused before it becomes an operation, so it adds no
    // event to the list checked below.
    EXPECT_THAT(invoke(connection, "commit", {}), StartsWith("Error: Error #3105"));
    // Outside a transaction the option is checked, and an unknown word is refused.
    EXPECT_THAT(invoke(connection, "begin", {str("sometimes")}), StartsWith("ArgumentError: Error #3112"));
    ASSERT_EQ(invoke(connection, "begin", {str("immediate")}), "undefined");
    EXPECT_EQ(text(get(connection, "inTransaction")), "true");
    ASSERT_EQ(invoke(connection, "begin", {str("sometimes")}), "undefined") << "not checked inside a transaction";
    ASSERT_EQ(invoke(connection, "commit", {}), "undefined");
    // Two calls of begin succeeded but only one event came, which shows that the inner call did
    // nothing. One commit therefore ends the transaction.
    EXPECT_THAT(outcomes(), ElementsAre("begin", "commit"));
    EXPECT_EQ(text(get(connection, "inTransaction")), "false");
    // The commit has cleared the state, so a rollback is refused just as the first commit was.
    EXPECT_THAT(invoke(connection, "rollback", {}), StartsWith("Error: Error #3105"));
}

TEST_F(SqlConnectionApiTest, CommitIsAcceptedRightAfterAQueuedBegin)
{
    const Atom connection = newConnection();
    listen(connection, {"open", "begin", "commit"});
    ASSERT_EQ(invoke(connection, "openAsync", {}), "undefined");
    // The open has to finish first, so that only the begin is still pending when the commit is
    // called.
    ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
    ASSERT_EQ(invoke(connection, "begin", {}), "undefined");
    // Nothing services the player between the two calls. The commit therefore has to be accepted
    // on the strength of the queued begin, since SQLite cannot yet be relied on to report a
    // transaction.
    EXPECT_EQ(invoke(connection, "commit", {}), "undefined") << "before SQLite has started the transaction";
    EXPECT_THAT(outcomesAfter(3), ElementsAre("open", "begin", "commit"));
}

TEST_F(SqlConnectionApiTest, UnnamedSavepointsAreReleasedNewestFirst)
{
    const Atom connection = newConnection();
    listen(connection, {"setSavepoint", "releaseSavepoint"});
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // An empty name is refused, whereas leaving the name out asks for an unnamed savepoint.
    EXPECT_THAT(invoke(connection, "setSavepoint", {str("")}), StartsWith("ArgumentError: Error #3141"));
    ASSERT_EQ(invoke(connection, "setSavepoint", {}), "undefined");
    ASSERT_EQ(invoke(connection, "setSavepoint", {}), "undefined");
    // The stack is now 0, 1, "named". The named one is released first because in SQLite releasing
    // a savepoint also releases those set after it.
    ASSERT_EQ(invoke(connection, "setSavepoint", {str("named")}), "undefined");
    ASSERT_EQ(invoke(connection, "releaseSavepoint", {str("named")}), "undefined");
    // Released in the order 1, 0: releasing 0 first would release 1 with it
    // and fail on 1.
    ASSERT_EQ(invoke(connection, "releaseSavepoint", {}), "undefined");
    ASSERT_EQ(invoke(connection, "releaseSavepoint", {}), "undefined");
    EXPECT_THAT(outcomes(), ElementsAre("setSavepoint", "setSavepoint", "setSavepoint", "releaseSavepoint",
                                        "releaseSavepoint", "releaseSavepoint"));
    // Both unnamed savepoints are gone, so this release gets as far as SQLite, and the failure is
    // an SQLError with SQLite's own text instead of a refused argument.
    const std::string third = invoke(connection, "releaseSavepoint", {});
    EXPECT_THAT(third, StartsWith("SQLError: 'Error #3115"));
    EXPECT_THAT(third, HasSubstr("no such savepoint: "));
    EXPECT_THAT(third, HasSubstr("operation:'releaseSavepoint'"));
}

// A name holding quotes and SQL is one savepoint of that name, for each
// of the three savepoint texts.
TEST_F(SqlConnectionApiTest, ASavepointNameIsQuotedAsOneIdentifier)
{
    const Atom connection = newConnection();
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // Run directly on the SQLite handle, so that the table is there without going through a
    // statement object.
    ASSERT_EQ(runOnHandle(connection, "create table t(x)"), SQLITE_OK);
    // Put into the SQL unescaped, the quote would end the identifier after the letter a, and the
    // drop would then run as a statement of its own.
    const Atom name = str("a\"; drop table t; --");
    ASSERT_EQ(invoke(connection, "setSavepoint", {name}), "undefined");
    EXPECT_EQ(runOnHandle(connection, "select * from t"), SQLITE_OK) << "the table is still there";
    // A second savepoint of the same name nests inside the first. Rolling back to the name goes to
    // the inner one and leaves it on the stack, so two releases are needed afterwards.
    ASSERT_EQ(invoke(connection, "setSavepoint", {name}), "undefined");
    EXPECT_EQ(invoke(connection, "rollbackToSavepoint", {name}), "undefined");
    EXPECT_EQ(invoke(connection, "releaseSavepoint", {name}), "undefined");
    EXPECT_EQ(invoke(connection, "releaseSavepoint", {name}), "undefined") << "the outer one of the same name";
    EXPECT_EQ(runOnHandle(connection, "select * from t"), SQLITE_OK);
    // A savepoint set outside a transaction starts one in SQLite, and releasing the outermost ends
    // it.
    EXPECT_EQ(text(get(connection, "inTransaction")), "false");
}

TEST_F(SqlConnectionApiTest, ColumnNameStyleTakesAnyTextAsTheDefault)
{
    const Atom connection = newConnection();
    // The style can be read before the connection is opened.
    EXPECT_EQ(text(get(connection, "columnNameStyle")), "default");
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // The order matters for "Short": it comes after "long", so reading "default" shows that
    // unknown text resets the style instead of leaving the old one. It also shows that case
    // counts.
    const char* cases[][2] = {{"short", "short"}, {"long", "long"}, {"Short", "default"}, {"default", "default"}};
    for (const auto& c : cases) {
        asMovie([&] {
            // The style is set as a property and not through a method, so the body has no result
            // of its own and returns undefined.
            toplevel->setPublicProperty(connection, core->internLatin1("columnNameStyle"), str(c[0]));
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(text(get(connection, "columnNameStyle")), c[1]) << c[0];
    }
    // Unlike unknown text, null is an error and not another way to ask for the default.
    const std::string refused = asMovie([&] {
        toplevel->setPublicProperty(connection, core->internLatin1("columnNameStyle"), null());
        return razuvez::undefinedAtom;
    });
    EXPECT_THAT(refused, StartsWith("TypeError: Error #2007"));
}

TEST_F(SqlConnectionApiTest, UpdateListenersAreCountedAndNeverBelowZero)
{
    const Atom connection = newConnection();
    const Atom first = recorder();
    const Atom second = recorder();
    invoke(connection, "addEventListener", {str("update"), first});
    invoke(connection, "addEventListener", {str("update"), second});
    invoke(connection, "addEventListener", {str("result"), second});
    // Two listeners for update make 2; the listener for "result" is not counted.
    EXPECT_EQ(native(connection)->updateListenerCount(), 2);
    invoke(connection, "removeEventListener", {str("insert"), first});
    EXPECT_EQ(native(connection)->updateListenerCount(), 2) << "no insert listener was there";
    invoke(connection, "removeEventListener", {str("update"), first});
    invoke(connection, "removeEventListener", {str("update"), second});
    // This listener was removed a moment ago. Counting the removal again would give -1 and put
    // every later count off by one.
    invoke(connection, "removeEventListener", {str("update"), second});
    EXPECT_EQ(native(connection)->updateListenerCount(), 0);
}

TEST_F(SqlConnectionApiTest, CancelRollsBackASynchronousTransaction)
{
    const Atom connection = newConnection();
    listen(connection, {"rollback", "cancel"});
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // Without a transaction the call succeeds and nothing is heard, neither a rollback nor a
    // cancel.
    ASSERT_EQ(invoke(connection, "cancel", {}), "undefined");
    EXPECT_TRUE(outcomes().empty()) << "nothing to roll back";
    ASSERT_EQ(invoke(connection, "begin", {str("immediate")}), "undefined");
    ASSERT_EQ(invoke(connection, "cancel", {}), "undefined");
    // Both events are listened for, but in synchronous mode only the rollback is heard.
    EXPECT_THAT(outcomes(), ElementsAre("rollback"));
    EXPECT_EQ(text(get(connection, "inTransaction")), "false");
}

TEST_F(SqlConnectionApiTest, TwoAsynchronousCancelsDeliverOneCancelToTheFirstResponder)
{
    const Atom connection = newConnection();
    listen(connection, {"open"});
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("c.db")}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
    // Drops the open event, so that the counts below start with the cancel.
    heard.clear();
    // These keep the identity of each responder, so that the hearers can be compared with them at
    // the end.
    razuvez::VmObject* first = nullptr;
    razuvez::VmObject* second = nullptr;
    razuvez::VmObject* later = nullptr;
    const Atom firstResponder = responder(&first);
    const Atom secondResponder = responder(&second);
    const Atom laterResponder = responder(&later);
    ASSERT_EQ(invoke(connection, "cancel", {firstResponder}), "undefined");
    // Called before the first cancel is delivered, so that the two are pending together.
    ASSERT_EQ(invoke(connection, "cancel", {secondResponder}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("cancel"));
    // Two operations queued one after the other once the cancel arrived: a
    // second cancel the worker still held would come before the last.
    ASSERT_EQ(invoke(connection, "begin", {str("deferred"), laterResponder}), "undefined");
    ASSERT_THAT(outcomesAfter(2), ElementsAre("cancel", "begin"));
    ASSERT_EQ(invoke(connection, "commit", {laterResponder}), "undefined");
    EXPECT_THAT(outcomesAfter(3), ElementsAre("cancel", "begin", "commit"));
    // The second responder never appears, and the later one appears twice, for the begin and for
    // the commit.
    EXPECT_THAT(hearers, ElementsAre(first, later, later));
}

// A transaction left open when the handle is closed, or when the collector
// finds a synchronous connection nobody holds, is rolled back for content
// of SWF version 10 and later and committed for older content.
TEST_F(SqlConnectionApiTest, ATransactionLeftOpenEndsByTheContentsVersion)
{
    // A second caller whose content is version 9, just below the version at which the outcome
    // changes.
    VersionedTestMovie older{"app:/older.swf", 9};
    // The version of the code is given here as well, so each movie and the code that runs for it
    // agree: 30 for the current one and 9 for the older.
    const auto contextOf = [&](const char* url, int32_t version) {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url, nullptr),
                                                             kSandboxApplication, version, true, false));
    };
    CallerMovie currentCode(contextOf("app:/files.swf", 30));
    CallerMovie olderCode(contextOf("app:/older.swf", 9));
    movie.player = &currentCode;
    older.player = &olderCode;
    // The rows are what the command line prints for the count: "0" when the insert was rolled back
    // and "1" when it was committed.
    const struct {
        const char* what;
        SandboxedTestMovie* caller;
        bool collected;
        const char* rows;
    } cases[] = {
        {"closed, SWF 30", &movie, false, "0\n"},
        {"closed, SWF 9", &older, false, "1\n"},
        {"collected, SWF 30", &movie, true, "0\n"},
        {"collected, SWF 9", &older, true, "1\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes a file of its own, t0.db to t3.db, so a row committed in one cannot be
        // counted in another.
        const std::string name = "t" + std::to_string(n++) + ".db";
        // The caller differs from case to case, so the body runs with the code context of that
        // caller's movie in force. An error is reported without ending the test.
        const auto runAs = [&](const std::function<Atom()>& body) {
            RaisedError error = raised([&] {
                CodeContextScope scope(core, core->movieScriptEnv(c.caller)->codeContext());
                body();
            });
            EXPECT_FALSE(error.raised) << error.text;
        };
        // The connection is named only in this frame, and noinline keeps the frame apart from the
        // loop, so that no local variable still refers to it when the collector runs. A failed
        // ASSERT in here leaves only the lambda, so the row count is still checked.
        [&]() __attribute__((noinline)) {
            // The argument is false for the collected cases, which need a connection that nothing
            // holds on to.
            Atom connection = newConnection(!c.collected);
            runAs([&] { return call(connection, "open", {file(databasePath(name.c_str()).c_str())}); });
            // Made before the begin, so the table outlives a rollback and the count can be read in
            // every case.
            ASSERT_EQ(runOnHandle(connection, "create table t(x)"), SQLITE_OK);
            runAs([&] { return call(connection, "begin", {}); });
            // This row is the only work inside the transaction, so the final count shows directly
            // how the transaction ended.
            ASSERT_EQ(runOnHandle(connection, "insert into t values (1)"), SQLITE_OK);
            if (!c.collected)
                runAs([&] { return call(connection, "close", {}); });
        }();
        // Only the cases without a close depend on the collector; the others have ended their
        // transaction already.
        if (c.collected) {
            gc->collect(false);
            gc->collect(false);
        }
        EXPECT_EQ(shell(databasePath(name.c_str()), "select count(*) from t"), c.rows) << c.what;
    }
}

TEST_F(SqlConnectionApiTest, KeysOpenOnlyWhatTheySealedAndReencryptNeedsAnEncryptedFile)
{
    const std::string plainFile = databasePath("plain.db");
    shell(plainFile, "create table t(x); insert into t values ('visible')");
    const Atom plain = newConnection();
    // A key for a file that is not encrypted is an error and does not encrypt it. The next open,
    // without a key, succeeds on the same connection.
    const std::string keyed = invoke(plain, "open", {databaseFile("plain.db"), str("update"), flag(false),
                                                     integer(1024), bytes(16, 3)->toAtom()});
    EXPECT_EQ(keyed, "SQLError: 'Error #3125', details:'An encryption key cannot be specified when the database is "
                     "not encrypted.', operation:'open', detailID:'1011'");
    ASSERT_EQ(invoke(plain, "open", {databaseFile("plain.db"), str("update")}), "undefined");
    // The key is well formed, so what is refused is the database, with an SQLError. The null and
    // the 8-byte key after it fail as arguments.
    EXPECT_EQ(invoke(plain, "reencrypt", {bytes(16, 5)->toAtom()}),
              "SQLError: 'Error #3143', details:'', operation:'reencrypt'");
    EXPECT_THAT(invoke(plain, "reencrypt", {null()}), StartsWith("ArgumentError: Error #2007"));
    EXPECT_THAT(invoke(plain, "reencrypt", {bytes(8, 5)->toAtom()}), StartsWith("ArgumentError: Error #3140"));

    const Atom sealed = newConnection();
    razuvez::ByteArrayObject* firstKey = bytes(16, 0xf0);
    ASSERT_EQ(invoke(sealed, "open", {databaseFile("sealed.db"), str("create"), flag(false), integer(1024),
                                      firstKey->toAtom()}),
              "undefined");
    // The text is stored so that it can be searched for in the raw file later.
    ASSERT_EQ(runOnHandle(sealed, "create table t(x); insert into t values ('hidden words')"), SQLITE_OK);
    listen(sealed, {"reencrypt"});
    ASSERT_EQ(invoke(sealed, "reencrypt", {bytes(16, 7)->toAtom()}), "undefined");
    EXPECT_THAT(outcomes(), ElementsAre("reencrypt"));
    // Closed first, so that the bytes read next are what the connection left on disk.
    ASSERT_EQ(invoke(sealed, "close", {}), "undefined");
    const std::string sealedBytes = bytesOfFile(databasePath("sealed.db"));
    // An unencrypted SQLite file begins with this text, so its absence shows that the header is
    // encrypted along with the rows.
    EXPECT_EQ(sealedBytes.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(sealedBytes.find("hidden words"), std::string::npos);

    const Atom reopened = newConnection();
    // The key that made the file no longer opens it, which shows that reencrypt replaced the key
    // and did not add a second one.
    EXPECT_THAT(invoke(reopened, "open", {databaseFile("sealed.db"), str("update"), flag(false), integer(1024),
                                          firstKey->toAtom()}),
                StartsWith("SQLError: 'Error #3138'")) << "the old key fails at the schema read";
    // The same connection is tried again with the new key, so the failed attempt must not have
    // left it half open.
    ASSERT_EQ(invoke(reopened, "open", {databaseFile("sealed.db"), str("update"), flag(false), integer(1024),
                                        bytes(16, 7)->toAtom()}),
              "undefined");
    // The key was handed over twice, and its read position is still at the start: taking the bytes
    // does not disturb the caller's ByteArray.
    EXPECT_EQ(firstKey->byteArray().position(), 0u);
}

TEST_F(SqlConnectionApiTest, AttachStampsANewFileThroughItsOwnNameAndTakesAKeyOutsideTheSql)
{
    const Atom connection = newConnection();
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // An empty name is refused as an argument, before any file is touched.
    EXPECT_THAT(invoke(connection, "attach", {str("")}), StartsWith("ArgumentError: Error #3102"));
    listen(connection, {"attach", "detach"});
    // A name with a quote stays one name.
    ASSERT_EQ(invoke(connection, "attach", {str("o'dd"), databaseFile("other.db")}), "undefined");
    // Bytes below 0x10 and above 0x7f alike.
    razuvez::ByteArrayObject* key = bytes(16, 0x05);
    // The key is now fifteen bytes of 0x05 and one of 0xff. Written as hex, the first kind needs
    // its leading zero, and the last must not be widened as a signed value.
    key->byteArray().dataPointer()[15] = 0xff;
    ASSERT_EQ(invoke(connection, "attach", {str("sealed"), databaseFile("sealed.db"), null(), key->toAtom()}),
              "undefined");
    // The attached name works as the schema in SQL, so the row goes to the encrypted file and not
    // to the in-memory database.
    ASSERT_EQ(runOnHandle(connection, "create table sealed.t(x); insert into sealed.t values ('in the attached')"),
              SQLITE_OK);
    ASSERT_EQ(invoke(connection, "detach", {str("o'dd")}), "undefined");
    EXPECT_THAT(outcomes(), ElementsAre("attach", "attach", "detach"));
    // The file was attached under a name with a quote in it, so the stamp got there only if the
    // statement that writes it quotes that name properly too.
    EXPECT_EQ(shell(databasePath("other.db"), "pragma user_version"), "2700000\n");
    EXPECT_EQ(bytesOfFile(databasePath("sealed.db")).find("in the attached"), std::string::npos);
    // Ends the hold on the encrypted file before another connection opens it.
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");

    const Atom reader = newConnection();
    // Opened as a main database with the same key, which shows that attach and open make the same
    // use of the key bytes.
    ASSERT_EQ(invoke(reader, "open", {databaseFile("sealed.db"), str("update"), flag(false), integer(1024),
                                      key->toAtom()}),
              "undefined");
    EXPECT_EQ(runOnHandle(reader, "select * from t"), SQLITE_OK);

    // The connection that was closed above is opened again in memory, so the attach that follows
    // fails because of its path and not because of a closed connection.
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // The folder is missing, so SQLite cannot create the file there.
    const std::string inMissingFolder = (root / "none" / "x.db").string();
    const std::string unreachable =
        asMovie([&] { return call(connection, "attach", {str("x"), file(inMissingFolder.c_str())}); });
    // The message names the file by its last part alone, x.db, although the whole path was given
    // to attach.
    EXPECT_EQ(unreachable, "SQLError: 'Error #3125', details:'unable to open database: x.db: 'x.db'', "
                           "operation:'attach', detailID:'2201'");
    EXPECT_EQ(unreachable.find(root.string()), std::string::npos) << "no folder of the device shows";
}

} // namespace
} // namespace coreplayer::api
