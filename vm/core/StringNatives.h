#pragma once

// The character operations behind the script String class. The class object
// binds these and tells RegExp arguments from others: it hands a RegExp's
// pattern to the pattern forms, any other value to the text forms.
//
// Number forms normalise doubles first; int forms serve compiled code that
// already knows its argument types. A null search text reads as "null", the
// text the value converts to.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class AtomList;
class RegExpPattern;
class String;
class Toplevel;
class VmCore;
struct RegExpMatch;

class StringNatives {
public:
    static constexpr int32_t kToEnd = 0x7FFFFFFF;
    static constexpr uint32_t kNoLimit = 0xFFFFFFFF;
    // Compatibility word flag: undefined and null compare as their text.
    static constexpr uint16_t kCompareNullAsText = 0x2000;

    static int32_t length(const String* s);

    static String* fromCharCode(VmCore* core, int32_t argc, const Atom* argv);

    // Only the first occurrence is replaced; "$" forms are inserted literally.
    // A callable replacement gets (pattern, character index, s).
    static String* replaceText(VmCore* core, String* s, Atom pattern, Atom replacement);
    // Appends the pieces to out as string atoms.
    static void splitByText(VmCore* core, String* s, Atom delimiter, uint32_t limit, AtomList& out);
    // A callable replacement gets (match, each group, character index, s).
    static String* replaceByPattern(VmCore* core, String* s, RegExpPattern& pattern, Atom replacement);
    static void splitByPattern(String* s, RegExpPattern& pattern, uint32_t limit, AtomList& out);
    // The pattern's text as a RegExp without flags: the first match, or -1.
    static int32_t searchByText(VmCore* core, Toplevel* toplevel, String* s, Atom pattern);
    // The same RegExp's single match; false when there is none.
    static bool matchByText(VmCore* core, Toplevel* toplevel, String* s, Atom pattern, RegExpMatch& out);

    static int32_t indexOfInt(VmCore* core, const String* s, const String* p, int32_t start);
    static int32_t indexOf(VmCore* core, const String* s, const String* p, double start);
    static int32_t lastIndexOfInt(VmCore* core, const String* s, const String* p, int32_t start);
    static int32_t lastIndexOf(VmCore* core, const String* s, const String* p, double start);

    static String* charAt(VmCore* core, const String* s, double index);
    static double charCodeAt(const String* s, double index);
    static int32_t localeCompare(VmCore* core, String* s, Atom other);

    static String* sliceInt(String* s, int32_t start, int32_t end);
    static String* slice(String* s, double start, double end);
    static String* substringInt(String* s, int32_t start, int32_t end);
    static String* substring(String* s, double start, double end);
    static String* substrInt(String* s, int32_t start, int32_t count);
    static String* substr(String* s, double start, double count);

    static String* toLowerCase(String* s);
    static String* toUpperCase(String* s);

private:
    static const String* orNullText(VmCore* core, const String* p);
    static int32_t normalizeIndex(double x, int32_t length);
    static int32_t clampFromEnd(int64_t x, int32_t length);
    static int32_t clampFromEnd(double x, int32_t length);
    static int32_t clampToRange(int32_t x, int32_t length);
    static int32_t clampToRange(double x, int32_t length);
    static String* substringBetween(String* s, int32_t from, int32_t to);
    static Atom replacementFor(VmCore* core, Atom replacement);
    static bool splitTrivially(String* s, uint32_t limit, AtomList& out);
    static String* callReplacement(VmCore* core, Atom function, String* s, String* p, int32_t index);
};

} // namespace razuvez
