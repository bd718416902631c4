/*
 * Reads the names and type codes of a prepared statement's result columns into two parallel lists,
 * so one column index serves both.
 */
#include "player/storage/sql/ColumnNameList.h"

#include <algorithm>

#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {
namespace {

std::string propertyName(const char* name, bool keepAfterDot) {
    // SQLite answers a null name when memory runs out; it becomes an empty name, so both lists
    // keep the same length.
    std::string text = name ? name : "";
    size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    // For "a.b.c" this keeps "b.c"; the replacement below gives "a_b_c".
    if (keepAfterDot)
        return text.substr(dot + 1);
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

} // namespace

ColumnNameList ColumnNameList::of(sqlite3_stmt* statement, bool keepAfterDot) {
    ColumnNameList list;
    int count = sqlite3_column_count(statement);
    list.m_names.reserve(static_cast<size_t>(count));
    list.m_typeCodes.reserve(static_cast<size_t>(count));
    for (int column = 0; column < count; ++column) {
        list.m_names.push_back(propertyName(sqlite3_column_name(statement, column), keepAfterDot));
        // A column from a table carries its table column's declared type.
        bool fromTable = sqlite3_column_table_name(statement, column) != nullptr;
        list.m_typeCodes.push_back(fromTable ? SqliteLayer::columnTypeCode(sqlite3_column_decltype(statement, column))
                                             : 'b');
    }
    return list;
}

} // namespace coreplayer
