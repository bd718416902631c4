// Arbitrary bytes read as a style sheet's CSS, as a colour and as a font
// family list, by both engines' readers (the older one by its rules below
// SWF 8 and from 8). Nothing may crash or read out of bounds, and what is
// read keeps the grammar's promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "player/text/CssTextParser.h"
#include "player/text/LegacyCssParser.h"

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
    using coreplayer::LegacyCssParser;
    for (const int32_t version : {7, 8}) {
        const auto rules = LegacyCssParser::parse(text, version);
        if (!rules)
            continue;
        for (const LegacyCssParser::Rule& rule : *rules) {
            if (rule.selectors.empty() || rule.selectors.size() > LegacyCssParser::kMaxSelectors)
                std::abort();
            for (const std::string& selector : rule.selectors) {
                for (const char c : selector) {
                    if (CssTextParser::isBlank(c) || c == ',' || c == '{')
                        std::abort();
                }
            }
            for (const auto& declaration : rule.declarations) {
                if (declaration.second.find_first_of(";\n\r}") != std::string::npos)
                    std::abort();
            }
        }
    }
    if (const auto color = LegacyCssParser::parseColor(text); color && (*color > 0xFFFFFF || size != 7))
        std::abort();
    const std::string mapped = LegacyCssParser::mapFontFamilies(text);
    if (mapped.size() > 3 * size + 16)
        std::abort();
    return 0;
}
