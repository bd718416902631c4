// SQLStatement as an application's code uses it: parameters bound by name
// and by position, values read back by their columns' declared types,
// paging with prefetch and next, the text and state checks, cancels, and
// what it writes as the sqlite3 command line reads it.

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "api/sql/SQLStatementObject.h"
#include "tests/api/sql/SqlConnectionFixture.h"
#include "vm/core/GlobalFunctions.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The tests run statements on a connection opened in one of two ways. After a synchronous open, an
// execute has finished when invoke returns and getResult can be called at once. After an
// asynchronous open the work is queued, and outcomesAfter ticks the player until the awaited
// events were heard, counted from the last heard.clear(). This select has no limit in its
// recursion, so an execution of it stays busy until it is cancelled, which lets a test hold the
// queue as long as it needs.
constexpr const char* kEndlessSelect = "with recursive k(n) as (select 1 union all select n + 1 from k) select n from k";

// The connection is made but left closed, because each test chooses how to open it. Statements
// take the connection member as it is when they are made, so a test that replaces it must do so
// before calling statement().
class SqlStatementApiTest : public SqlConnectionFixture {
protected:
    void SetUp() override
    {
        SqlConnectionFixture::SetUp();
        connection = newConnection();
    }

    Atom statement(const char* sql)
    {
        // asMovie answers text, so the new object itself is carried out through this variable and
        // then held for the rest of the test.
        Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            razuvez::Atom argv[1] = {toplevel->apiClass(classes::zephyl_data_SQLStatement)->toAtom()};
            made = razuvez::atomObject(argv[0])->construct(0, argv);
            set(made, "sqlConnection", connection);
            set(made, "text", str(sql));
            return made;
        });
        return hold(razuvez::atomObject(made))->toAtom();
    }
    // An asynchronous connection is open once its "open" arrives.
    void openAsynchronously()
    {
        listen(connection, {"open"});
        ASSERT_EQ(invoke(connection, "openAsync", {}), "undefined");
        // A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
        // Later waits count heard values from zero, so the "open" must not be among them.
        heard.clear();
    }
    // The name is the key as the statement looks it up: with its leading sign for a named
    // parameter, or a number counted from zero for a position.
    void parameter(Atom made, const char* name, Atom value) { set(get(made, "parameters"), name, value); }
    // Runs the text to its end and answers the result's rows as "a|b" lines.
    std::string rowsOf(const char* sql)
    {
        const Atom select = statement(sql);
        EXPECT_EQ(invoke(select, "execute", {}), "undefined");
        const Atom result = call(select, "getResult", {});
        const Atom data = get(result, "data");
        // A result without rows may have null for its data, which is answered as no lines at all.
        if (razuvez::isNull(data))
            return "";
        std::string lines;
        const int32_t count = int32_t(core->convertToNumber(get(data, "length")));
        // A row is a plain Object unless an itemClass is set, and prints as "[object Object]". Two
        // rows of any content give two such lines, so this tells how many rows came, not what they
        // hold.
        for (int32_t i = 0; i < count; ++i)
            lines += text(call(toplevel->getPublicProperty(data, core->internInt(i)), "toString", {})) + "\n";
        return lines;
    }
    Atom column(Atom result, int32_t row, const char* name)
    {
        // Rows count from zero, and the property is named after the column or its alias in the
        // select.
        return get(toplevel->getPublicProperty(get(result, "data"), core->internInt(row)), name);
    }
    Atom number(double value) { return core->atomFromDouble(value); }

    Atom connection = razuvez::undefinedAtom;
};

