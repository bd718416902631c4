#pragma once

// One token of the player's 8-bit XML scanner: text, an element with its
// attributes, an XML declaration, a DOCTYPE or a CDATA section, already
// entity-decoded (a CDATA section's text excepted).

#include <cstdint>
#include <forward_list>
#include <string>

namespace coreplayer {

struct XmlAttribute {
    std::string name;
    std::string value;
};

class XmlToken {
public:
    enum Kind : int32_t { kNone = 0, kElement = 1, kText = 3, kDeclaration = 4, kDoctype = 5, kCdata = 6 };

    void reset();
    // The text and the attributes go; so do the kind and the flag.
    void freeAttributes();
    // Each attribute goes before those already there, so the list runs from
    // an element's last attribute to its first.
    void addAttribute(std::string name, std::string value);
    // The value of the first attribute of that name in the list, case
    // aside (so the last written of a repeated name); null when there is
    // none.
    const std::string* findAttribute(const char* name) const;
    // False, out untouched, when the attribute is absent or holds no digit
    // where one is due.
    bool getIntAttribute(const char* name, int32_t& out) const;
    bool getNumberAttribute(const char* name, double& out) const;

    Kind kind = kNone;
    // An element's name ('/' first for an end tag), a text run, the whole
    // declaration or DOCTYPE, or what lies between a CDATA section's markers.
    std::string text;
    // An element written as "<name ... />".
    bool selfClosing = false;
    std::forward_list<XmlAttribute> attributes;
};

} // namespace coreplayer
