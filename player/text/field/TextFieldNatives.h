#pragma once

// The older engine's TextField (class 104, kind 2): a script object bound
// to an edit-text display object whose field engine does the work. Its
// properties are accessors on the prototype (getter 2k + 1, setter 2k + 2
// of the k-th name); methods read and set formats, replace text, remove
// the field and give its depth; two methods serve a movie clip and the
// class: creating a text field in a clip and listing the device fonts.
// Every method on an object that is no TextField, or whose display object
// or field is gone, does nothing. The text engine brings the class, so the
// program installs its dispatcher into the player core's table.

#include <cstdint>

namespace coreplayer {

struct NativeCallInfo;

class TextFieldNatives {
public:
    static constexpr uint32_t kClassId = 104;
    static constexpr uint8_t kTextFieldKind = 2;
    // Script depths are the display list's less this.
    static constexpr int32_t kDepthOffset = 0x4000;
    enum Method : uint64_t {
        kConstructor = 0,
        kGetScroll = 1,
        kSetScroll = 2,
        kGetMaxScroll = 3,
        kGetBorderColor = 5,
        kSetBorderColor = 6,
        kGetBackgroundColor = 7,
        kSetBackgroundColor = 8,
        kGetTextColor = 9,
        kSetTextColor = 10,
        kGetTabIndex = 11,
        kSetTabIndex = 12,
        kGetAutoSize = 13,
        kSetAutoSize = 14,
        kGetText = 15,
        kSetText = 16,
        kGetType = 17,
        kSetType = 18,
        kGetHtmlText = 19,
        kSetHtmlText = 20,
        kGetVariable = 21,
        kSetVariable = 22,
        kGetHScroll = 23,
        kSetHScroll = 24,
        kGetMaxHScroll = 25,
        kGetMaxChars = 27,
        kSetMaxChars = 28,
        kGetEmbedFonts = 29,
        kSetEmbedFonts = 30,
        kGetSelectable = 43,
        kSetSelectable = 44,
        kGetLength = 45,
        kGetBottomScroll = 47,
        kGetTextWidth = 49,
        kGetTextHeight = 51,
        kGetRestrict = 53,
        kSetRestrict = 54,
        kGetCondenseWhite = 55,
        kSetCondenseWhite = 56,
        kGetMouseWheelEnabled = 57,
        kSetMouseWheelEnabled = 58,
        kGetStyleSheet = 59,
        kSetStyleSheet = 60,
        kReplaceSel = 100,
        kGetTextFormat = 101,
        kSetTextFormat = 102,
        kRemoveTextField = 103,
        kGetNewTextFormat = 104,
        kSetNewTextFormat = 105,
        kGetDepth = 106,
        kReplaceText = 107,
        kCreateTextField = 200,
        kGetFontList = 201,
        kGetGridFitType = 300,
        kSetGridFitType = 301,
        kGetAntiAliasType = 302,
        kSetAntiAliasType = 303,
        kGetThickness = 304,
        kSetThickness = 305,
        kGetSharpness = 306,
        kSetSharpness = 307,
    };

    static void dispatch(NativeCallInfo* call);
    // Puts the class into the native class table; true once it is there.
    static bool install();
};

} // namespace coreplayer
