/*
 * Builds the settings store's values and converts them to text, number, 32-bit integer and truth
 * value by script rules. The factories set the kind along with the one member it uses, if it has
 * one, and each conversion goes by the kind, so the other members keep their defaults and are not
 * consulted. toInt() builds on toNumber(), which hands texts to numberOfText().
 */
#include "player/storage/settings/SettingValue.h"

#include <cmath>
#include <cstdlib>

#include "player/core/util/NumberText15.h"

namespace coreplayer {

namespace {

// Whitespace around the digits is allowed; anything else makes NaN.
double numberOfText(const std::string& text)
{
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
        ++start;
    // Empty or blank text counts as 0, not NaN.
    if (*start == '\0')
        return 0;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // "12 " gives 12, while "12px" stops at the p and gives NaN. Without a number, as in "abc",
    // strtod() leaves end at the start, which gives NaN too.
    return *end == '\0' ? value : std::nan("");
}

} // namespace

SettingValue SettingValue::null()
{
    SettingValue value;
    value.kind = kNull;
    return value;
}

SettingValue SettingValue::of(bool boolean)
{
    SettingValue value;
    value.kind = kBoolean;
    value.boolean = boolean;
    return value;
}

SettingValue SettingValue::of(double number)
{
    SettingValue value;
    value.kind = kNumber;
    value.number = number;
    return value;
}

SettingValue SettingValue::of(std::string text)
{
    SettingValue value;
    value.kind = kText;
    value.text = std::move(text);
    return value;
}

SettingValue SettingValue::newObject()
{
    SettingValue value;
    value.kind = kObject;
    value.object = std::make_shared<SettingObject>();
    return value;
}

std::string SettingValue::toText() const
{
    switch (kind) {
    case kUndefined:
        return "undefined";
    case kNull:
        return "null";
    case kBoolean:
        return boolean ? "true" : "false";
    case kNumber: {
        char digits[kNumberText15Size];
        return formatNumber15(number, digits);
    }
    case kText:
        return text;
    case kObject:
        return "[object Object]";
    }
    return std::string();
}

double SettingValue::toNumber() const
{
    switch (kind) {
    case kNull:
        return 0;
    case kBoolean:
        return boolean ? 1 : 0;
    case kNumber:
        return number;
    case kText:
        return numberOfText(text);
    case kUndefined:
    case kObject:
        break;
    }
    return std::nan("");
}

int32_t SettingValue::toInt() const
{
    const double value = toNumber();
    // NaN and the infinities become 0, and so do undefined, objects and text that is no number.
    if (!std::isfinite(value))
        return 0;
    // Modulo 2^32, as script integers wrap.
    const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    // The step through int64_t is needed because converting a negative double straight to uint32_t
    // is undefined. 4294967295 becomes -1; -1.5 is cut to -1 and stays -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

bool SettingValue::toBool() const
{
    switch (kind) {
    case kBoolean:
        return boolean;
    case kNumber:
        return number != 0 && !std::isnan(number);
    case kText:
        // Only emptiness counts: the texts "false" and "0" are true.
        return !text.empty();
    case kObject:
        return true;
    case kUndefined:
    case kNull:
        break;
    }
    return false;
}

} // namespace coreplayer
