// What a schema load reads of a database the sqlite3 shell made: the rows
// of each kind of query, the "not found" details, names from script that
// cannot change the query, and the columns of tables and views with the
// types and keys the shell's `pragma table_info` reports.

#include <gtest/gtest.h>

#include "player/storage/sql/SQLColumnInfo.h"
#include "player/storage/sql/SchemaQuery.h"
#include "tests/player/storage/sql/SqlFixture.h"

namespace coreplayer {
namespace {

// The shell builds this schema, and the tests compare what SchemaQuery and SQLColumnInfo read from
// it with the shell's own listing or with fixed values. SchemaQuery only produces text and "not
// found" details, so the tests run that text on the open handle; SQLColumnInfo::load queries the
// handle itself. The autoincrement key and the two-column primary key make SQLite add objects of
// its own, sqlite_sequence and sqlite_autoindex_tags_1, which the queries have to leave out.
constexpr char kShellSchema[] =
    "create table items (id integer primary key autoincrement, name text collate nocase not null,"
    " price real default 0, stamp date, flag boolean, doc xml, untyped);"
    "create table tags (item integer not null, tag varchar(20), primary key (item, tag));"
    "create index items_name on items (name);"
    "create trigger items_touch after update on items begin update items set stamp = 0 where id = new.id; end;"
    "create view cheap as select id, name as label, price * 2 as doubled from items where price < 10;"
    "insert into items (name, price) values ('one', 1.5);";

class SchemaLoadTest : public SqlFixture {
protected:
    // The shell has finished and closed the file before the handle opens it, so both sides see the
    // same committed schema.
    void SetUp() override {
        SqlFixture::SetUp();
        file = path("shell.db");
        shell(file, kShellSchema);
        db = open(file);
    }
    void TearDown() override {
        sqlite3_close(db);
        SqlFixture::TearDown();
    }

    // The names the query finds, one a line, in schema order.
    std::string found(const SchemaQuery& query) { return rows(db, "select name from (" + query.text.substr(0, query.text.size() - 1) + ");"); }

