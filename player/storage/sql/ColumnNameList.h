#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace coreplayer {

// The result columns of a prepared statement: each column's name and the
// type code of the table column it comes from ('b' for a column that comes
// from no table column, such as an expression).
class ColumnNameList {
public:
    // With `keepAfterDot`, a name containing '.' keeps only the text after
    // its first '.' (schema rows); without it every '.' becomes '_' (row
    // objects, whose properties are named after the columns).
    static ColumnNameList of(sqlite3_stmt* statement, bool keepAfterDot);

    int count() const { return static_cast<int>(m_names.size()); }
    const std::string& name(int column) const { return m_names[static_cast<size_t>(column)]; }
    char typeCode(int column) const { return m_typeCodes[static_cast<size_t>(column)]; }

private:
    std::vector<std::string> m_names;
    std::vector<char> m_typeCodes;
};

} // namespace coreplayer
