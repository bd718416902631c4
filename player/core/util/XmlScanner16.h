#pragma once

// The player's tokenizer of UTF-16 XML text, for the older engine's XML
// parser: the same tokens, steps and results as the 8-bit scanner, but
// texts are reported in place as offsets and lengths, text tokens are left
// for the caller to decode, and a fixed set of entities is known.

#include <cstdint>
#include <string>

#include "player/core/util/XmlScanner.h"
#include "player/core/util/XmlToken16.h"

namespace coreplayer {

class XmlScanner16 {
public:
    using Result = XmlScanner::Result;

    // The text must outlive the scanner and its tokens; null gives no
    // token. The other settings as the 8-bit scanner's.
    void init(const char16_t* text, int32_t swfVersion, bool useCodePage, bool skipWhitespace);
    Result nextToken(XmlToken16& token);

    // Replaces amp, apos, gt, lt, quot and nbsp (names as written) and the
    // numeric character references; anything else keeps its '&'.
    void decodeEntities(std::u16string& text) const;

private:
    class TokenBuilder;

    void appendCode(uint32_t code, std::u16string& out) const;

    const char16_t* m_begin = nullptr;
    const char16_t* m_cur = nullptr;
    int32_t m_swfVersion = 0;
    bool m_useCodePage = false;
    bool m_skipWhitespace = false;
};

} // namespace coreplayer