TEST_F(SqlStatementApiTest, ParametersBindByNameAndPositionAndCheckTheirCount)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // The columns have no declared type, so SQLite converts nothing on the way in and typeof later
    // shows the kind that was bound.
    ASSERT_EQ(invoke(statement("create table t(a, b, c)"), "execute", {}), "undefined");
    const Atom named = statement("insert into t values (:a, @b, $c)");
    parameter(named, ":a", number(2.5));
    parameter(named, "@b", number(2));
    parameter(named, "$c", razuvez::trueAtom);
    ASSERT_EQ(invoke(named, "execute", {}), "undefined");
    const Atom inserted = call(named, "getResult", {});
    EXPECT_EQ(text(get(inserted, "rowsAffected")), "1");
    EXPECT_EQ(text(get(inserted, "lastInsertRowID")), "1");

    const Atom positional = statement("insert into t values (?, ?, ?)");
    parameter(positional, "0", str("first"));
    parameter(positional, "1", str("second"));
    parameter(positional, "2", razuvez::nullObjectAtom);
    ASSERT_EQ(invoke(positional, "execute", {}), "undefined");
    EXPECT_EQ(rowsOf("select typeof(a) || ' ' || typeof(b) || ' ' || typeof(c) as k from t"),
              "[object Object]\n[object Object]\n");
    const Atom kinds = statement("select typeof(a) as a, typeof(b) as b, typeof(c) as c, c as v from t");
    ASSERT_EQ(invoke(kinds, "execute", {}), "undefined");
    const Atom result = call(kinds, "getResult", {});
    // 2.5 was bound as a real, 2 as an integer although it was passed as a double, and true as the
    // integer 1.
    EXPECT_EQ(text(column(result, 0, "a")) + " " + text(column(result, 0, "b")) + " " + text(column(result, 0, "c")),
              "real integer integer");
    EXPECT_EQ(text(column(result, 0, "v")), "1");
    EXPECT_EQ(text(column(result, 1, "a")), "text") << "position 0 binds ?1";
    EXPECT_EQ(text(column(result, 1, "c")), "null");
    EXPECT_EQ(text(get(result, "rowsAffected")), "0") << "a select changes nothing";

    // The sign is part of a parameter's name: "a" does not match ":a", and the execution fails
    // rather than running with the parameter unbound.
    const Atom withoutColon = statement("select * from t where a = :a");
    parameter(withoutColon, "a", number(1));
    EXPECT_EQ(invoke(withoutColon, "execute", {}),
              "SQLError: 'Error #3115', details:''a' parameter name(s) found in parameters property but not in the "
              "SQL specified.', operation:'execute', detailID:'1003'");
    const Atom tooFew = statement("select ?, ?, ?");
    parameter(tooFew, "0", number(1));
    parameter(tooFew, "1", number(2));
    // Two values for three question marks are refused; the third is not quietly taken as null. The
    // message's details end in a line break, which the expected text must keep.
    const std::string mismatch = invoke(tooFew, "execute", {});
    EXPECT_EQ(mismatch, "SQLError: 'Error #3115', details:'Mismatch in parameter count. Found 3 in SQL specified and "
                        "2 value(s) set in parameters property.\n', operation:'execute', detailID:'1004'");
    EXPECT_EQ(text(get(tooFew, "prepared")), "false") << "a failed execution gives its statement up";
}

// Once delivered, the rows belong to the result alone: the statement's
// hold on them is given up as every other store is, so they go with it.
TEST_F(SqlStatementApiTest, ADeliveredResultHoldsItsRowsAlone)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    const Atom select = statement("select 1 as n union all select 2");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    const Atom data = get(call(select, "getResult", {}), "data");
    ASSERT_EQ(text(get(data, "length")), "2");
    // The Atom held in data adds nothing to the count, so a count of 1 leaves room for a single
    // owner. A statement still keeping the array would make it 2.
    EXPECT_EQ(razuvez::atomObject(data)->refCount(), 1u) << "the result's slot";
}

TEST_F(SqlStatementApiTest, ColumnsReadBackByTheirDeclaredTypes)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    ASSERT_EQ(invoke(statement("create table v(b BOOLEAN, x XML, n NUMERIC, s TEXT, d DATE, o OBJECT, i INTEGER)"),
                     "execute", {}),
              "undefined");
    const Atom insert = statement("insert into v values (:b, :x, :n, :s, :d, :o, :i)");
    Atom date = razuvez::undefinedAtom;
    Atom object = razuvez::undefinedAtom;
    asMovie([&] {
        // The first slot is the class being constructed and is not counted, hence 7 arguments for
        // 8 entries. Months count from zero, so 4 is May. The last value, 250 milliseconds, shows
        // whether fractions of a second survive storage.
        Atom dateArgv[8] = {toplevel->builtinClass(razuvez::builtin::classes::Date)->toAtom(), number(2026),
                            number(4), number(9), number(13), number(45), number(30), number(250)};
        date = razuvez::atomObject(dateArgv[0])->construct(7, dateArgv);
        // The count of 0 means that none of the date's values are passed on; the array only serves
        // to fill the first slot.
        object = hold(razuvez::atomObject(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->construct(0, dateArgv)))->toAtom();
        set(object, "name", str("kept"));
        set(object, "count", number(3));
        return razuvez::undefinedAtom;
    });
    // Several values are bound in another kind than their column declares: 0 for the boolean, a
    // string for the numeric, a number for the text. The kinds checked below therefore come from
    // the declarations and not from what was bound.
    parameter(insert, ":b", number(0));
    parameter(insert, ":x", str("<a>1</a>"));
    parameter(insert, ":n", str("12.5"));
    parameter(insert, ":s", number(7));
    parameter(insert, ":d", date);
    parameter(insert, ":o", object);
    parameter(insert, ":i", number(9));
    ASSERT_EQ(invoke(insert, "execute", {}), "undefined");
    const Atom select = statement("select * from v");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    const Atom result = call(select, "getResult", {});
    EXPECT_EQ(column(result, 0, "b"), razuvez::falseAtom);
    EXPECT_EQ(text(column(result, 0, "x")), "1") << "an XML value";
    // The element prints as its content alone, so the text "1" would also fit a string or a
    // number; the class has to be checked separately.
    EXPECT_TRUE(isBuiltinInstance(column(result, 0, "x"), razuvez::builtin::classes::XML, toplevel));
    EXPECT_TRUE(razuvez::isNumberAtom(column(result, 0, "n")));
    EXPECT_EQ(text(column(result, 0, "n")), "12.5");
    EXPECT_EQ(text(column(result, 0, "s")), "7");
    EXPECT_TRUE(razuvez::isStringAtom(column(result, 0, "s")));
    // Comparing getTime compares the full moment in milliseconds, so an error in the time zone or
    // a lost fraction would show.
    EXPECT_EQ(text(call(column(result, 0, "d"), "getTime", {})), text(call(date, "getTime", {})))
        << "the same local date and time";
    EXPECT_EQ(text(get(column(result, 0, "o"), "name")), "kept");
    EXPECT_EQ(text(get(column(result, 0, "o"), "count")), "3");
    EXPECT_EQ(text(column(result, 0, "i")), "9");
}

