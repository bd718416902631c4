#include "vm/core/VmCoreInitialSettings.h"

#include <limits>
#include <string_view>

#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

std::string_view valueText(const char* value)
{
    while (*value == ' ' || *value == '\t' || *value == '=')
        ++value;
    return value;
}

// "1...", "true..." and "yes..." switch a setting on.
bool meansYes(std::string_view text)
{
    return text.starts_with('1') || text.starts_with("true") || text.starts_with("yes");
}

// Beyond every field's range, small enough not to overflow.
constexpr int64_t kLargest = int64_t(1) << 40;

// A decimal number within the bounds, with nothing but blanks after it.
bool parseNumber(std::string_view text, int64_t low, int64_t high, int64_t& out)
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const size_t firstDigit = i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLargest)
            return false;
    }
    if (i == firstDigit)
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            return false;
    }
    value = negative ? -value : value;
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

template <typename T>
void setNumber(std::string_view text, T& field)
{
    int64_t value;
    if (parseNumber(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
        field = static_cast<T>(value);
}

// The setting counts its modes differently from the core.
int32_t runModeOfSetting(int64_t setting)
{
    switch (setting) {
    case 0:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

} // namespace

bool VmCoreInitialSettings::apply(const char* key, const char* value)
{
    const std::string_view name = key;
    const std::string_view text = valueText(value);
    if (name == "AS3Verbose") {
        if (meansYes(text)) {
            verboseFlags = VmCore::kVerboseAll;
            return true;
        }
        const VmCore::VerboseWords words = VmCore::parseVerboseFlags(text);
        verboseFlags = words.flags;
        memoryStatistics |= words.memoryStatistics;
        heapOccupancy |= words.heapOccupancy;
    } else if (name == "AS3Trace") {
        setNumber(text, traceLevel);
    } else if (name == "AS3AllocationTracking") {
        allocationTracking = meansYes(text);
    } else if (name == "CacheSizeBindings") {
        setNumber(text, cacheSizes.bindings);
    } else if (name == "CacheSizeMetadata") {
        setNumber(text, cacheSizes.metadata);
    } else if (name == "CacheSizeMethods") {
        setNumber(text, cacheSizes.methods);
    } else if (name == "AS3JIT") {
        int64_t setting = -1;
        parseNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), setting);
        runMode = runModeOfSetting(setting);
    } else {
        return false;
    }
    return true;
}

} // namespace razuvez
