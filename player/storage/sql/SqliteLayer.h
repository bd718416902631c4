#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace coreplayer {

// The runtime's additions to SQLite that the SQL operations ask of a handle
// or of a declared column type (page encryption is `EncryptingVfs`).
namespace SqliteLayer {

// `pattern` filled by sqlite3_mprintf, whose "%w" doubles the quotes inside
// an identifier and "%Q" makes a string literal; empty when SQLite is out
// of memory.
template <typename... Values>
std::string formatted(const char* pattern, Values... values) {
    std::unique_ptr<char, decltype(&sqlite3_free)> text(sqlite3_mprintf(pattern, values...), sqlite3_free);
    return text ? std::string(text.get()) : std::string();
}

// Whether any database of the handle (main, temp, attached) holds a read or
// a write transaction; a statement stepped and not yet reset holds one.
bool hasOpenTransaction(sqlite3* db);

// The format version a new database file is stamped with.
constexpr int32_t kNewFileFormatVersion = 2'700'000;

// Sets the user_version of the database `schema` (main or an attach name,
// quoted as an identifier) to `kNewFileFormatVersion`; SQLite's result.
int stampFormatVersion(sqlite3* db, const std::string& schema);

// The texts of the analyze and detach operations with a name from script
// quoted: an analyze name as one identifier or, with a '.', as a database
// and an object; a detach name as a string literal.
std::string analyzeText(const std::optional<std::string>& name);
std::string detachText(const std::string& name);

// The type code of a table column from its declared type: 'a' text, 'b'
// none, 'c' numeric, 'd' integer, 'e' real, 'f' date, 'g' boolean, 'h'
// object, 'i' byte array, 'A' XML, 'B' XMLList. The name is read letter by
// letter without regard to case, each step testing the last four letters
// (three for "int" and "xml"). Null or empty gives 'c'.
char columnTypeCode(const char* declaredType);

// A date and time on the proleptic Gregorian calendar; month 1 to 12.
struct CivilTime {
    int32_t year = 0;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t milliseconds = 0;

    bool operator==(const CivilTime&) const = default;
};

// The Julian day number of a date and time (days from noon of 24 November
// 4714 BC, Gregorian, with the time as a fraction), as dates are stored.
double julianDayOf(const CivilTime& time);

// A stored Julian day number split back into its date and time, rounded to
// the millisecond; none when it is not finite or lies beyond the 10^8 days
// either side of 1970 that a script Date can hold.
std::optional<CivilTime> civilTimeOf(double julianDay);

} // namespace SqliteLayer

} // namespace coreplayer
