/*
 * Writes the select over a database's schema table and prepares the matching "not found" detail
 * beside it. Which of type and name are present picks both the condition and the detail id, 1007
 * to 1010. SchemaFetch runs the text and uses the detail only when no row comes back.
 */
#include "player/storage/sql/SchemaQuery.h"

#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {
namespace {

using SqliteLayer::formatted;

// SQLite's own objects have names that contain "sqlite_".
constexpr char kNotOwnTable[] = "(tbl_name not like '%sqlite_%')";
// Appended after formatting, so its percent signs stand single; the same test inside a format
// string below has to double them.
constexpr char kNotOwnName[] = "(name not like '%sqlite_%')";

} // namespace

SchemaQuery SchemaQuery::build(const std::string& database, const std::optional<std::string>& type,
                               const std::optional<std::string>& name) {
    SchemaQuery query;
    // %w doubles any double quote in the name, so a database a"b reads "a""b".sqlite_master.
    std::string table = database == "temp" ? std::string("sqlite_temp_master")
                                           : formatted("\"%w\".sqlite_master", database.c_str());
    std::string condition;
    // Both present is tested first, or the name branch would take this case and ignore the type.
    // Matching tbl_name too means that type "index" with name "t" finds the indexes on table t.
    // The parentheses keep the type test applied to both sides of the "or".
    if (type && name) {
        condition = formatted(" where (name = %Q or (tbl_name = %Q and tbl_name not like '%%sqlite_%%')) and type = %Q",
                           name->c_str(), name->c_str(), type->c_str());
        query.detailId = 1007;
        query.details = "The schema object with name '" + *name + "' of type '" + *type + "' in database '" +
                        database + "' was not found.";
        query.detailArguments = {*name, *type, database};
    } else if (name) {
        condition = formatted(" where (name = %Q or tbl_name = %Q) and ", name->c_str(), name->c_str()) + kNotOwnTable +
                    " and " + kNotOwnName;
        query.detailId = 1008;
        query.details = "The schema object with name '" + *name + "' in database '" + database + "' was not found.";
        query.detailArguments = {*name, database};
    } else if (type) {
        // %Q adds the single quotes itself and doubles those inside, so the value stays one
        // literal.
        condition = formatted(" where type = %Q and ", type->c_str()) + kNotOwnTable + " and " + kNotOwnName;
        query.detailId = 1009;
        query.details = "No schema objects with type '" + *type + "' in database '" + database + "' were found.";
        query.detailArguments = {*type, database};
    } else {
        condition = std::string(" where ") + kNotOwnTable + " and " + kNotOwnName;
        query.detailId = 1010;
        query.details = "No schema objects in database '" + database + "' were found.";
        query.detailArguments = {database};
    }
    // SchemaFetch reads tbl_name and type by position, so this column order is fixed.
    query.text = "select name, sql, tbl_name, type from " + table + condition + ";";
    return query;
}

} // namespace coreplayer
