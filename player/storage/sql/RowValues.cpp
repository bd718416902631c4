/*
 * Holds one result row in either of two forms behind the same accessors. A live row keeps only the
 * statement pointer and asks SQLite on each access, so it is valid only while the statement stays
 * on that row. A copied row owns its kinds and values and outlives the step. Both forms answer a
 * mismatched type with zero or an empty view.
 */
#include "player/storage/sql/RowValues.h"

namespace coreplayer {

RowValues RowValues::live(std::shared_ptr<const ColumnNameList> columns, sqlite3_stmt* statement) {
    RowValues row;
    row.m_columns = std::move(columns);
    row.m_statement = statement;
    row.m_live = true;
    return row;
}

RowValues RowValues::copy(std::shared_ptr<const ColumnNameList> columns, sqlite3_stmt* statement) {
    RowValues row;
    int count = columns->count();
    row.m_columns = std::move(columns);
    // The size estimate that batching adds up: a row of one integer and the text "abc" counts 24 +
    // 8 + 8 = 40 bytes.
    row.m_byteSize = 12 * count;
    row.m_kinds.reserve(static_cast<size_t>(count));
    row.m_values.reserve(static_cast<size_t>(count));
    for (int column = 0; column < count; ++column) {
        auto kind = static_cast<Kind>(sqlite3_column_type(statement, column));
        row.m_kinds.push_back(kind);
        switch (kind) {
        // Both kinds are stored as a double, so only `m_kinds` still tells them apart.
        case Integer:
        case Float:
            row.m_values.emplace_back(sqlite3_column_double(statement, column));
            row.m_byteSize += 8;
            break;
        case Text: {
            // The text must be fetched before its length, since this call converts the value to
            // UTF-16. The length is in bytes without the terminator, hence the halving.
            auto units = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
            size_t length = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / 2;
            row.m_values.emplace_back(std::u16string(units ? units : u"", units ? length : 0));
            row.m_byteSize += static_cast<int32_t>(2 * (length + 1));
            break;
        }
        case Blob: {
            // SQLite returns null for a zero-length blob, which becomes an empty vector here.
            auto bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
            int length = sqlite3_column_bytes(statement, column);
            row.m_values.emplace_back(std::vector<uint8_t>(bytes, bytes + (bytes ? length : 0)));
            row.m_byteSize += length;
            break;
        }
        default:
            // Nulls still take a slot, so that the column index fits both vectors.
            row.m_values.emplace_back();
        }
    }
    return row;
}

RowValues::Kind RowValues::kind(int column) const {
    if (m_live)
        return static_cast<Kind>(sqlite3_column_type(m_statement, column));
    return m_kinds[static_cast<size_t>(column)];
}

double RowValues::number(int column) const {
    if (m_live) {
        // SQLite would convert text to a number here; the check keeps live rows answering as
        // copied ones do.
        Kind stored = kind(column);
        return stored == Integer || stored == Float ? sqlite3_column_double(m_statement, column) : 0;
    }
    const double* value = std::get_if<double>(&m_values[static_cast<size_t>(column)]);
    return value ? *value : 0;
}

// The view owns nothing: for a copied row it lasts as long as the row's values, for a live one
// only until the statement steps, resets or converts that column.
std::u16string_view RowValues::text(int column) const {
    if (m_live) {
        if (kind(column) != Text)
            return {};
        auto units = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
        size_t length = static_cast<size_t>(sqlite3_column_bytes16(m_statement, column)) / 2;
        return units ? std::u16string_view(units, length) : std::u16string_view();
    }
    const std::u16string* value = std::get_if<std::u16string>(&m_values[static_cast<size_t>(column)]);
    return value ? std::u16string_view(*value) : std::u16string_view();
}

std::span<const uint8_t> RowValues::blob(int column) const {
    if (m_live) {
        if (kind(column) != Blob)
            return {};
        auto bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
        return bytes ? std::span<const uint8_t>(bytes, static_cast<size_t>(sqlite3_column_bytes(m_statement, column)))
                     : std::span<const uint8_t>();
    }
    const std::vector<uint8_t>* value = std::get_if<std::vector<uint8_t>>(&m_values[static_cast<size_t>(column)]);
    return value ? std::span<const uint8_t>(*value) : std::span<const uint8_t>();
}

} // namespace coreplayer
