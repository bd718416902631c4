// loadSchema over databases the sqlite3 command line made: the tables,
// views, indices and triggers it names, each table's columns as
// "pragma table_info" and the column metadata give them, the "not found"
// details, the temporary database, and the results waiting for
// getSchemaResult.

#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "tests/api/sql/SqlConnectionFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// The tests here read database schemas through a connection and compare them with what the sqlite3
// shell wrote. Each test starts with a fresh made.db holding one table, one index, one view and
// one trigger, and with a connection not yet opened. A test opens the connection, calls loadSchema
// as the movie's code, then takes the answer from getSchemaResult or hears it at a responder. The
// item, length and columnsOf helpers turn the returned arrays into text that can be compared.
class SqlSchemaApiTest : public SqlConnectionFixture {
protected:
    void SetUp() override
    {
        SqlConnectionFixture::SetUp();
        shell(databasePath("made.db"),
              "create table person(id integer primary key autoincrement, name text not null collate nocase, "
              "born date, note); create index person_name on person(name); "
              "create view adults as select id, name from person; "
              "create trigger person_gone after delete on person begin select 1; end;");
        connection = newConnection();
    }

    Atom schemaClass(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }
    Atom item(Atom array, int32_t index) { return toplevel->getPublicProperty(array, core->internInt(index)); }
    std::string length(Atom array) { return text(get(array, "length")); }
    // Each column as "name type collation pk notnull-allowed autoincrement".
    std::string columnsOf(Atom schema)
    {
        // A column declared "name text not null collate nocase" gives "name TEXT noCase false
        // false false": no primary key, null not allowed, no autoincrement. A missing type prints
        // as "null".
        std::string lines;
        const Atom columns = get(schema, "columns");
        for (int32_t i = 0; i < int32_t(core->convertToNumber(get(columns, "length"))); ++i) {
            const Atom c = item(columns, i);
            lines += text(get(c, "name")) + " " + text(get(c, "dataType")) + " " + text(get(c, "defaultCollationType")) +
                     " " + text(get(c, "primaryKey")) + " " + text(get(c, "allowNull")) + " " +
                     text(get(c, "autoIncrement")) + "\n";
        }
        return lines;
    }

    Atom connection = razuvez::undefinedAtom;
};

TEST_F(SqlSchemaApiTest, ACommandLineDatabaseReadsBackWithItsColumnsAndKinds)
{
    ASSERT_EQ(invoke(connection, "open", {databaseFile("made.db")}), "undefined");
    listen(connection, {"schema"});
    ASSERT_EQ(invoke(connection, "loadSchema", {}), "undefined");
    EXPECT_THAT(outcomes(), ElementsAre("schema"));
    const Atom result = call(connection, "getSchemaResult", {});
    // The first call took the waiting result away, so the checks below must use the copy kept in
    // result; a second call finds nothing left.
    EXPECT_EQ(call(connection, "getSchemaResult", {}), razuvez::nullObjectAtom) << "given once";
    ASSERT_EQ(length(get(result, "tables")), "1");
    const Atom person = item(get(result, "tables"), 0);
    EXPECT_EQ(text(get(person, "name")), "person");
    EXPECT_EQ(text(get(person, "database")), "main");
    // The id column allows null because only name is declared not null; being the primary key does
    // not change the flag. The standard type names come out in capitals, in the shell's answer
    // too, while date keeps its own spelling.
    EXPECT_EQ(columnsOf(person), "id INTEGER binary true true true\n"
                                 "name TEXT noCase false false false\n"
                                 "born date binary false true false\n"
                                 "note null binary false true false\n");
    // The command line's own reading of the same columns.
    EXPECT_EQ(shell(databasePath("made.db"), "select name, type, pk, \\\"notnull\\\" from pragma_table_info('person')"),
              "id|INTEGER|1|0\nname|TEXT|0|1\nborn|date|0|0\nnote||0|0\n");
    ASSERT_EQ(length(get(result, "views")), "1");
    const Atom adults = item(get(result, "views"), 0);
    EXPECT_TRUE(isApiInstance(adults, classes::zephyl_data_SQLViewSchema, toplevel));
    // A view's columns carry their names only: the type, collation and key of person's id and name
    // do not come through.
    EXPECT_EQ(columnsOf(adults), "id null binary false true false\nname null binary false true false\n");
    ASSERT_EQ(length(get(result, "indices")), "1");
    EXPECT_EQ(text(get(item(get(result, "indices"), 0), "table")), "person");
    ASSERT_EQ(length(get(result, "triggers")), "1");
    EXPECT_EQ(text(get(item(get(result, "triggers"), 0), "name")), "person_gone");
}

