#include "player/core/net/LevelName.h"

#include <initializer_list>

#include "player/core/util/CStrings.h"

namespace coreplayer {

namespace {

const char* levelPrefixEnd(const char* text, bool exactCase)
{
    for (const char* prefix : {"_zephyl", "_level"}) {
        if (const char* end = exactCase ? startsWith(text, prefix) : startsWithNoCase(text, prefix))
            return end;
    }
    return nullptr;
}

// What may follow the prefix of a strict level name: an optional "-",
// digits with at most one ".", and nothing or one "/" at the very end.
bool strictLevelSuffix(const char* s)
{
    if (*s == '-')
        ++s;
    bool dotSeen = false;
    for (; *s; ++s) {
        if (*s >= '0' && *s <= '9')
            continue;
        if (*s == '.' && !dotSeen) {
            dotSeen = true;
            continue;
        }
        return *s == '/' && s[1] == '\0';
    }
    return true;
}

} // namespace

int32_t parseLevelName(const char* text, bool lenient, bool exactCase)
{
    const char* number = text ? levelPrefixEnd(text, exactCase) : nullptr;
    if (!number || (!lenient && !strictLevelSuffix(number)))
        return -1;
    return parseDecimalInt(number);
}

} // namespace coreplayer