// Five rows are read as a page of 2 and a remainder of 3. While rows remain, the statement counts
// as executing: next is allowed and a second execute is refused. Once the last page is delivered
// this turns round, and next fails as it did before the first execute.
TEST_F(SqlStatementApiTest, APrefetchedPageLeavesTheRestToNext)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    ASSERT_EQ(invoke(statement("create table t(n)"), "execute", {}), "undefined");
    ASSERT_EQ(invoke(statement("insert into t values (1), (2), (3), (4), (5)"), "execute", {}), "undefined");
    const Atom select = statement("select n from t order by n");
    EXPECT_THAT(invoke(select, "next", {}), StartsWith("Error: Error #3107"));
    ASSERT_EQ(invoke(select, "execute", {integer(2)}), "undefined");
    Atom page = call(select, "getResult", {});
    EXPECT_EQ(text(get(page, "complete")), "false");
    EXPECT_EQ(text(get(get(page, "data"), "length")), "2");
    EXPECT_EQ(text(get(select, "executing")), "true");
    EXPECT_THAT(invoke(select, "execute", {}), StartsWith("Error: Error #3110"));
    // Without a count, next takes everything left, here rows 3, 4 and 5, which also completes the
    // result.
    ASSERT_EQ(invoke(select, "next", {}), "undefined");
    page = call(select, "getResult", {});
    EXPECT_EQ(text(get(page, "complete")), "true");
    EXPECT_EQ(text(get(get(page, "data"), "length")), "3");
    EXPECT_EQ(text(column(page, 0, "n")), "3") << "from the same prepared statement";
    EXPECT_THAT(invoke(select, "next", {}), StartsWith("Error: Error #3107"));
    // Results not read come back newest first.
    ASSERT_EQ(invoke(select, "execute", {integer(1)}), "undefined");
    ASSERT_EQ(invoke(select, "next", {integer(1)}), "undefined");
    // Two pages of one row each were fetched without reading either, first the row 1 and then the
    // row 2. They come off like a stack, 2 before 1, and the third call finds it empty.
    EXPECT_EQ(text(column(call(select, "getResult", {}), 0, "n")), "2");
    EXPECT_EQ(text(column(call(select, "getResult", {}), 0, "n")), "1");
    EXPECT_EQ(call(select, "getResult", {}), razuvez::nullObjectAtom);
}

TEST_F(SqlStatementApiTest, TheTextKeepsOneLineBreakPerCrLfAndIsCompletedOnlyAfterAChange)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    ASSERT_EQ(invoke(statement("create table t(s)"), "execute", {}), "undefined");
    const Atom insert = statement("insert into t values ('a\r\nb\rc\n')");
    // The pair CR LF becomes one LF, a lone CR becomes an LF, and an LF stays as it is. The
    // conversion can be seen as soon as the text is set, before any execution.
    EXPECT_EQ(text(get(insert, "text")), "insert into t values ('a\nb\nc\n')");
    ASSERT_EQ(invoke(insert, "execute", {}), "undefined");
    EXPECT_EQ(rowsOf("select length(s) as n from t"), "[object Object]\n");
    const Atom lengths = statement("select length(s) as n from t");
    ASSERT_EQ(invoke(lengths, "execute", {}), "undefined");
    // The six characters are a, b and c, each followed by one LF. Had the CR LF pair been kept,
    // the length would be 7.
    EXPECT_EQ(text(column(call(lengths, "getResult", {}), 0, "n")), "6") << "stored as written, one LF per line";

    const Atom select = statement("select 1 as one");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    EXPECT_EQ(text(get(select, "text")), "select 1 as one") << "a new text runs unchanged";
    set(select, "text", str("select 2 as one"));
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    // After the text of an already executed statement is changed, the next execution leaves it
    // with a semicolon added, and the property reads back with it. The first text above stayed
    // without one.
    EXPECT_EQ(text(get(select, "text")), "select 2 as one;");
    EXPECT_EQ(text(column(call(select, "getResult", {}), 0, "one")), "2");
}

