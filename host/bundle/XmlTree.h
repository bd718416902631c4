#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// An XML document read whole: elements with their names as written, their
// attributes and text (concatenated, untrimmed) and their children in order.
struct XmlNode {
    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    // Frees the descendants one at a time, however deep the tree.
    ~XmlNode();

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlNode>> children;

    // The first child of that name, or null.
    const XmlNode* child(const char* childName) const;
    // The attribute's value, or null.
    const std::string* attribute(const char* attributeName) const;
};

// Deeper elements than this make a document unreadable: no descriptor or
// settings file nests that far, and readers of the tree walk it by recursion.
inline constexpr size_t kMaxXmlDepth = 256;

// Null when the file cannot be read, is not well-formed XML or nests its
// elements deeper than kMaxXmlDepth.
std::unique_ptr<XmlNode> readXmlFile(const std::string& path);
std::unique_ptr<XmlNode> parseXml(const std::string& text);

} // namespace host
