/*
 * Escapes through a switch over single UTF-16 units and leaves decoding to XmlScanner16. Both
 * directions gather their result in a std::u16string, which newText turns into a player string.
 */
#include "player/core/legacy/xml/XmlTextEscaping.h"

#include <string_view>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/XmlScanner16.h"

namespace coreplayer {

namespace {

std::u16string_view entityOf(char16_t unit)
{
    switch (unit) {
    case u'"': return u"&quot;";
    case u'&': return u"&amp;";
    case u'\'': return u"&apos;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    default: return {};
    }
}

} // namespace

StringRep16* newText(CorePlayer& player, const std::u16string& units)
{
    return StringRep16::create(player.gc(), units.data(), uint32_t(units.size()), player.currentSwfVersion() < 6);
}

std::u16string xmlEscapedUnits(StringRep16* text)
{
    std::u16string out;
    // A null text gives an empty result.
    if (!text)
        return out;
    const char16_t* units = text->chars();
    out.reserve(text->length());
    for (uint32_t i = 0; i < text->length(); ++i) {
        // An '&' that already begins a reference is escaped as well: "&lt;" becomes "&amp;lt;".
        const std::u16string_view entity = entityOf(units[i]);
        if (entity.empty())
            out += units[i];
        else
            out += entity;
    }
    return out;
}

StringRep16* escapeXmlText(CorePlayer& player, StringRep16* text)
{
    const std::u16string escaped = xmlEscapedUnits(text);
    // Each entity is longer than the one unit it replaces, so equal lengths mean nothing was
    // replaced; "a<b" grows from 3 units to 6.
    if (escaped.size() == text->length())
        return text;
    return newText(player, escaped);
}

StringRep16* unescapeXmlText(CorePlayer& player, StringRep16* text)
{
    std::u16string units(text->chars(), text->length());
    XmlScanner16 decoder;
    decoder.init(nullptr, player.currentSwfVersion(), player.versions().useCodePage, false);
    decoder.decodeEntities(units);
    return newText(player, units);
}

} // namespace coreplayer