TEST_F(SqlStatementApiTest, TheTextIsFixedWhileExecuting)
{
    openAsynchronously();
    const Atom select = statement("select 1 as one");
    listen(select, {"result"});
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    // The player has not been ticked since execute, so the statement still counts as executing.
    // Setting the text it already has is accepted; only a different text is refused.
    EXPECT_EQ(asMovie([&] {
        set(select, "text", str("select 1 as one"));
        return razuvez::undefinedAtom;
    }), "undefined");
    EXPECT_THAT(asMovie([&] {
        set(select, "text", str("select 2"));
        return razuvez::undefinedAtom;
    }), StartsWith("Error: Error #3106"));
    // The refused change did not disturb the execution, which still delivers its result.
    EXPECT_THAT(outcomesAfter(1), ElementsAre("result"));
}

TEST_F(SqlStatementApiTest, AColumnWhoseSetterThrowsIsReportedAndTheOthersAreSet)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    // The middle column is the one that cannot be set on an Error object. Columns before and after
    // it show that the row is neither dropped nor left half filled.
    const Atom select = statement("select 'set' as message, 5 as errorID, 'too' as name");
    asMovie([&] {
        set(select, "itemClass", toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom());
        return razuvez::undefinedAtom;
    });
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    const Atom row = toplevel->getPublicProperty(get(call(select, "getResult", {}), "data"), core->internInt(0));
    EXPECT_TRUE(isBuiltinInstance(row, razuvez::Toplevel::kErrorClass, toplevel));
    EXPECT_EQ(text(get(row, "message")), "set");
    EXPECT_EQ(text(get(row, "name")), "too") << "the column after the one that threw";
    // The property keeps the value a new Error has; the column's 5 is lost.
    EXPECT_EQ(text(get(row, "errorID")), "0");
    EXPECT_THAT(console, HasSubstr("ReferenceError")) << "reported as uncaught";
}

TEST_F(SqlStatementApiTest, LongColumnNamesBecomePropertiesWithUnderscores)
{
    ASSERT_EQ(invoke(connection, "open", {}), "undefined");
    ASSERT_EQ(invoke(statement("create table t(c)"), "execute", {}), "undefined");
    ASSERT_EQ(invoke(statement("insert into t values (4)"), "execute", {}), "undefined");
    const Atom select = statement("select c from t");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    EXPECT_EQ(text(column(call(select, "getResult", {}), 0, "c")), "4");
    // The style is changed on the connection after the statement has already run and been
    // prepared, so the second execution must notice the change by itself.
    asMovie([&] {
        set(connection, "columnNameStyle", str("long"));
        return razuvez::undefinedAtom;
    });
    ASSERT_EQ(invoke(select, "execute", {}), "undefined") << "prepared again under the new style";
    // The long name is made of the table's name, an underscore and the column's name: t and c give
    // t_c.
    EXPECT_EQ(text(column(call(select, "getResult", {}), 0, "t_c")), "4");
}

TEST_F(SqlStatementApiTest, AnAsynchronousSelectArrivesWholeAndACancelAbortsIt)
{
    openAsynchronously();
    const Atom create = statement("create table t(n, s)");
    // The recursion stops at 3000 rows. Each also gets a number padded to 100 digits, so that the
    // table is not tiny.
    const Atom fill = statement(
        "with recursive k(n) as (select 1 union all select n + 1 from k where n < 3000) "
        "insert into t select n, printf('%0100d', n) from k");
    const Atom select = statement("select n from t order by n");
    // Only the select is listened to. The first outcome is therefore its own, although two other
    // executions are queued before it.
    listen(select, {"result", "error"});
    ASSERT_EQ(invoke(create, "execute", {}), "undefined");
    ASSERT_EQ(invoke(fill, "execute", {}), "undefined");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("result"));
    const Atom result = call(select, "getResult", {});
    EXPECT_EQ(text(get(get(result, "data"), "length")), "3000") << "pages of copied rows, in order";
    // Rows count from zero, so index 2999 is the last one; with the order by, its value must be
    // 3000.
    EXPECT_EQ(text(column(result, 2999, "n")), "3000");

    // A select that never ends: only the cancel ends it.
    heard.clear();
    const Atom endless = statement(kEndlessSelect);
    listen(endless, {"result", "error"});
    ASSERT_EQ(invoke(endless, "execute", {}), "undefined");
    ASSERT_EQ(invoke(endless, "cancel", {}), "undefined");
    const std::vector<std::string> cancelled = outcomesAfter(1);
    ASSERT_THAT(cancelled, ElementsAre("error"));
    // The event heard is an error event; the number for an aborted operation is on the error
    // object it carries.
    EXPECT_EQ(text(get(get(heard[0]->toAtom(), "error"), "errorID")), "3118");
    EXPECT_EQ(text(get(endless, "prepared")), "false");
    EXPECT_EQ(text(get(endless, "executing")), "false");
}

