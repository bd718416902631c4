#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

// What one SQL operation's work ends with: SQLite's result code and, for a
// failure, the detail an SQLError carries (id, text and argument strings).
struct SqlOutcome {
    int32_t resultCode = SQLITE_OK;
    int32_t detailId = -1;
    std::string details;
    std::vector<std::string> detailArguments;

    void fail(int32_t code, int32_t id, std::string text) {
        resultCode = code;
        detailId = id;
        details = std::move(text);
    }

    // Takes the handle's error text as the details of a failed result; an
    // open or attach that could not reach its file carries detail 2201.
    void recordSqliteDetails(sqlite3* db);
};

} // namespace coreplayer
