// The values the SQL classes hand to script and the names script passes
// them: SQLError's printed form and defaults, SQLResult's row count kept as
// a uint, schema results that never answer null, and the name constants.

#include <cmath>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "api/sql/SQLDelivery.h"
#include "tests/api/sql/SqlApiFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Adds nothing to the fixture; it only groups these tests. They build objects with make, read them
// with get and compare the outcome as text, so the number 0 is expected as "0". Where an object is
// needed for several reads it is made inside raised, and the ASSERT stops the test before anything
// reads an object that was never made.
class SqlValuesApiTest : public SqlApiFixture {};

TEST_F(SqlValuesApiTest, ErrorPrintsItsDetailIdOnlyWhenItHasOne)
{
    // -1 is the detail id that means none, while 0 is an id like others. A check for ids above
    // zero would pass the first two rows and fail the third.
    const struct {
        int32_t detailId;
        const char* printed;
    } cases[] = {
        {-1, "SQLError: 'Error #3115: SQL Error.', details:'near x', operation:'execute'"},
        {2044, "SQLError: 'Error #3115: SQL Error.', details:'near x', operation:'execute', detailID:'2044'"},
        {0, "SQLError: 'Error #3115: SQL Error.', details:'near x', operation:'execute', detailID:'0'"},
    };
    for (const auto& c : cases) {
        const std::string printed = outcome([&] {
            // The constructor takes operation, details, message, error id and detail id, but the
            // printed form starts with the message, then details, then operation. The three texts
            // differ, so a swap shows.
            return call(make(classes::zephyl_errors_SQLError,
                             {str("execute"), str("near x"), str("Error #3115: SQL Error."), razuvez::intAtom(3115),
                              razuvez::intAtom(c.detailId)}),
                        "toString", {});
        });
        EXPECT_EQ(printed, c.printed) << c.detailId;
    }
}

TEST_F(SqlValuesApiTest, ErrorDefaultsGiveEmptyDetailsAndAnEmptyArgumentArray)
{
    Atom error = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { error = make(classes::zephyl_errors_SQLError, {str("open")}); }).raised);
    // With only the operation given, the detail id falls back to -1, the value that toString
    // leaves out, while the error id falls back to 0.
    EXPECT_EQ(outcome([&] { return get(error, "details"); }), "");
    EXPECT_EQ(outcome([&] { return get(error, "detailID"); }), "-1");
    EXPECT_EQ(outcome([&] { return get(error, "errorID"); }), "0");
    EXPECT_EQ(outcome([&] { return get(error, "name"); }), "SQLError");
    // An empty array prints as empty text, just as the empty details do, so its length is read to
    // show that an array is there.
    EXPECT_EQ(outcome([&] { return get(get(error, "detailArguments"), "length"); }), "0");
    EXPECT_EQ(outcome([&] { return get(error, "operation"); }), "open");

    // Details passed as null must end up like details left out, as empty text and not "null". The
    // array is kept and reads "a,b" because an array prints its elements joined by commas.
    Atom withNulls = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        withNulls = make(classes::zephyl_errors_SQLError, {str("close"), razuvez::nullObjectAtom, str("m"),
                                                           razuvez::intAtom(3125), razuvez::intAtom(1001),
                                                           array({str("a"), str("b")})});
    }).raised);
    EXPECT_EQ(outcome([&] { return get(withNulls, "details"); }), "");
    EXPECT_EQ(outcome([&] { return get(withNulls, "detailArguments"); }), "a,b");
    EXPECT_EQ(outcome([&] { return get(withNulls, "errorID"); }), "3125");
}

// SQLite's result codes as error ids: 10 and 11 out of code order, 9 and
// 12 and any code not listed without one, 102 (the rekey of a database
// that is not encrypted) as 3143.
TEST_F(SqlValuesApiTest, ResultCodesGiveTheirErrorIds)
{
    // No single offset gives the ids: 1, 4 and 8 lie at 3114 plus the code (4 gives 3118), 13 and
    // 14 at 3111 plus the code (13 gives 3124), and 26 at 3112 plus the code. SQLite's 0 means
    // success and has no error id either.
    const struct {
        int32_t code;
        int32_t id;
    } cases[] = {{1, 3115}, {4, 3118}, {8, 3122}, {9, -1}, {10, 3128}, {11, 3123}, {12, -1},
                 {13, 3124}, {14, 3125}, {26, 3138}, {27, -1}, {102, 3143}, {0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(SQLDelivery::errorIdForResultCode(c.code), c.id) << c.code;
}

TEST_F(SqlValuesApiTest, ResultKeepsRowsAffectedAsAUint)
{
    // The count follows script's conversion to uint: drop the fraction, then take the value modulo
    // 2^32. So 2^32 + 5 reads 5, -1 reads 2^32 - 1 and 7.9 reads 7, while NaN and infinity become
    // 0. A plain C++ cast is undefined for values out of range, so it could not stand in for this.
    const struct {
        double given;
        const char* read;
    } cases[] = {
        {4294967296.0 + 5, "5"}, {NAN, "0"}, {INFINITY, "0"}, {-1, "4294967295"}, {7.9, "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] {
            return get(make(classes::zephyl_data_SQLResult, {razuvez::nullObjectAtom, number(c.given)}),
                       "rowsAffected");
        }), c.read) << c.given;
    }
    // A result made without arguments is complete by default, with null data and a zero row id.
    Atom result = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { result = make(classes::zephyl_data_SQLResult, {}); }).raised);
    EXPECT_EQ(outcome([&] { return get(result, "data"); }), "null");
    EXPECT_EQ(outcome([&] { return get(result, "complete"); }), "true");
    EXPECT_EQ(outcome([&] { return get(result, "lastInsertRowID"); }), "0");
}