// A cancel of an execution still queued leaves the prepared statement to
// the operation, which gives it up on the manager's thread.
TEST_F(SqlStatementApiTest, ACancelledQueuedExecutionGivesItsPreparedStatementUpWhereItRuns)
{
    openAsynchronously();
    const Atom reused = statement("select 1 as n");
    listen(reused, {"result", "error"});
    ASSERT_EQ(invoke(reused, "execute", {}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("result"));
    // A finished execution keeps its prepared statement for the next one. The rest of the test
    // depends on there being one to give up.
    ASSERT_EQ(text(get(reused, "prepared")), "true");

    heard.clear();
    const Atom endless = statement(kEndlessSelect);
    listen(endless, {"result", "error"});
    // The endless select occupies the connection, so the execution queued after it cannot start,
    // and the cancel below is sure to meet it while still waiting.
    ASSERT_EQ(invoke(endless, "execute", {}), "undefined");
    ASSERT_EQ(invoke(reused, "execute", {}), "undefined");
    ASSERT_EQ(invoke(reused, "cancel", {}), "undefined");
    EXPECT_EQ(text(get(reused, "prepared")), "true") << "not finalized under the queued operation";
    // Without this cancel the queue would never move on to the other statement, and the second
    // error would not come.
    ASSERT_EQ(invoke(endless, "cancel", {}), "undefined");
    // The errors come in queue order, the endless select's first, so heard[1] below belongs to the
    // reused statement.
    ASSERT_THAT(outcomesAfter(2), ElementsAre("error", "error"));
    EXPECT_EQ(text(get(get(heard[1]->toAtom(), "error"), "errorID")), "3118");
    EXPECT_EQ(text(get(reused, "prepared")), "false");
    EXPECT_EQ(text(get(reused, "executing")), "false");

    heard.clear();
    ASSERT_EQ(invoke(reused, "execute", {}), "undefined");
    EXPECT_THAT(outcomesAfter(1), ElementsAre("result")) << "the cancel does not outlive its execution";
}

// A close queued in the same frame as the work before it waits for that
// work: the handle and the statements' prepared statements stay theirs
// until the close runs.
TEST_F(SqlStatementApiTest, AnAsynchronousCloseComesAfterTheOperationsQueuedBeforeIt)
{
    listen(connection, {"open", "begin", "commit", "close", "error"});
    const Atom create = statement("create table t(n)");
    const Atom insert = statement("insert into t values (7)");
    listen(create, {"result", "error"});
    listen(insert, {"result", "error"});
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("frame.db")}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
    ASSERT_EQ(invoke(connection, "begin", {}), "undefined");
    ASSERT_EQ(invoke(create, "execute", {}), "undefined");
    ASSERT_EQ(invoke(insert, "execute", {}), "undefined");
    ASSERT_EQ(invoke(connection, "commit", {}), "undefined");
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");
    // Nothing was cleared after the open, so its event is the first of the six. The order of the
    // rest is the order in which they were queued, across the connection and both statements.
    EXPECT_THAT(outcomesAfter(6), ElementsAre("open", "begin", "result", "result", "commit", "close"));
    EXPECT_EQ(text(get(connection, "connected")), "false");
    EXPECT_EQ(text(get(insert, "prepared")), "false");
    // The shell opens the file on its own, so seeing the row shows that the commit reached the
    // file before the close.
    EXPECT_EQ(shell(databasePath("frame.db"), "select n from t"), "7\n");
}

TEST_F(SqlStatementApiTest, ACloseRightAfterAnAsynchronousOpenClosesTheOpenedHandle)
{
    listen(connection, {"open", "close", "error"});
    // The player is not ticked between the two calls, so the close is asked for before the open
    // has been reported. Both are still heard, in that order.
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("brief.db")}), "undefined");
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");
    EXPECT_THAT(outcomesAfter(2), ElementsAre("open", "close"));
    EXPECT_EQ(text(get(connection, "connected")), "false");
    EXPECT_EQ(native(connection)->database(), nullptr);
}

