#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/bundle/XmlTree.h"

namespace host {

// One value of a property list (string, integer, real, true, false, array,
// dict, date or data element), read the way the platform's objects answer
// for themselves. Valid while the document it comes from lives.
class InfoValue {
public:
    explicit InfoValue(const XmlNode& node) : m_node(&node) {}

    bool isString() const { return m_node->name == "string"; }
    bool isArray() const { return m_node->name == "array"; }
    // The element's text: a string's characters, a number's digits.
    const std::string& text() const { return m_node->text; }
    // A string is true when it starts, after blanks, signs and zeros, with
    // Y, y, T, t or a digit from 1 to 9; a number when it is not 0; a
    // collection is false.
    bool boolValue() const;
    // A string's leading whole number (0 when none), held to 32 bits; an
    // integer's low 32 bits; a real truncated towards 0 (0 beyond 32 bits);
    // true 1; anything else 0.
    int32_t intValue() const;
    // The strings of an array, in order; empty for anything else.
    std::vector<std::string> strings() const;

private:
    const XmlNode* m_node;
};

} // namespace host
