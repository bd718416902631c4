/*
 * Checks DateMath against the expected results in NodeDateTable.inc: local time fields, composed
 * UTC times and parsed texts. The two tests that depend on a local zone set it with a
 * TimeZoneScope and then run just the rows recorded for that zone; UTC composition sets none.
 * Results are compared exactly, so a row cannot expect NaN, which equals nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "TimeZoneScope.h"
#include "vm/builtins/date/DateMath.h"

namespace razuvez {
namespace {

struct NodeLocalFields {
    const char* zone;
    double t;
    int year, month, date, weekDay, hours, minutes, seconds;
    double offset;
};

struct NodeUtcFields {
    double year, month, date, hours, minutes, seconds, ms;
    double expected;
};

struct NodeParsedText {
    const char* zone;
    const char* text;
    double expected;
};

#include "NodeDateTable.inc"

// Node is the judge of local time in zones whose standard offset has not
// changed since 1971, of Date.UTC and of the texts both parsers read.
TEST(DateNodeTableTest, LocalFieldsAgreeWithNode)
{
    for (const char* zoneName : {kPacificZone, kIndiaZone}) {
        TimeZoneScope zone(zoneName);
        for (const NodeLocalFields& row : kNodeLocalFields) {
            // The same time has other fields in the other zone, so a row counts only while its own
            // zone is set.
            if (std::strcmp(row.zone, zoneName) != 0)
                continue;
            const double expected[] = {double(row.year),  double(row.month),   double(row.date),
                                       double(row.weekDay), double(row.hours), double(row.minutes),
                                       double(row.seconds), row.offset};
            // Relies on the field numbers from kFullYear on following the order of the array: i =
            // 3 asks for kFullYear + 3 and expects weekDay.
            for (int32_t i = 0; i < 7; ++i)
                EXPECT_EQ(DateMath::getField(row.t, DateMath::kFullYear + i), expected[i]) << zoneName << " " << row.t << " field " << i;
            EXPECT_EQ(DateMath::getField(row.t, DateMath::kTimezoneOffset), row.offset) << zoneName << " " << row.t;
        }
    }
}

TEST(DateNodeTableTest, UtcCompositionAgreesWithNode)
{
    for (const NodeUtcFields& row : kNodeUtcFields) {
        EXPECT_EQ(DateMath::composeTime(true, row.year, row.month, row.date, row.hours, row.minutes, row.seconds, row.ms),
                  row.expected)
            << row.year << "-" << row.month << "-" << row.date;
    }
}

TEST(DateNodeTableTest, ParsedTextsAgreeWithNode)
{
    for (const char* zoneName : {kPacificZone, kIndiaZone}) {
        TimeZoneScope zone(zoneName);
        for (const NodeParsedText& row : kNodeParsedTexts) {
            if (std::strcmp(row.zone, zoneName) != 0)
                continue;
            std::u16string units;
            // Each byte becomes one UTF-16 unit, which keeps the text intact only while the
            // table's texts are ASCII.
            for (const char* p = row.text; *p; ++p)
                units += char16_t(*p);
            EXPECT_EQ(DateMath::parseDate(units), row.expected) << zoneName << " " << row.text;
        }
    }
}

} // namespace
} // namespace razuvez
