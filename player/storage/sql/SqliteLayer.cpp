/*
 * Builds SQL texts around names from script, looks for open transactions on a handle, sorts
 * declared column types and converts dates to and from Julian day numbers. Nothing is kept between
 * calls. The two date functions mirror each other around one epoch constant, so a change to either
 * has to be matched in the other.
 */
#include "player/storage/sql/SqliteLayer.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "vm/builtins/date/DateMath.h"

namespace coreplayer::SqliteLayer {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Packs the first letter into the highest byte, the order in which columnTypeCode shifts letters
// in, so "char" is 0x63686172.
constexpr uint32_t word(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t word3(const char (&text)[4]) {
    return (uint32_t(uint8_t(text[0])) << 16) | (uint32_t(uint8_t(text[1])) << 8) | uint32_t(uint8_t(text[2]));
}

// The Julian day number of midnight at 1 January 1970, where time values
// count from.
constexpr double kJulianDayOfEpoch = 2440587.5;
constexpr double kDaysADateHolds = 1e8;

} // namespace

int stampFormatVersion(sqlite3* db, const std::string& schema) {
    // Formatting that fails for lack of memory leaves the bare number, which SQLite refuses as a
    // syntax error.
    std::string pragma = formatted("PRAGMA \"%w\".user_version = ", schema.c_str()) + std::to_string(kNewFileFormatVersion);
    return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

std::string analyzeText(const std::optional<std::string>& name) {
    if (!name)
        return "analyze;";
    // The first dot splits the name, so "main.a.b" becomes "main"."a.b".
    size_t dot = name->find('.');
    if (dot == std::string::npos)
        return formatted("analyze \"%w\";", name->c_str());
    return formatted("analyze \"%w\".\"%w\";", name->substr(0, dot).c_str(), name->substr(dot + 1).c_str());
}

std::string detachText(const std::string& name) { return formatted("detach %Q;", name.c_str()); }

bool hasOpenTransaction(sqlite3* db) {
    // sqlite3_db_name answers null past the last database, which ends the loop.
    for (int index = 0; const char* name = sqlite3_db_name(db, index); ++index) {
        if (sqlite3_txn_state(db, name) != SQLITE_TXN_NONE)
            return true;
    }
    return false;
}

char columnTypeCode(const char* declaredType) {
    char code = 'c';
    if (!declaredType)
        return code;
    uint32_t last = 0;
    for (const char* at = declaredType; *at; ++at) {
        last = (last << 8) | uint8_t(std::tolower(uint8_t(*at)));
        uint32_t three = last & 0xffffff;
        // Wins at once wherever the letters turn up, so "POINT" is an integer type too.
        if (three == word3("int"))
            return 'd';
        // Text words replace whatever code came before. Blob gives way to all codes but 'c' and
        // 'e', and bool, date and the real words count just while the code is still 'c'. "XMLList"
        // becomes 'A' at its third letter and 'B' at its fourth.
        if (last == word("char") || last == word("clob") || last == word("text") || last == word("stri"))
            code = 'a';
        else if (last == word("blob") && (code == 'c' || code == 'e'))
            code = 'b';
        else if (last == word("none"))
            code = 'b';
        else if (last == word("bool") && code == 'c')
            code = 'g';
        else if (last == word("date") && code == 'c')
            code = 'f';
        else if ((last == word("doub") || last == word("floa") || last == word("real")) && code == 'c')
            code = 'e';
        else if (last == word("obje"))
            code = 'h';
        else if (last == word("byte"))
            code = 'i';
        else if (last == word("xmll"))
            code = 'B';
        else if (three == word3("xml"))
            code = 'A';
    }
    return code;
}

double julianDayOf(const CivilTime& time) {
    // makeDay counts months from 0. Noon on 1 January 1970 gives 2440587.5 + 0 + 0.5 = 2440588.
    double days = razuvez::DateMath::makeDay(time.year, time.month - 1, time.day);
    int64_t milliseconds = ((int64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 1000 + time.milliseconds;
    return kJulianDayOfEpoch + days + static_cast<double>(milliseconds) / static_cast<double>(kMillisecondsPerDay);
}

std::optional<CivilTime> civilTimeOf(double julianDay) {
    // Checked before the cast below, as a double outside the range of int64_t has no defined
    // conversion.
    if (!std::isfinite(julianDay) || std::fabs(julianDay - kJulianDayOfEpoch) > kDaysADateHolds)
        return std::nullopt;
    double total = std::round((julianDay - kJulianDayOfEpoch) * static_cast<double>(kMillisecondsPerDay));
    auto milliseconds = static_cast<int64_t>(total);
    // Rounds down, where plain division would round toward zero: -1 ms is day -1 with 86399999 ms
    // left, that is 23:59:59.999 on 31 December 1969.
    int64_t days = milliseconds >= 0 ? milliseconds / kMillisecondsPerDay
                                     : -((-milliseconds + kMillisecondsPerDay - 1) / kMillisecondsPerDay);
    int64_t within = milliseconds - days * kMillisecondsPerDay;
    const double dayStart = static_cast<double>(days) * razuvez::DateMath::kMsPerDay;
    CivilTime out;
    out.year = razuvez::DateMath::yearFromTime(dayStart);
    out.month = razuvez::DateMath::monthFromTime(dayStart) + 1;
    out.day = razuvez::DateMath::dateFromTime(dayStart);
    out.milliseconds = static_cast<int32_t>(within % 1000);
    out.seconds = static_cast<int32_t>(within / 1000 % 60);
    out.minutes = static_cast<int32_t>(within / 60'000 % 60);
    out.hours = static_cast<int32_t>(within / 3'600'000);
    return out;
}

} // namespace coreplayer::SqliteLayer