    std::string file;
    sqlite3* db = nullptr;
};

TEST_F(SchemaLoadTest, QueriesFindTheObjectsAskedFor) {
    using std::nullopt;
    // An absent type or name means no filter on it. The names are the expected rows, one a line,
    // in schema order.
    struct Case {
        std::optional<std::string> type, name;
        const char* names;
        int detailId;
    };
    // The detail id depends on the filters alone, not on whether rows turn up: 1010 for none, 1009
    // for a type, 1008 for a name, 1007 for both. A name also finds what belongs to that table, so
    // "items" brings its index and trigger along, and adding the type "index" narrows this to
    // items_name. A view asked for as a table finds nothing.
    const Case cases[] = {
        {nullopt, nullopt, "items\ntags\nitems_name\nitems_touch\ncheap\n", 1010},
        {nullopt, "items", "items\nitems_name\nitems_touch\n", 1008},
        {"index", "items", "items_name\n", 1007},
        {"table", "cheap", "", 1007},
        {"view", nullopt, "cheap\n", 1009},
        {"table", nullopt, "items\ntags\n", 1009},
        {nullopt, "sqlite_autoindex_tags_1", "", 1008},
        {nullopt, "sqlite_sequence", "", 1008},
    };
    // The helper behind these checks drops the last character of the query text and wraps the rest
    // in an outer select, so the text must end in a single semicolon and yield a column called
    // name.
    for (const Case& c : cases) {
        SchemaQuery query = SchemaQuery::build("main", c.type, c.name);
        EXPECT_EQ(found(query), c.names) << query.text;
        EXPECT_EQ(query.detailId, c.detailId) << query.text;
    }
    // Every object but SQLite's own, as the shell lists them.
    EXPECT_EQ(found(SchemaQuery::build("main", nullopt, nullopt)),
              shell(file, "select name from sqlite_master where name not like 'sqlite_%';"));
}

TEST_F(SchemaLoadTest, NotFoundDetailsNameTheirArguments) {
    SchemaQuery byName = SchemaQuery::build("main", std::nullopt, "missing");
    EXPECT_EQ(byName.details, "The schema object with name 'missing' in database 'main' was not found.");
    EXPECT_EQ(byName.detailArguments, (std::vector<std::string>{"missing", "main"}));
    SchemaQuery both = SchemaQuery::build("other", "view", "v");
    EXPECT_EQ(both.details, "The schema object with name 'v' of type 'view' in database 'other' was not found.");
    // The arguments follow the order in which the message names them: name, type, database.
    EXPECT_EQ(both.detailArguments, (std::vector<std::string>{"v", "view", "other"}));
    EXPECT_EQ(SchemaQuery::build("main", "trigger", std::nullopt).details,
              "No schema objects with type 'trigger' in database 'main' were found.");
    EXPECT_EQ(SchemaQuery::build("main", std::nullopt, std::nullopt).detailArguments,
              (std::vector<std::string>{"main"}));
}

TEST_F(SchemaLoadTest, ScriptNamesCannotChangeTheQuery) {
    // Each would find every object if it were pasted into the text.
    for (const char* name : {"x' or '1'='1", "x') or 1=1 or ('", "items' --"}) {
        // Each string is tried as a name and then as a type, since both filters carry text from
        // script.
        EXPECT_EQ(found(SchemaQuery::build("main", std::nullopt, name)), "") << name;
        EXPECT_EQ(found(SchemaQuery::build("main", name, std::nullopt)), "") << name;
    }
    sqlite3_stmt* statement = nullptr;
    SchemaQuery hostile = SchemaQuery::build("main.sqlite_master; drop table items; --", std::nullopt, std::nullopt);
    // Compiling is the whole test here, as the statement is never stepped. Pasted in raw, the name
    // would end a valid first statement at its semicolon, and prepare, which compiles only the
    // first one, would succeed. On failure the statement is null, which sqlite3_finalize accepts.
    EXPECT_NE(sqlite3_prepare_v2(db, hostile.text.c_str(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_finalize(statement);
    EXPECT_EQ(rows(db, "select count(*) from items;"), "1\n");
}

TEST_F(SchemaLoadTest, AttachedAndTemporaryDatabasesReadTheirOwnSchemaTables) {
    // The space in the name means the query only compiles if it quotes the database name. Attached
    // and temporary databases belong to this connection, so the shell could not serve as judge
    // here.
    ASSERT_EQ(run(db, "attach '" + path("other.db") + "' as \"odd name\"; create table \"odd name\".far (a);"),
              SQLITE_OK);
    ASSERT_EQ(run(db, "create temp table scratch (b);"), SQLITE_OK);
    EXPECT_EQ(found(SchemaQuery::build("odd name", std::nullopt, std::nullopt)), "far\n");
    SchemaQuery temp = SchemaQuery::build("temp", std::nullopt, std::nullopt);
    // Temporary objects are listed in a schema table with its own name, so this database needs a
    // different table in the query.
    EXPECT_NE(temp.text.find("from sqlite_temp_master "), std::string::npos);
    EXPECT_EQ(found(temp), "scratch\n");
}

// One "name|type|notnull|pk" line per column, as `pragma table_info` gives.
std::string asTableInfo(const std::vector<SQLColumnInfo>& columns) {
    std::string out;
    int key = 0;
    for (const SQLColumnInfo& column : columns)
        out += column.name + "|" + column.dataType.value_or("") + "|" + (column.allowNull ? "0" : "1") + "|" +
               (column.primaryKey ? std::to_string(++key) : "0") + "\n";
    return out;
}

TEST_F(SchemaLoadTest, TableColumnsMatchTheShellsTableInfo) {
    for (const char* table : {"items", "tags"}) {
        std::vector<SQLColumnInfo> columns = SQLColumnInfo::load(db, "main", table, false);
        // The notnull column is an SQL keyword and needs double quotes, which are escaped once for
        // C++ and once for the shell's own quoted argument.
        EXPECT_EQ(asTableInfo(columns),
                  shell(file, std::string("select name, type, \\\"notnull\\\", pk from pragma_table_info('") + table +
                                  "');"))
            << table;
    }
    std::vector<SQLColumnInfo> items = SQLColumnInfo::load(db, "main", "items", false);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(items[0].autoIncrement);
    // The declared "nocase" is reported as "noCase", and a column without a collate clause as
    // "binary".
    EXPECT_EQ(items[1].defaultCollationType, "noCase");
    EXPECT_EQ(items[2].defaultCollationType, "binary");
    EXPECT_FALSE(items[6].dataType.has_value()) << "a column declared without a type";
}

TEST_F(SchemaLoadTest, ViewColumnsCarryNamesOnly) {
    std::vector<SQLColumnInfo> columns = SQLColumnInfo::load(db, "main", "cheap", true);
    // The names are those the view gives out, including the alias and the computed column.
    // Comparing whole values also shows that the other fields keep their defaults.
    EXPECT_EQ(columns, (std::vector<SQLColumnInfo>{{"id"}, {"label"}, {"doubled"}}));
    // An unknown view yields an empty list.
    EXPECT_TRUE(SQLColumnInfo::load(db, "main", "no such view", true).empty());
}

TEST_F(SchemaLoadTest, FullColumnNamesAreSetAsideForTheLoadAndRestored) {
    // With these settings SQLite names result columns in the form tags.item, which would end up in
    // the loaded names.
    ASSERT_EQ(run(db, "PRAGMA short_column_names = 0; PRAGMA full_column_names = 1;"), SQLITE_OK);
    std::vector<SQLColumnInfo> columns = SQLColumnInfo::load(db, "main", "tags", false);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, "item");
    // Both settings were changed from SQLite's defaults, so a load that simply reset them to the
    // defaults would fail these two checks.
    EXPECT_EQ(rows(db, "PRAGMA full_column_names;"), "1\n");
    EXPECT_EQ(rows(db, "PRAGMA short_column_names;"), "0\n");
}

} // namespace
} // namespace coreplayer