TEST_F(SqlValuesApiTest, SchemaResultMadeOfNullsHoldsFourDistinctEmptyArrays)
{
    Atom result = razuvez::undefinedAtom;
    const Atom null = razuvez::nullObjectAtom;
    ASSERT_FALSE(raised([&] { result = make(classes::zephyl_data_SQLSchemaResult, {null, null, null, null}); }).raised);
    const char* names[] = {"tables", "views", "indices", "triggers"};
    Atom arrays[4];
    for (int i = 0; i < 4; ++i) {
        // The slots of arrays start uninitialised, so a failed read must end the test before the
        // slot is used below.
        ASSERT_FALSE(raised([&] { arrays[i] = get(result, names[i]); }).raised);
        EXPECT_EQ(outcome([&] { return get(arrays[i], "length"); }), "0") << names[i];
        // Compares each array with the ones before it, six pairs in all. The atoms themselves are
        // compared, since empty arrays look the same as text; one shared array would make a table
        // pushed by script appear among the views too.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(arrays[i], arrays[j]) << names[i] << " " << names[j];
    }
}

TEST_F(SqlValuesApiTest, SchemasKeepTheirArgumentsAndAViewIsATable)
{
    Atom view = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // The arguments are database, name, sql and columns. Null columns become an empty array,
        // as in the schema result.
        view = make(classes::zephyl_data_SQLViewSchema, {str("main"), str("v"), str("create view v"), razuvez::nullObjectAtom});
    }).raised);
    EXPECT_EQ(outcome([&] { return get(view, "database"); }), "main");
    EXPECT_EQ(outcome([&] { return get(view, "name"); }), "v");
    EXPECT_EQ(outcome([&] { return get(view, "sql"); }), "create view v");
    EXPECT_EQ(outcome([&] { return get(get(view, "columns"), "length"); }), "0");
    EXPECT_TRUE(isApiInstance(view, classes::zephyl_data_SQLTableSchema, toplevel));

    Atom index = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // A null sql stays null here, unlike null columns, which turn into an empty array.
        index = make(classes::zephyl_data_SQLIndexSchema, {str("main"), str("i"), razuvez::nullObjectAtom, str("t")});
    }).raised);
    EXPECT_EQ(outcome([&] { return get(index, "table"); }), "t");
    EXPECT_EQ(outcome([&] { return get(index, "sql"); }), "null");

    Atom column = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        // The three flags alternate true, false, true, so mixing up two neighbours changes what is
        // read.
        column = make(classes::zephyl_data_SQLColumnSchema, {str("id"), razuvez::trueAtom, razuvez::falseAtom,
                                                             razuvez::trueAtom, str("INTEGER"), str("binary")});
    }).raised);
    const char* expected[][2] = {{"name", "id"},          {"primaryKey", "true"},   {"allowNull", "false"},
                                 {"autoIncrement", "true"}, {"dataType", "INTEGER"}, {"defaultCollationType", "binary"}};
    for (const auto& row : expected)
        EXPECT_EQ(outcome([&] { return get(column, row[0]); }), row[1]) << row[0];
}

TEST_F(SqlValuesApiTest, NameClassesHoldTheirValues)
{
    // The values are not just the names in lower case: NO_CASE holds "noCase" and SET_SAVEPOINT
    // holds "setSavepoint".
    const struct {
        uint32_t classId;
        const char* name;
        const char* value;
    } cases[] = {
        {classes::zephyl_data_SQLMode, "CREATE", "create"},
        {classes::zephyl_data_SQLMode, "READ", "read"},
        {classes::zephyl_data_SQLMode, "UPDATE", "update"},
        {classes::zephyl_data_SQLColumnNameStyle, "DEFAULT", "default"},
        {classes::zephyl_data_SQLColumnNameStyle, "LONG", "long"},
        {classes::zephyl_data_SQLColumnNameStyle, "SHORT", "short"},
        {classes::zephyl_data_SQLTransactionLockType, "DEFERRED", "deferred"},
        {classes::zephyl_data_SQLTransactionLockType, "EXCLUSIVE", "exclusive"},
        {classes::zephyl_data_SQLTransactionLockType, "IMMEDIATE", "immediate"},
        {classes::zephyl_data_SQLCollationType, "BINARY", "binary"},
        {classes::zephyl_data_SQLCollationType, "NO_CASE", "noCase"},
        {classes::zephyl_errors_SQLErrorOperation, "SET_SAVEPOINT", "setSavepoint"},
        {classes::zephyl_errors_SQLErrorOperation, "ROLLBACK_TO_SAVEPOINT", "rollbackToSavepoint"},
        {classes::zephyl_errors_SQLErrorOperation, "EXECUTE", "execute"},
    };
    // Constants are read from the class object, not from an instance. The name alone is enough as
    // a label, since no two rows share one.
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(classOf(c.classId), c.name); }), c.value) << c.name;
}

} // namespace
} // namespace coreplayer::api
