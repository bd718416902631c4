#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "player/storage/sql/SqlOutcome.h"
#include "player/storage/sql/SqliteLayer.h"

namespace coreplayer {

// One value of a statement's `parameters`, captured on the player's thread
// so that the work binds it on whichever thread runs it. A named parameter
// carries its name as the script gave it (prefix included), in UTF-8 as
// SQLite looks names up; a positional one its 0-based position.
struct SQLParameterValue {
    enum Kind : int32_t {
        Integer = 0,
        Double = 1,
        Text = 2,
        Object = 3, // the value's AMF bytes
        Null = 4,
        Boolean = 5,
        Date = 6,
        Xml = 7,
        XmlList = 8,
    };
    using Value = std::variant<std::monostate, int32_t, double, std::u16string, std::vector<uint8_t>,
                               std::optional<SqliteLayer::CivilTime>>;

    std::optional<std::string> name;
    int32_t index = -1;
    Kind kind = Null;
    Value value;

    // A Number: an integer when it equals its own int32 conversion.
    static Value number(double value, Kind& kind);

    // Checks the captured values against the statement's parameters and
    // binds them in capture order: a count that differs is detail 1004, a
    // name the statement does not have 1003. A date binds its Julian day;
    // a date no local time could be taken from (an invalid Date) binds null.
    static SqlOutcome bindAll(sqlite3_stmt* statement, const std::vector<SQLParameterValue>& values);
};

} // namespace coreplayer
