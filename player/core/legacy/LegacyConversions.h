#pragma once

// How the older engine turns its values into booleans, numbers, integers,
// text and rectangles, and numbers and integers back into text. Which rule
// applies depends on the code that runs: the executing action context's
// SWF version and legacy-rules flag, and whether the root movie's names
// are case-sensitive. Conversions never fail outright: they answer NaN, 0,
// the empty text or false.

#include <cstdint>
#include <string>

#include "player/core/player/ScriptAtom.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class LegacyConversions {
public:
    // Bit 0 of valueToNumber's flags: undefined, null and unreadable text
    // give NaN even under the legacy rules.
    static constexpr uint32_t kStrict = 1;
    // The hints of toPrimitive.
    enum Hint : int32_t { kDefaultHint = 0, kNumberHint = 1, kStringHint = 2 };

    static bool valueToBoolean(CorePlayer& player, ScriptAtom value);
    static double valueToNumber(CorePlayer& player, ScriptAtom value, uint32_t flags = 0);
    // Wrapped into 32 bits; NaN and the infinities give 0.
    static int32_t valueToInteger(CorePlayer& player, ScriptAtom value);
    // A new NUL-terminated text for TVgc::systemFree.
    static char* valueToCString(CorePlayer& player, ScriptAtom value);
    // An object's "toString" (string hint) or "valueOf" into out; true when
    // out is no object. Other values are their own primitive.
    static bool toPrimitive(CorePlayer& player, ScriptAtom value, int32_t hint, ScriptAtom& out);
    static bool looselyEquals(CorePlayer& player, ScriptAtom a, ScriptAtom b);
    // "x", "y", "width" and "height" of an object, each present and no
    // object (which is logged by name); false leaves out alone.
    static bool safeToRect(CorePlayer& player, ScriptAtom object, SRECT& out);
    // The first count elements of an array as single-precision numbers,
    // zeros past its length: the matrices of the engine's filters. Anything
    // but an array answers false and leaves out alone.
    static bool readNumberArray(CorePlayer& player, ScriptAtom value, float* out, int32_t count);

    // New texts for TVgc::systemFree.
    static char* numberToText(double x);
    // Lower-case digits; null outside radix 2 to 36. Parsing is
    // parseIntegerRadix of the player's C strings.
    static char* formatIntegerRadix(int32_t value, int32_t radix);
    // Blanks, a sign, digits, a fraction and an exponent; at least one digit.
    static bool parseDecimal(const char* text, bool strict, double& out);

    // The engine's own number functions. After blanks and a sign, a zero
    // and an x in either case.
    static bool hasHexPrefix(const char* text);
    // A zero followed only by the digits 0 to 7, to its end.
    static bool isOctalText(const char* text);
    // After blanks and a sign, the digits valid in the radix up to the
    // first other character, without wrapping; NaN for no digit or a radix
    // outside 2 to 36.
    static double parseIntRadix(const char* text, int32_t radix);
    // A number is true when not 0; other text for "true" or "yes" in any case.
    static bool parseBooleanSetting(const char* text);
    // A name's or string's text: UTF-8, or code-page bytes for movies below 6.
    static std::string utf8Text(ScriptAtom text);

private:
    static double textToNumber(CorePlayer& player, ScriptAtom text, double failure);
    // The object's function of that name called on it with no arguments;
    // undefined when there is none.
    static ScriptAtom callMethodByName(CorePlayer& player, ScriptObject* object, const char* name);
    static void warn(CorePlayer& player, const char* text);
};

} // namespace coreplayer