// Blobs hold AMF forms: one this runtime wrote reads back as the class its
// alias names, one from elsewhere makes no class of the application, and
// bytes that are no AMF form, marked or not, read as a ByteArray of
// themselves.
TEST_F(SqlStatementApiTest, OnlyBlobsThisRuntimeWroteMakeAliasedClasses)
{
    const Atom pointClass = toplevel->apiClass(classes::zephyl_geom_Point)->toAtom();
    // The alias has to be registered before the insert, since it is the name the object is written
    // under and later looked up by.
    razuvez::GlobalFunctions::registerClassAlias(toplevel, core->internLatin1("vyr.Point"),
                                                 razuvez::atomObject(pointClass), toplevel->runningDomainEnv());
    ASSERT_EQ(invoke(connection, "open", {databaseFile("blobs.db")}), "undefined");
    ASSERT_EQ(invoke(statement("create table b(o OBJECT)"), "execute", {}), "undefined");
    const Atom insert = statement("insert into b values (:o)");
    Atom argv[3] = {pointClass, number(3), number(4)};
    parameter(insert, ":o", hold(razuvez::atomObject(razuvez::atomObject(pointClass)->construct(2, argv)))->toAtom());
    ASSERT_EQ(invoke(insert, "execute", {}), "undefined");
    // The same AMF form without the runtime's mark, as another program
    // would store it, and bytes of no AMF form.
    ASSERT_EQ(runOnHandle(connection, "insert into b select substr(o, 5) from b"), SQLITE_OK);
    ASSERT_EQ(runOnHandle(connection, "insert into b values (X'FFFF00')"), SQLITE_OK);
    // The runtime's mark before bytes of no AMF form.
    ASSERT_EQ(runOnHandle(connection, "insert into b values (X'FF565952FFFF00')"), SQLITE_OK);
    // The row ids keep the order of insertion: first the runtime's own blob, then the same without
    // its mark, then three bytes without a mark, then the same three with one. The copy was made
    // while the table had a single row, so it added just one.
    const Atom select = statement("select o from b order by rowid");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    const Atom result = call(select, "getResult", {});
    const Atom own = column(result, 0, "o");
    EXPECT_TRUE(isApiInstance(own, classes::zephyl_geom_Point, toplevel));
    EXPECT_EQ(text(get(own, "x")) + "," + text(get(own, "y")), "3,4");
    // substr counts from 1, so starting at 5 dropped the four bytes of the mark and kept the AMF
    // form whole. The members are readable, but the alias is not followed.
    const Atom foreign = column(result, 1, "o");
    EXPECT_FALSE(isApiInstance(foreign, classes::zephyl_geom_Point, toplevel));
    EXPECT_EQ(text(get(foreign, "x")) + "," + text(get(foreign, "y")), "3,4") << "its members as a plain Object's";
    const Atom raw = column(result, 2, "o");
    EXPECT_TRUE(isBuiltinInstance(raw, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel));
    EXPECT_EQ(text(get(raw, "length")), "3");
    const Atom markedRaw = column(result, 3, "o");
    EXPECT_TRUE(isBuiltinInstance(markedRaw, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel));
    // Four bytes of the mark and three of content make 7. When the content cannot be read as AMF,
    // the blob is given back complete, not cut down to its 3 bytes.
    EXPECT_EQ(text(get(markedRaw, "length")), "7") << "the mark stays in the bytes";
}

// Row changes reach the connection's listeners while a statement runs:
// at once in synchronous mode, through the player's thread in asynchronous
// mode.
TEST_F(SqlStatementApiTest, RowChangesReachTheUpdateListeners)
{
    for (const bool synchronous : {true, false}) {
        SCOPED_TRACE(synchronous ? "synchronous" : "asynchronous");
        heard.clear();
        // Each round needs its own connection, put in place before any statement is made, because
        // statement() attaches whatever the member holds at that moment.
        connection = newConnection();
        if (synchronous)
            ASSERT_EQ(invoke(connection, "open", {}), "undefined");
        else
            openAsynchronously();
        const Atom create = statement("create table t(x)");
        // The text ends in a semicolon and a blank, which must not count as a second statement.
        const Atom change = statement("insert into t values (1); ");
        const Atom update = statement("update t set x = 2");
        // A delete without a condition would empty the table without a row change.
        const Atom remove = statement("delete from t where x > 0");
        ASSERT_EQ(invoke(create, "execute", {}), "undefined");
        // In asynchronous mode the table's creation may still be waiting when these listeners are
        // added, so the exact list of three also shows that creating a table is not reported as a
        // row change.
        listen(connection, {"insert", "update", "delete"});
        for (const Atom made : {change, update, remove})
            ASSERT_EQ(invoke(made, "execute", {}), "undefined");
        const std::vector<std::string> kinds = outcomesAfter(3);
        EXPECT_THAT(kinds, ElementsAre("insert", "update", "delete"));
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(text(get(heard[1]->toAtom(), "table")), "t");
        // The update is reported with the id of the row it changed, the first and only one.
        EXPECT_EQ(text(get(heard[1]->toAtom(), "rowID")), "1");
    }
}

