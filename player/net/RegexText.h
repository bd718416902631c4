#pragma once

// Small text functions over the regular-expression engine for checks that
// are written as patterns: search, capture, split, replace-all and escape.
// Texts are bytes with a length and may hold NUL bytes. A pattern may hold
// "%s", replaced by the argument before compiling; its option letters are
// "i" caseless, "m" multi-line, "s" dot-all and "x" extended, and any other
// letter fails the compile. Each call compiles its pattern anew.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/util/ZephylString.h"

namespace coreplayer {

// The last match of a search: its group count and each group's offsets
// (-1 for a group that took no part).
struct RegexMatch {
    int32_t count = 0;
    std::vector<int64_t> offsets;
};

// -1 for a null text, a null or empty pattern or a compile failure; 0 when
// the text does not match; else the match's group count.
int32_t regexSearch(const char* text, int32_t length, const char* pattern, const char* options, RegexMatch& match,
                    const char* argument = nullptr);
// The group of the last match copied out: its length, or -1 when there was
// no match or the group took no part.
int32_t regexCapture(const char* text, const RegexMatch& match, int32_t group, std::string& out);
// The pieces between the matches, the ones before the first and after the
// last included: their count, or -1.
int32_t regexSplit(const char* text, int32_t length, const char* pattern, const char* options, std::vector<std::string>& pieces,
                   const char* argument = nullptr);
// Every match replaced: the number of replacements, or -1.
int32_t regexReplaceAll(const char* text, int32_t length, const char* pattern, const char* options, const char* replacement,
                        int32_t replacementLength, std::string& out, const char* argument = nullptr);
// Letters, digits and '_' kept, other printable ASCII behind a backslash,
// every other byte as "\x" and two upper-case hex digits. Answers 1.
int32_t regexEscape(const char* bytes, int32_t length, ZephylString& out);

} // namespace coreplayer
