#pragma once

// One token of the UTF-16 XML scanner. Texts stay in the scanned text and
// are given as an offset and a length in units; only attribute names and
// values are copied (decoded).

#include <cstdint>
#include <forward_list>
#include <string>

#include "player/core/util/XmlToken.h"

namespace coreplayer {

struct XmlAttribute16 {
    std::u16string name;
    std::u16string value;
};

class XmlToken16 {
public:
    void reset();
    // Before those already there: the list runs from an element's last
    // attribute to its first.
    void addAttribute(std::u16string name, std::u16string value);

    XmlToken::Kind kind = XmlToken::kNone;
    // An element written as "<name ... />".
    bool selfClosing = false;
    // A text token holding '&': its caller decodes it.
    bool hasEntities = false;
    // An element whose name starts with '/'.
    bool isEndTag = false;
    std::forward_list<XmlAttribute16> attributes;
    // From the start of the text: an element's name ('/' included), a text
    // run, the whole declaration or DOCTYPE, a CDATA section's content.
    uint32_t offset = 0;
    uint32_t length = 0;
};

} // namespace coreplayer
