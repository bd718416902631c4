/*
 * Turns one textual collector option into fields of HeapSettings. parseGcOptions picks the option
 * by its name, valueOf finds the text of its value, and an apply function parses and checks that
 * text before it stores anything, so a rejected value leaves the settings alone. Numbers must fill
 * their whole text, and the range tests are written so that NaN fails them.
 */
#include "vm/gc/GCOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "vm/gc/HeapSettings.h"

namespace TVgc {

namespace {

// One step of the load table while it is being parsed; it reaches the settings only once the whole
// text is accepted.
struct LoadEntry {
    double factor;
    double cutoff;
};

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The value after the option's name, or the next argument when the option is
// the name alone; null when there is none.
const char* valueOf(const char* option, const char* name, const char* nextArgument)
{
    // With the name -load, the option -load=2,10 steps over '=' and answers 2,10; -load= answers
    // an empty text, which the readers reject.
    const char* value = option + std::strlen(name);
    if (*value == '\0')
        return nextArgument;
    while (*value == '=' || *value == ' ')
        ++value;
    return value;
}

// A number that fills the whole text.
bool readWholeNumber(const char* text, double& number)
{
    if (!text || *text == '\0')
        return false;
    char* end = nullptr;
    number = std::strtod(text, &end);
    // strtod stops at the first character it cannot use, so 1.5x leaves end on the x and is
    // refused.
    return *end == '\0';
}

bool readWholeInteger(const char* text, long& number)
{
    if (!text || *text == '\0')
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not reset it on success, so a stale error
    // would reject a good number.
    errno = 0;
    number = std::strtol(text, &end, 10);
    return *end == '\0' && errno == 0;
}

bool validFactor(double factor)
{
    return factor > 1.0 && std::isfinite(factor);
}

// L1,C1,L2,C2,... ending with a pair or with a lone factor; at most seven entries.
int readLoadTable(const char* text, LoadEntry (&entries)[HeapSettings::kLoadSteps])
{
    int count = 0;
    for (;;) {
        double factor = 0;
        double cutoff = 0;
        int used = 0;
        // For 2,10,1.5 the first turn stores {2, 10} and skips the comma; the pair scan then fails
        // on 1.5, and the lone factor below becomes {1.5, 0}. A trailing comma leaves an empty
        // text, which both scans refuse.
        if (std::sscanf(text, "%lf,%lf%n", &factor, &cutoff, &used) == 2) {
            if (!validFactor(factor) || !(cutoff >= 0) || count == HeapSettings::kLoadSteps)
                return -1;
            entries[count++] = {factor, cutoff};
            text += used;
            if (*text == '\0')
                return count;
            if (*text != ',')
                return -1;
            ++text;
            continue;
        }
        if (std::sscanf(text, "%lf%n", &factor, &used) != 1 || text[used] != '\0' || !validFactor(factor)
            || count == HeapSettings::kLoadSteps)
            return -1;
        entries[count++] = {factor, 0};
        return count;
    }
}

bool applyLoadTable(HeapSettings& settings, const char* text)
{
    // Parsed into a local table first, so that an error in a later entry cannot leave the settings
    // half changed.
    LoadEntry entries[HeapSettings::kLoadSteps];
    const int count = text ? readLoadTable(text, entries) : -1;
    if (count <= 0)
        return false;
    for (int i = 0; i < count; ++i) {
        settings.gcLoad[i] = entries[i].factor;
        settings.gcLoadCutoff[i] = entries[i].cutoff;
    }
    // The last entry covers every larger heap.
    settings.gcLoadCutoff[count - 1] = std::numeric_limits<double>::max();
    return true;
}

bool applyLoadCeiling(HeapSettings& settings, const char* text)
{
    double ceiling = 0;
    if (!readWholeNumber(text, ceiling) || !(ceiling >= 1.0))
        return false;
    settings.gcLoadCeiling = ceiling;
    return true;
}

bool applyEfficiency(HeapSettings& settings, const char* text)
{
    double efficiency = 0;
    if (!readWholeNumber(text, efficiency) || !(efficiency > 0.0 && efficiency <= 1.0))
        return false;
    settings.gcEfficiency = efficiency;
    return true;
}

bool applyMemoryLimit(HeapSettings& settings, const char* text)
{
    long pages = 0;
    if (!readWholeInteger(text, pages))
        return false;
    settings.heapLimit = static_cast<uint64_t>(pages);
    return true;
}

} // namespace

bool parseGcOptions(HeapSettings& settings, const char* option, bool& badOption, const char* nextArgument)
{
    bool valid = true;
    if (std::strcmp(option, "-memstats") == 0) {
        settings.gcstats = true;
    } else if (std::strcmp(option, "-memstats-verbose") == 0) {
        settings.gcstats = true;
        settings.verbose = true;
    } else if (startsWith(option, "-memlimit")) {
        valid = applyMemoryLimit(settings, valueOf(option, "-memlimit", nextArgument));
    } else if (std::strcmp(option, "-eagersweep") == 0) {
        settings.eagerSweeping = true;
    } else if (startsWith(option, "-loadCeiling")) {
        // Must be tested before -load, which is a prefix of this name: otherwise Ceiling=3 would
        // be read as a load table and refused.
        valid = applyLoadCeiling(settings, valueOf(option, "-loadCeiling", nextArgument));
    } else if (startsWith(option, "-load")) {
        valid = applyLoadTable(settings, valueOf(option, "-load", nextArgument));
    } else if (startsWith(option, "-gcwork")) {
        valid = applyEfficiency(settings, valueOf(option, "-gcwork", nextArgument));
    } else {
        return false;
    }
    // The flag is only raised here and never cleared, so a caller can gather failures over several
    // options. The answer stays true because the name was recognised.
    if (!valid)
        badOption = true;
    return true;
}

} // namespace TVgc
