/*
 * Skips leading blanks, joins the request's variables on, then returns the text as written or
 * percent-encodes it byte by byte.
 */
#include "platform/ios/player/BrowserUrl.h"

#include <cstring>

#include "player/core/util/CStrings.h"

namespace vyr {

namespace {

bool isAsciiAlphanumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A search with strchr also finds the string's closing null, so a zero byte is refused before the
// search.
bool isFragmentCharacter(unsigned char c)
{
    return isAsciiAlphanumeric(c) || (c != 0 && std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr);
}

// The fragment's characters and the delimiters that only a whole URL holds.
bool isUrlCharacter(unsigned char c)
{
    return isFragmentCharacter(c) || c == '#' || c == '[' || c == ']';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string BrowserUrl::text(const char* url, const char* data, int32_t swfVersionLimit)
{
    while (isBlank(*url))
        ++url;
    std::string text = url;
    // With data "x=1", "page" becomes "page?x=1", while "page?x=1" stays as it is.
    if (data && *data && !text.ends_with(data))
        text.append("?").append(data);
    if (swfVersionLimit >= kVerbatimSwfVersion && isWellFormed(text))
        return text;
    return encodeForFragment(text);
}

bool BrowserUrl::isWellFormed(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must lie inside the text: "a%41" passes, "a%4" fails because i + 2 is 3,
            // the text's size.
            if (i + 2 >= text.size() || !coreplayer::isHexDigit(text[i + 1]) || !coreplayer::isHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUrlCharacter(c)) {
            return false;
        }
    }
    return true;
}

std::string BrowserUrl::encodeForFragment(std::string_view text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isFragmentCharacter(c)) {
            encoded.push_back(ch);
            continue;
        }
        // The byte's upper four bits give the first digit and the lower four the second: a space,
        // 0x20, becomes "%20".
        encoded.push_back('%');
        encoded.push_back(coreplayer::hexDigitChar(c >> 4));
        encoded.push_back(coreplayer::hexDigitChar(c & 0xf));
    }
    return encoded;
}

} // namespace vyr
