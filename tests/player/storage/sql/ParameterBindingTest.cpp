// Binding captured parameters: by name with the prefix the SQL uses, by
// position from "?1", each kind as the storage class the sqlite3 shell's
// typeof() reads back, and the count and name mismatches with their exact
// details.

#include <gtest/gtest.h>

#include "player/storage/sql/SQLParameterValue.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

using P = SQLParameterValue;

// A parameter goes either by name, with position -1, or by position, with no name; these helpers
// fill in one and leave the other unset.
P named(const char* name, P::Kind kind, P::Value value) { return P{std::string(name), -1, kind, std::move(value)}; }
P at(int32_t position, P::Kind kind, P::Value value) { return P{std::nullopt, position, kind, std::move(value)}; }
P numberAt(int32_t position, double number) {
    P parameter{std::nullopt, position, P::Null, {}};
    // P::number takes the kind by reference and picks it along with the value, so the parameter
    // has to exist first, with Null as a starting kind.
    parameter.value = P::number(number, parameter.kind);
    return parameter;
}

class ParameterBindingTest : public SqlFixture {
protected:
    void SetUp() override {
        SqlFixture::SetUp();
        db = open(path("bind.db"));
        // Columns a, b and c have no declared type, so SQLite stores a value in the class it was
        // bound with. A numeric column would turn a real 2.0 into an integer and hide a wrong
        // binding.
        ASSERT_EQ(run(db, "create table t (a, b, c, d date);"), SQLITE_OK);
    }
    void TearDown() override {
        // The handle is closed while the fixture is still set up, the reverse of the order in
        // SetUp.
        sqlite3_close(db);
        SqlFixture::TearDown();
    }
    // Binds into `sql` and runs it; the outcome of the binding.
    SqlOutcome bindAndRun(const char* sql, const std::vector<P>& values) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The statement runs only if the binding succeeded, so a mismatch leaves the table
        // untouched; it is finalized either way. SQLITE_DONE is expected at the first step, so
        // `sql` must be a statement that returns no rows.
        SqlOutcome outcome = P::bindAll(statement, values);
        if (outcome.resultCode == SQLITE_OK)
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return outcome;
    }
    sqlite3* db = nullptr;
};

TEST_F(ParameterBindingTest, EachKindStoresItsStorageClass) {
    const std::vector<uint8_t> amf{0x0a, 0x0b, 0x01, 0x01};
    struct Case {
        P value;
        const char* stored; // typeof(a)|quote(a) in the shell
    };
    // Numbers turn on whether they are whole and fit 32 bits: -2147483648 is the lowest that does
    // and stays an integer, while 2147483648 is one past the highest and becomes real. Noon on 1
    // January 2000 is Julian day 2451545.0, and a date without a value is stored as NULL.
    const Case cases[] = {
        {numberAt(0, 2.5), "real|2.5"},
        {numberAt(0, 2), "integer|2"},
        {numberAt(0, -2147483648.0), "integer|-2147483648"},
        {numberAt(0, 2147483648.0), "real|2147483648.0"},
        {at(0, P::Boolean, int32_t{1}), "integer|1"},
        {at(0, P::Text, std::u16string(u"caf\u00e9")), "text|'caf\u00e9'"},
        {at(0, P::Xml, std::u16string(u"<a/>")), "text|'<a/>'"},
        {at(0, P::Object, amf), "blob|X'0A0B0101'"},
        {at(0, P::Null, {}), "null|NULL"},
        {at(0, P::Date, std::optional<SqliteLayer::CivilTime>{{2000, 1, 1, 12}}), "real|2451545.0"},
        {at(0, P::Date, std::optional<SqliteLayer::CivilTime>{}), "null|NULL"},
    };
    for (const Case& c : cases) {
        // Leaves the row of this case as the only one, so the shell prints a single line to
        // compare.
        ASSERT_EQ(run(db, "delete from t;"), SQLITE_OK);
        EXPECT_EQ(bindAndRun("insert into t (a) values (?);", {c.value}).resultCode, SQLITE_OK) << c.stored;
        // Read by the shell from the file while `db` is still open; outside a transaction each
        // insert is committed as soon as it has run.
        EXPECT_EQ(shell(path("bind.db"), "select typeof(a), quote(a) from t;"), std::string(c.stored) + "\n");
    }
}