TEST_F(SqlStatementApiTest, ACommandLineDatabaseReadsBackTheRowsAStatementWrote)
{
    ASSERT_EQ(invoke(connection, "open", {databaseFile("judged.db")}), "undefined");
    ASSERT_EQ(invoke(statement("create table t(id integer primary key, label text, amount real, flag boolean, "
                               "data blob, note text)"),
                     "execute", {}),
              "undefined");
    ASSERT_EQ(invoke(statement("create index t_label on t(label)"), "execute", {}), "undefined");
    ASSERT_EQ(invoke(connection, "begin", {}), "undefined");
    const Atom insert =
        statement("insert into t(label, amount, flag, data, note) values (:label, :amount, :flag, :data, :note)");
    // The rows cover a quote inside a text, characters beyond ASCII, a negative and a large
    // amount, and an empty note beside a missing one, which must stay distinct. The last row
    // exists to be deleted.
    const struct {
        const char* label;
        double amount;
        bool flag;
        const char* note; // null for none
    } rows[] = {{"one", 1.5, true, nullptr},
                {"two's", -2, false, "a \"quoted\" note"},
                {"\xC3\xA9t\xC3\xA9", 1e10, true, ""},
                {"gone", 0, false, nullptr}};
    // One statement is executed for all rows, with its parameters overwritten each time. The note
    // is set to null explicitly, as the previous row's text would otherwise still be there.
    for (const auto& row : rows) {
        parameter(insert, ":label", core->newStringFromUtf8(row.label, -1)->toAtom());
        parameter(insert, ":amount", number(row.amount));
        parameter(insert, ":flag", razuvez::booleanAtom(row.flag));
        // The helper adds 17 per byte: 0x41 and 0x52, which read as "AR".
        parameter(insert, ":data", bytes(2, 0x41)->toAtom());
        parameter(insert, ":note", row.note ? core->newStringFromUtf8(row.note, -1)->toAtom() : null());
        ASSERT_EQ(invoke(insert, "execute", {}), "undefined");
    }
    // This and the delete run inside the open transaction, so the shell sees their effect only
    // through the commit. The first amount becomes 1.5 * 2 = 3.
    ASSERT_EQ(invoke(statement("update t set amount = amount * 2 where label = 'one'"), "execute", {}), "undefined");
    ASSERT_EQ(invoke(statement("delete from t where label = 'gone'"), "execute", {}), "undefined");
    ASSERT_EQ(invoke(connection, "commit", {}), "undefined");
    const Atom select = statement("select id, label, amount, flag, data, note from t order by id");
    ASSERT_EQ(invoke(select, "execute", {}), "undefined");
    const Atom result = call(select, "getResult", {});
    // Our rows in the command line's JSON form: numbers as SQLite prints
    // them (a real keeps its ".0"), texts quoted and escaped.
    const auto quoted = [&](Atom value) {
        if (razuvez::isNull(value))
            return std::string("null");
        std::string out = "\"";
        // Escaping the double quote is enough here, since the rows contain no backslash or control
        // character.
        for (char c : text(value))
            out += c == '"' ? std::string("\\\"") : std::string(1, c);
        return out + "\"";
    };
    std::string ours = "[";
    // Four rows were inserted and one was deleted.
    for (int32_t i = 0; i < 3; ++i) {
        // An amount of 3 prints as "3" in the movie's form and as 3.0 in SQLite's, so ".0" is
        // added where the text has neither a point nor an exponent.
        const std::string amount = text(column(result, i, "amount"));
        ours += std::string(i ? ",\n" : "") + "{\"id\":" + text(column(result, i, "id")) + ",\"label\":" +
                quoted(column(result, i, "label")) + ",\"amount\":" + amount +
                (amount.find_first_of(".e") == std::string::npos ? ".0" : "") +
                ",\"flag\":" + (column(result, i, "flag") == razuvez::trueAtom ? "1" : "0") +
                ",\"note\":" + quoted(column(result, i, "note")) + "}";
        EXPECT_EQ(text(column(result, i, "data")), "AR") << "a ByteArray read back from its AMF blob";
    }
    ours += "]\n";
    ASSERT_EQ(invoke(connection, "close", {}), "undefined");
    const std::string judged =
        shell(databasePath("judged.db"), "select id, label, amount, flag, note from t order by id", "-json");
    EXPECT_EQ(judged, ours);
    // After the four marker bytes, 0C is AMF 3's type for a ByteArray, 05 is the length 2 shifted
    // left by one with the low bit set, and 41 52 are the bytes. All rows hold the same data,
    // hence the one line from distinct.
    EXPECT_EQ(shell(databasePath("judged.db"), "select distinct hex(data) from t"), "FF5659520C054152\n")
        << "the runtime's marker, then the ByteArray in AMF 3";
    // The fixed text is compared as well, because a value written wrongly and read back wrongly in
    // the same way would still agree with ours.
    EXPECT_EQ(judged, "[{\"id\":1,\"label\":\"one\",\"amount\":3.0,\"flag\":1,\"note\":null},\n"
                      "{\"id\":2,\"label\":\"two's\",\"amount\":-2.0,\"flag\":0,"
                      "\"note\":\"a \\\"quoted\\\" note\"},\n"
                      "{\"id\":3,\"label\":\"\xC3\xA9t\xC3\xA9\",\"amount\":10000000000.0,\"flag\":1,"
                      "\"note\":\"\"}]\n");
}


