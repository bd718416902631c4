#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "player/storage/sql/ColumnNameList.h"

namespace coreplayer {

// One result row on its way from the statement to the player's thread. A
// live row reads every value straight from the statement, which must still
// stand on the row; a copied row owns its values and may cross threads.
class RowValues {
public:
    // SQLite's storage classes.
    enum Kind : int32_t { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

    static RowValues live(std::shared_ptr<const ColumnNameList> columns, sqlite3_stmt* statement);
    // Copies the row the statement stands on: numbers as doubles, text as
    // UTF-16 with its terminator, blobs as their bytes.
    static RowValues copy(std::shared_ptr<const ColumnNameList> columns, sqlite3_stmt* statement);

    const ColumnNameList& columns() const { return *m_columns; }
    Kind kind(int column) const;
    // Each value as its storage class holds it; another class reads as 0 or
    // empty, so that reading a live row never converts the statement's value.
    double number(int column) const;
    // Without the terminator.
    std::u16string_view text(int column) const;
    std::span<const uint8_t> blob(int column) const;

    // Of a copy: 12 per column, then 8 per number, 2 per UTF-16 unit of a
    // text with its terminator and the length of a blob: what pages of rows
    // are cut by. A live row is never paged and counts 0.
    int32_t byteSize() const { return m_byteSize; }

private:
    using Value = std::variant<std::monostate, double, std::u16string, std::vector<uint8_t>>;

    std::shared_ptr<const ColumnNameList> m_columns;
    std::vector<Kind> m_kinds;
    std::vector<Value> m_values;
    int32_t m_byteSize = 0;
    sqlite3_stmt* m_statement = nullptr;
    bool m_live = false;
};

} // namespace coreplayer
