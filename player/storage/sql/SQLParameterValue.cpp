/*
 * Turns script values captured earlier into bindings on a prepared statement. The count is checked
 * first, then every name is resolved to an index, and only then is anything bound, so a 1004 or
 * 1003 outcome leaves the statement's bindings as they were. Each value's kind decides which
 * variant member is read, so the two must be set together, as number() does.
 */
#include "player/storage/sql/SQLParameterValue.h"

#include <cmath>

namespace coreplayer {
namespace {

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined by " and ", the ones between by a comma; a single name takes no
        // separator because the first position is tested first.
        const char* separator = i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        out += separator + ("'" + names[i] + "'");
    }
    return out;
}

// Names the statement's parameters so the script can see what was expected. With :a and :b in the
// SQL and one value given, the text counts 2 against 1 and goes on "Expecting values for ':a' and
// ':b'". The arguments are then "2", "1", ":a", ":b".
SqlOutcome countMismatch(sqlite3_stmt* statement, int expected, size_t given) {
    SqlOutcome outcome;
    outcome.resultCode = SQLITE_ERROR;
    outcome.detailId = 1004;
    outcome.details = "Mismatch in parameter count. Found " + std::to_string(expected) +
                      " in SQL specified and " + std::to_string(given) +
                      " value(s) set in parameters property.\n";
    outcome.detailArguments = {std::to_string(expected), std::to_string(given)};
    for (int parameter = 1; parameter <= expected; ++parameter) {
        const char* name = sqlite3_bind_parameter_name(statement, parameter);
        // A plain "?" has no name to report.
        if (!name)
            continue;
        const char* pattern = parameter == 1 ? "Expecting values for '" : parameter == expected ? " and '" : ", '";
        outcome.details += pattern + std::string(name) + "'";
        outcome.detailArguments.emplace_back(name);
    }
    return outcome;
}

// The index is SQLite's 1-based one. A kind that does not match the variant's content makes
// std::get throw.
int bindOne(sqlite3_stmt* statement, int index, const SQLParameterValue& parameter) {
    const auto& value = parameter.value;
    switch (parameter.kind) {
    case SQLParameterValue::Integer:
    case SQLParameterValue::Boolean:
        return sqlite3_bind_int(statement, index, std::get<int32_t>(value));
    case SQLParameterValue::Double:
        return sqlite3_bind_double(statement, index, std::get<double>(value));
    case SQLParameterValue::Text:
    case SQLParameterValue::Xml:
    case SQLParameterValue::XmlList:
        // SQLITE_TRANSIENT has SQLite take its own copy of text and blobs, so the captured values
        // need not outlive the bind.
        return sqlite3_bind_text16(statement, index, std::get<std::u16string>(value).c_str(), -1, SQLITE_TRANSIENT);
    case SQLParameterValue::Object: {
        const auto& bytes = std::get<std::vector<uint8_t>>(value);
        return sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case SQLParameterValue::Date: {
        const auto& time = std::get<std::optional<SqliteLayer::CivilTime>>(value);
        return time ? sqlite3_bind_double(statement, index, SqliteLayer::julianDayOf(*time))
                    : sqlite3_bind_null(statement, index);
    }
    default:
        return sqlite3_bind_null(statement, index);
    }
}

} // namespace

// The range is tested before the cast, since converting a double outside int32 is undefined in
// C++. So 3.0 gives Integer 3, while 2.5, 2147483648.0 and NaN stay Double.
SQLParameterValue::Value SQLParameterValue::number(double value, Kind& kind) {
    bool integral = std::isfinite(value) && value >= -2147483648.0 && value <= 2147483647.0 &&
                    static_cast<double>(static_cast<int32_t>(value)) == value;
    kind = integral ? Integer : Double;
    return integral ? Value(static_cast<int32_t>(value)) : Value(value);
}

SqlOutcome SQLParameterValue::bindAll(sqlite3_stmt* statement, const std::vector<SQLParameterValue>& values) {
    int expected = sqlite3_bind_parameter_count(statement);
    // Values given to a statement without parameters pass this check: an unknown name then ends as
    // 1003, and a positional value as the range error of its bind.
    if (expected != 0 && static_cast<size_t>(expected) != values.size())
        return countMismatch(statement, expected, values.size());
    SqlOutcome outcome;
    if (expected == 0 && values.empty())
        return outcome;
    std::vector<int> indices;
    std::vector<std::string> unknown;
    for (const SQLParameterValue& parameter : values) {
        // Positions are 0-based here and 1-based in SQLite, so position 0 binds parameter 1. A
        // name, when present, replaces this index.
        int index = parameter.index + 1;
        if (parameter.name) {
            index = sqlite3_bind_parameter_index(statement, parameter.name->c_str());
            // SQLite answers 0 for a name it does not have. The loop goes on, so that one outcome
            // lists all the unknown names.
            if (index == 0)
                unknown.push_back(*parameter.name);
        }
        indices.push_back(index);
    }
    if (!unknown.empty()) {
        outcome.resultCode = SQLITE_ERROR;
        outcome.detailId = 1003;
        outcome.details =
            quotedList(unknown) + " parameter name(s) found in parameters property but not in the SQL specified.";
        outcome.detailArguments = unknown;
        return outcome;
    }
    // Stops at the first bind that fails, whose code becomes the outcome's; values bound before it
    // stay bound.
    for (size_t i = 0; i < values.size() && outcome.resultCode == SQLITE_OK; ++i)
        outcome.resultCode = bindOne(statement, indices[i], values[i]);
    outcome.recordSqliteDetails(sqlite3_db_handle(statement));
    return outcome;
}

} // namespace coreplayer
