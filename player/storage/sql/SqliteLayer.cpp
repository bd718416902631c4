#include "player/storage/sql/SqliteLayer.h"

#include <cctype>
#include <cmath>
#include <memory>

namespace coreplayer::SqliteLayer {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

constexpr uint32_t word(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t word3(const char (&text)[4]) {
    return (uint32_t(uint8_t(text[0])) << 16) | (uint32_t(uint8_t(text[1])) << 8) | uint32_t(uint8_t(text[2]));
}

// Days from 1 March of year 0 to the given date, and back: the calendar
// counted from March puts the leap day at the end of the year.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

void civilFromDays(int64_t days, CivilTime& out) {
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    out.day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    out.month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    out.year = static_cast<int32_t>(yearOfEra + era * 400 + (out.month <= 2));
}

// Julian day number of midnight at 1 March of year 0.
constexpr double kJulianDayOfDayZero = 1721119.5;
constexpr double kJulianDayOfEpoch = 2440587.5;
constexpr double kDaysADateHolds = 1e8;

// `pattern` filled by sqlite3_mprintf, whose %w and %Q quote what they insert.
std::string quoted(const char* pattern, const std::string& first, const std::string& second = {}) {
    std::unique_ptr<char, decltype(&sqlite3_free)> text(sqlite3_mprintf(pattern, first.c_str(), second.c_str()),
                                                        sqlite3_free);
    return text ? std::string(text.get()) : std::string();
}

} // namespace

int stampFormatVersion(sqlite3* db, const std::string& schema) {
    std::string pragma = quoted("PRAGMA \"%w\".user_version = ", schema) + std::to_string(kNewFileFormatVersion);
    return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

std::string analyzeText(const std::optional<std::string>& name) {
    if (!name)
        return "analyze;";
    size_t dot = name->find('.');
    if (dot == std::string::npos)
        return quoted("analyze \"%w\";", *name);
    return quoted("analyze \"%w\".\"%w\";", name->substr(0, dot), name->substr(dot + 1));
}

std::string detachText(const std::string& name) { return quoted("detach %Q;", name); }

bool hasOpenTransaction(sqlite3* db) {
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
        if (three == word3("int"))
            return 'd';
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
    int64_t days = daysFromCivil(time.year, time.month, time.day);
    int64_t milliseconds = ((int64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 1000 + time.milliseconds;
    return kJulianDayOfDayZero + static_cast<double>(days) +
           static_cast<double>(milliseconds) / static_cast<double>(kMillisecondsPerDay);
}

std::optional<CivilTime> civilTimeOf(double julianDay) {
    if (!std::isfinite(julianDay) || std::fabs(julianDay - kJulianDayOfEpoch) > kDaysADateHolds)
        return std::nullopt;
    double total = std::round((julianDay - kJulianDayOfDayZero) * static_cast<double>(kMillisecondsPerDay));
    auto milliseconds = static_cast<int64_t>(total);
    int64_t days = milliseconds >= 0 ? milliseconds / kMillisecondsPerDay
                                     : -((-milliseconds + kMillisecondsPerDay - 1) / kMillisecondsPerDay);
    int64_t within = milliseconds - days * kMillisecondsPerDay;
    CivilTime out;
    civilFromDays(days, out);
    out.milliseconds = static_cast<int32_t>(within % 1000);
    out.seconds = static_cast<int32_t>(within / 1000 % 60);
    out.minutes = static_cast<int32_t>(within / 60'000 % 60);
    out.hours = static_cast<int32_t>(within / 3'600'000);
    return out;
}

} // namespace coreplayer::SqliteLayer