// The player goes away while an asynchronous select of a statement runs on
// the connection's thread: the select stops, nothing is delivered, and the
// database lets go of its file, which another connection can then lock.
class SqlStatementTeardownTest : public SqlStatementApiTest {
protected:
    void SetUp() override
    {
        // The folder must exist before the database is opened in it, since SQLite creates the file
        // but not its directories.
        std::filesystem::create_directories(kept);
        SqlStatementApiTest::SetUp();
    }
    void TearDown() override
    {
        // A teardown that never ends is this test's failure, not a hang.
        std::atomic<bool> ended{false};
        // The wait is 600 steps of 100 ms, 60 seconds in all, and ends early once the flag is set.
        std::thread watchdog([&ended] {
            for (int waited = 0; waited < 600 && !ended; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ended) {
                std::fprintf(stderr, "the player's teardown under a running select did not end in 60 s\n");
                // The main thread is stuck in the teardown at this point, so the process is ended
                // directly, without running destructors that could block too.
                std::_Exit(1);
            }
        });
        SqlStatementApiTest::TearDown();
        // The flag is set before the join; otherwise the join would wait out the minute and the
        // watchdog would end the process. The join in turn must come before the flag goes out of
        // scope, as the thread refers to it.
        ended = true;
        watchdog.join();
        // The count is taken before the folder is removed: Linux marks the link of a deleted file,
        // so a descriptor still open would no longer match the path.
        EXPECT_EQ(descriptorsOf(kept / "running.db"), 0) << "the database's handle was closed";
        std::filesystem::remove_all(kept);
    }

    // The process's open descriptors of the file.
    static int descriptorsOf(const std::filesystem::path& file)
    {
        // Each entry of /proc/self/fd is a link to what the descriptor has open, so counting the
        // links that equal the path counts the open handles. Side files such as a journal have
        // other names and are not counted.
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            // A descriptor can be closed between listing and reading it. The error code keeps that
            // from throwing, and the empty path returned then matches nothing.
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error) == file)
                ++count;
        }
        return count;
    }

    // Outside the fixture's folder, which its teardown removes.
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / ("sql-teardown-" + std::to_string(::getpid()));
};

// The body only brings the select to the point where it is running; what the test is about happens
// in TearDown, which destroys the player under it and then counts the descriptors.
TEST_F(SqlStatementTeardownTest, APlayerEndingUnderARunningSelectStopsItAndFreesTheFile)
{
    listen(connection, {"open"});
    Atom database = razuvez::undefinedAtom;
    // The path is built from the kept folder, not with databaseFile, whose folder is gone by the
    // time TearDown looks at the descriptors.
    asMovie([&] { return database = file((kept / "running.db").c_str()); });
    ASSERT_EQ(invoke(connection, "openAsync", {database}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
    heard.clear();
    const Atom create = statement("create table t(n)");
    // The one row lets the join below return a row for each number it counts; over an empty table
    // it would return none.
    const Atom fill = statement("insert into t values (1)");
    listen(fill, {"result", "error"});
    ASSERT_EQ(invoke(create, "execute", {}), "undefined");
    ASSERT_EQ(invoke(fill, "execute", {}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("result"));
    heard.clear();

    // Endless, and reading the file's table all the while.
    const Atom reading = statement("with recursive k(n) as (select 1 union all select n + 1 from k) "
                                   "select k.n from k, t");
    listen(reading, {"result", "error"});
    ASSERT_EQ(invoke(reading, "execute", {}), "undefined");
    auto* running = static_cast<SQLStatementObject*>(razuvez::atomObject(reading));
    // Waiting until the operation has started matters: a select still queued at teardown would
    // never have been reading, and stopping a running one would go untested.
    ASSERT_TRUE(eventually([&] { return running->hasRunningOperation(); }));
    // The count of 1 proves that the descriptor search finds the file, so the 0 expected after the
    // teardown means a closed handle and not a path that failed to match.
    EXPECT_EQ(descriptorsOf(kept / "running.db"), 1) << "the connection holds the file while it reads";
}

} // namespace
} // namespace coreplayer::api
