#pragma once

// The older engine's XML text escaping: the five markup characters to and
// from their entity references, for the XML tree's serialisation and
// values, and for the global escaping functions.

#include <string>

namespace coreplayer {

class CorePlayer;
class StringRep16;

// A new string of the units, of the current SWF version.
StringRep16* newText(CorePlayer& player, const std::u16string& units);
// The text itself when it holds none of the five characters; otherwise a
// new string of the current SWF version.
StringRep16* escapeXmlText(CorePlayer& player, StringRep16* text);
std::u16string xmlEscapedUnits(StringRep16* text);
// Decodes the character references, the five names and nbsp, as the
// UTF-16 scanner does; anything else keeps its '&'.
StringRep16* unescapeXmlText(CorePlayer& player, StringRep16* text);

} // namespace coreplayer
