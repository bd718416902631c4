#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// An XML document read whole: elements with their names as written, their
// attributes and text (concatenated, untrimmed) and their children in order.
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlNode>> children;

    // The first child of that name, or null.
    const XmlNode* child(const char* childName) const;
    // The attribute's value, or null.
    const std::string* attribute(const char* attributeName) const;
};

// Null when the file cannot be read or is not well-formed XML.
std::unique_ptr<XmlNode> readXmlFile(const std::string& path);
std::unique_ptr<XmlNode> parseXml(const std::string& text);

} // namespace host
