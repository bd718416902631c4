#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace coreplayer {

// One column of a table or view as a column schema describes it.
struct SQLColumnInfo {
    std::string name;
    std::optional<std::string> dataType;
    // "noCase" when SQLite reports the collation NOCASE, else "binary".
    std::string defaultCollationType = "binary";
    bool primaryKey = false;
    bool allowNull = true;
    bool autoIncrement = false;

    bool operator==(const SQLColumnInfo&) const = default;

    // The result columns of the table or view `objectName` in `database`
    // (read through a select of all its columns with short names), each
    // with SQLite's column metadata for a table; a view's columns carry no
    // type and the defaults. A table column whose metadata SQLite cannot
    // give is left out; an object that does not prepare gives no columns.
    static std::vector<SQLColumnInfo> load(sqlite3* db, const std::string& database, const std::string& objectName,
                                           bool isView);
};

} // namespace coreplayer
