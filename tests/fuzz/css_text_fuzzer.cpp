// Arbitrary bytes read as a style sheet's CSS, as a colour and as a font
// family list. Nothing may crash or read out of bounds, and what is read
// keeps the grammar's promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/text/CssTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using coreplayer::CssTextParser;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto rules = CssTextParser::parse(text)) {
        for (const CssTextParser::Rule& rule : *rules) {
            if (rule.selectors.empty() || rule.selectors.size() > CssTextParser::kMaxSelectors)
                std::abort();
            for (const std::string& selector : rule.selectors) {
                for (const char c : selector) {
                    if ((c >= 'A' && c <= 'Z') || CssTextParser::isBlank(c) || c == ',' || c == '{')
                        std::abort();
                }
            }
        }
    }
    if (CssTextParser::parseColor(text) > 0xFFFFFF)
        std::abort();
    if (const auto names = CssTextParser::parseFontFamily(text); names && names->empty())
        std::abort();
    return 0;
}