TEST_F(SqlSchemaApiTest, TheTypeIsTheClassItselfAndAMissingNameIsReported)
{
    ASSERT_EQ(invoke(connection, "open", {databaseFile("made.db")}), "undefined");
    ASSERT_EQ(invoke(connection, "loadSchema", {schemaClass(classes::zephyl_data_SQLViewSchema)}), "undefined");
    const Atom views = call(connection, "getSchemaResult", {});
    EXPECT_EQ(length(get(views, "views")), "1");
    EXPECT_EQ(length(get(views, "tables")), "0") << "a view class asks for views only";
    // The last argument turns the column details off, so the table is still listed while its
    // columns print as empty text.
    ASSERT_EQ(invoke(connection, "loadSchema", {schemaClass(classes::zephyl_data_SQLTableSchema), str("person"),
                                                str("main"), flag(false)}),
              "undefined");
    EXPECT_EQ(text(get(item(get(call(connection, "getSchemaResult", {}), "tables"), 0), "columns")), "");
    // SQLResult is a class of the same API but names no kind of schema object, so the call fails
    // with an argument error.
    EXPECT_THAT(invoke(connection, "loadSchema", {schemaClass(classes::zephyl_data_SQLResult)}),
                StartsWith("ArgumentError: Error #3111"));

    // Pasted into the SQL as it stands, this name would make the condition true for each row and
    // something would be found. Being reported missing, with its quotes intact, shows that it is
    // compared as one whole value.
    const std::string missing = invoke(connection, "loadSchema", {null(), str("nobody' or '1'='1")});
    EXPECT_EQ(missing, "SQLError: 'Error #3115', details:'The schema object with name 'nobody' or '1'='1' in database "
                       "'main' was not found.', operation:'schema', detailID:'1008'");
    const Atom heardBy = responder();
    // The same failure with a responder: the call itself answers "undefined" and the error goes to
    // the responder, even on a synchronous connection.
    ASSERT_EQ(invoke(connection, "loadSchema", {null(), str("nobody"), str("main"), flag(true), heardBy}), "undefined");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "detailArguments")), "nobody,main");
}

TEST_F(SqlSchemaApiTest, TheTemporaryDatabaseReadsItsOwnSchemaTable)
{
    ASSERT_EQ(invoke(connection, "open", {databaseFile("made.db")}), "undefined");
    // A temporary table belongs to the connection that made it, so the shell cannot prepare it; it
    // has to be made on this connection's handle, after the open.
    ASSERT_EQ(runOnHandle(connection, "create temp table scratch(x)"), SQLITE_OK);
    ASSERT_EQ(invoke(connection, "loadSchema", {null(), null(), str("temp")}), "undefined");
    const Atom result = call(connection, "getSchemaResult", {});
    // One table means that person, which lives in main, is not mixed into the answer for temp.
    ASSERT_EQ(length(get(result, "tables")), "1");
    EXPECT_EQ(text(get(item(get(result, "tables"), 0), "name")), "scratch");
    EXPECT_EQ(text(get(item(get(result, "tables"), 0), "database")), "temp");
}

TEST_F(SqlSchemaApiTest, AnAsynchronousLoadGivesItsResultToTheResponder)
{
    listen(connection, {"open"});
    ASSERT_EQ(invoke(connection, "openAsync", {databaseFile("made.db")}), "undefined");
    ASSERT_THAT(outcomesAfter(1), ElementsAre("open"));
    heard.clear();
    const Atom heardBy = responder();
    ASSERT_EQ(invoke(connection, "loadSchema", {null(), null(), str("main"), flag(true), heardBy}), "undefined");
    // The wait ends at the first value heard, so the "open" event had to be cleared before it. The
    // player must be ticked for the answer to arrive.
    ASSERT_TRUE(eventually([&] {
        player->serviceAsync(100);
        return !heard.empty();
    }));
    EXPECT_TRUE(isApiInstance(heard[0]->toAtom(), classes::zephyl_data_SQLSchemaResult, toplevel));
    EXPECT_EQ(length(get(heard[0]->toAtom(), "tables")), "1");
    EXPECT_EQ(call(connection, "getSchemaResult", {}), razuvez::nullObjectAtom) << "the responder took it";
}

} // namespace
} // namespace coreplayer::api
