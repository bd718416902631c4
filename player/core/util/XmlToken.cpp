/*
 * Keeps a token's attributes in a list built from the front and reads them back by name, as text
 * or as numbers. The numeric getters both go through findAttribute, so a repeated name yields its
 * last written value.
 */
#include "player/core/util/XmlToken.h"

#include <cstdlib>
#include <utility>

#include "player/core/util/CStrings.h"

namespace coreplayer {

void XmlToken::reset() { freeAttributes(); }

void XmlToken::freeAttributes()
{
    kind = kNone;
    text.clear();
    selfClosing = false;
    attributes.clear();
}

void XmlToken::addAttribute(std::string name, std::string value)
{
    attributes.push_front({std::move(name), std::move(value)});
}

const std::string* XmlToken::findAttribute(const char* name) const
{
    for (const XmlAttribute& attribute : attributes) {
        if (equalsNoCase(attribute.name.c_str(), name))
            return &attribute.value;
    }
    return nullptr;
}

bool XmlToken::getIntAttribute(const char* name, int32_t& out) const
{
    const std::string* value = findAttribute(name);
    // An absent attribute stops here, before the parser could touch out.
    return value && parseIntegerRadix(value->c_str(), 10, false, out);
}

bool XmlToken::getNumberAttribute(const char* name, double& out) const
{
    const std::string* value = findAttribute(name);
    if (!value)
        return false;
    const char* start = value->c_str();
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    // Nothing was parsed, as for "px"; "12px" passes and gives 12, since what follows the number
    // is not checked.
    if (end == start)
        return false;
    out = number;
    return true;
}

} // namespace coreplayer
