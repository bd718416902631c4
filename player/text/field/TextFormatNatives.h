#pragma once

// The older engine's TextFormat (class 110): a script object of kind 18
// whose native data holds one format record. Its properties are accessors
// on the prototype (getter 2k + 1, setter 2k + 2 of the k-th name), every
// one null until given except display; each object carries its own
// "getTextExtent", which measures a text in a field of the calling movie
// that is never placed on the display list. The text engine brings the
// class, so the program installs its dispatcher into the player core's
// table of native classes.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
struct NativeCallInfo;
struct ScriptAtom;
class ScriptObject;
class ScriptPlayer;
class TextFormatRecord;

class TextFormatNatives {
public:
    static constexpr uint32_t kClassId = 110;
    static constexpr uint8_t kTextFormatKind = 18;
    enum Method : uint64_t {
        kConstructor = 0,
        kGetFont = 1,
        kSetFont = 2,
        kGetSize = 3,
        kSetSize = 4,
        kGetColor = 5,
        kSetColor = 6,
        kGetUrl = 7,
        kSetUrl = 8,
        kGetTarget = 9,
        kSetTarget = 10,
        kGetBold = 11,
        kSetBold = 12,
        kGetItalic = 13,
        kSetItalic = 14,
        kGetUnderline = 15,
        kSetUnderline = 16,
        kGetAlign = 17,
        kSetAlign = 18,
        kGetLeftMargin = 19,
        kSetLeftMargin = 20,
        kGetRightMargin = 21,
        kSetRightMargin = 22,
        kGetIndent = 23,
        kSetIndent = 24,
        kGetLeading = 25,
        kSetLeading = 26,
        kGetBlockIndent = 27,
        kSetBlockIndent = 28,
        kGetTabStops = 29,
        kSetTabStops = 30,
        kGetBullet = 31,
        kSetBullet = 32,
        kGetDisplay = 33,
        kSetDisplay = 34,
        kGetKerning = 35,
        kSetKerning = 36,
        kGetLetterSpacing = 37,
        kSetLetterSpacing = 38,
        kGetTextExtent = 43,
    };

    static void dispatch(NativeCallInfo* call);
    // Puts the class into the native class table; true once it is there.
    static bool install();
    // The record of a TextFormat object; null for any other object.
    static TextFormatRecord* recordOf(ScriptObject* object);
    // A new TextFormat object of the global class with an empty record,
    // which record is set to; undefined, record null, when none was made.
    static ScriptAtom newObject(CorePlayer& player, TextFormatRecord*& record);
    // The movie whose fonts a call from the movie measures and whose
    // records script text takes: the movie itself, the root movie for one of
    // SWF 6 or lower; null without a shown movie.
    static ScriptPlayer* textMovieOf(CorePlayer& player, ScriptPlayer* caller);
};

} // namespace coreplayer
