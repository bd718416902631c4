#pragma once

// The dispatcher of class 100, the older engine's global text and number
// functions: escape (0), unescape (1), parseInt (2), parseFloat (3), trace
// (4, heard only by an attached debugger) and the XML escape (5). Every
// method needs an argument; its text is what it works on.

#include <cstdint>
#include <string>

namespace coreplayer {

struct NativeCallInfo;

class GlobalFunctionNatives {
public:
    enum Method : int {
        kEscape = 0,
        kUnescape = 1,
        kParseInt = 2,
        kParseFloat = 3,
        kTrace = 4,
        kXmlEscape = 5,
    };
    static void dispatch(NativeCallInfo* call);

    // The byte rules themselves, on UTF-8 (or code-page) bytes.
    static std::string unescape(const std::string& bytes, int32_t swfVersion, bool keepSequences);
    // NaN when no digit is read; radix counts only when hasRadix is set.
    static double parseInt(const std::string& text, int32_t radix, bool hasRadix);
};

} // namespace coreplayer
