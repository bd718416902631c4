/*
 * Answers from one constant table: callers get it whole as a span, or have an API version turned
 * into its name by a search from the top. The table has static storage, so a span of it stays
 * valid.
 */
#include "vm/core/ApiVersionNames.h"

#include <iterator>

namespace razuvez {

namespace {

constexpr const char* kNamePrefix = "VYR_";

constexpr ApplicationNamespaceVersion kVersions[] = {
    {"1.0", 1},   {"1.1", 1},   {"1.5", 3},   {"1.5.1", 4}, {"1.5.2", 6}, {"1.5.3", 6}, {"2.0", 8},
    {"2.5", 9},   {"2.6", 11},  {"2.7", 13},  {"3.0", 15},  {"3.1", 17},  {"3.2", 19},  {"3.3", 21},
    {"3.4", 23},  {"3.5", 25},  {"3.6", 27},  {"3.7", 29},  {"3.8", 31},  {"3.9", 33},  {"4.0", 35},
    {"13.0", 37}, {"14.0", 39}, {"15.0", 41}, {"16.0", 43}, {"17.0", 45}, {"18.0", 47}, {"19.0", 49},
    {"20.0", 51}, {"21.0", 53}, {"22.0", 55}, {"23.0", 57}, {"24.0", 59}, {"25.0", 61}, {"26.0", 63},
    {"27.0", 65},
};

} // namespace

std::span<const ApplicationNamespaceVersion> applicationNamespaceVersions()
{
    return {std::begin(kVersions), std::end(kVersions)};
}

std::string apiVersionName(int32_t apiVersion)
{
    for (const ApplicationNamespaceVersion& row : kVersions) {
        // Row order decides between equal API versions: 6 stands beside "1.5.2" and "1.5.3", and
        // the earlier row gives "VYR_1_5_2".
        if (row.apiVersion != apiVersion)
            continue;
        std::string name = kNamePrefix;
        for (const char* c = row.version; *c; ++c)
            name += *c == '.' ? '_' : *c;
        return name;
    }
    return {};
}

} // namespace razuvez