TEST_F(ParameterBindingTest, NamesAndPositionsFindTheirPlaces) {
    // The values come in another order than the SQL names them, so filling places in list order
    // would store 3, 1, 2.
    SqlOutcome outcome = bindAndRun("insert into t (a, b, c) values (:first, @second, $third);",
                                    {named("$third", P::Integer, int32_t{3}), named(":first", P::Integer, int32_t{1}),
                                     named("@second", P::Integer, int32_t{2})});
    EXPECT_EQ(outcome.resultCode, SQLITE_OK);
    // Positions count from 0 while SQLite's own start at 1: position 2 fills the third place with
    // 30, though it is listed first.
    EXPECT_EQ(bindAndRun("insert into t (a, b, c) values (?, ?, ?);",
                         {at(2, P::Integer, int32_t{30}), at(0, P::Integer, int32_t{10}), at(1, P::Integer, int32_t{20})})
                  .resultCode,
              SQLITE_OK);
    EXPECT_EQ(shell(path("bind.db"), "select a, b, c from t order by a;"), "1|2|3\n10|20|30\n");
}

TEST_F(ParameterBindingTest, MismatchesFailWithTheirDetails) {
    // Three places and two values. The arguments repeat the numbers of the message as strings, the
    // SQL's count first.
    SqlOutcome count = bindAndRun("insert into t (a, b, c) values (?, ?, ?);",
                                  {at(0, P::Integer, int32_t{1}), at(1, P::Integer, int32_t{2})});
    EXPECT_EQ(count.resultCode, SQLITE_ERROR);
    EXPECT_EQ(count.detailId, 1004);
    EXPECT_EQ(count.details,
              "Mismatch in parameter count. Found 3 in SQL specified and 2 value(s) set in parameters property.\n");
    EXPECT_EQ(count.detailArguments, (std::vector<std::string>{"3", "2"}));

    SqlOutcome namedCount = bindAndRun("insert into t (a, b, c) values (:x, :y, :z);", {named(":x", P::Null, {})});
    // Named places add a second sentence listing what the SQL expects, joined by commas and a
    // final "and"; the same names follow the two counts in the arguments.
    EXPECT_EQ(namedCount.details, "Mismatch in parameter count. Found 3 in SQL specified and 1 value(s) set in "
                                  "parameters property.\nExpecting values for ':x', ':y' and ':z'");
    EXPECT_EQ(namedCount.detailArguments, (std::vector<std::string>{"3", "1", ":x", ":y", ":z"}));

    // The counts agree here, two and two, so the names get compared. "name" lacks the colon that
    // the SQL uses and is not found, while ":other" is and stays out of the message.
    SqlOutcome unknown = bindAndRun("insert into t (a, b) values (:name, :other);",
                                    {named("name", P::Null, {}), named(":other", P::Null, {})});
    EXPECT_EQ(unknown.resultCode, SQLITE_ERROR);
    EXPECT_EQ(unknown.detailId, 1003);
    EXPECT_EQ(unknown.details, "'name' parameter name(s) found in parameters property but not in the SQL specified.");
    EXPECT_EQ(unknown.detailArguments, (std::vector<std::string>{"name"}));

    SqlOutcome two = bindAndRun("insert into t (a, b, c) values (:a, :b, :c);",
                                {named("a", P::Null, {}), named(":b", P::Null, {}), named("c", P::Null, {})});
    // Both names that failed are reported together, not just the first; ":b" matched and is left
    // out.
    EXPECT_EQ(two.details, "'a' and 'c' parameter name(s) found in parameters property but not in the SQL specified.");
    // None of the four failed bindings above may have put a row in the table.
    EXPECT_EQ(shell(path("bind.db"), "select count(*) from t;"), "0\n");
}

TEST_F(ParameterBindingTest, NothingToBindIsNoFailure) {
    // No places and no values also count as a successful binding, so the insert is run.
    EXPECT_EQ(bindAndRun("insert into t (a) values (1);", {}).resultCode, SQLITE_OK);
    // Values for a text without parameters are not counted; binding the
    // first one is out of range.
    EXPECT_EQ(bindAndRun("insert into t (a) values (2);", {at(0, P::Integer, int32_t{5})}).resultCode, SQLITE_RANGE);
}

} // namespace
} // namespace coreplayer
