/*
 * Builds a tree of XmlNode from XML text through expat's callbacks. readXmlFile() loads the whole
 * file and hands it to parseXml(), which runs the parser once with a TreeBuilder as user data.
 * onStart() hangs each new element under the innermost open one, onText() fills that one and
 * onEnd() closes it. A failed parse gives null, and the part of the tree built so far is freed
 * with the builder.
 */
#include "host/bundle/XmlTree.h"

#include <expat.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

struct TreeBuilder {
    XML_Parser parser = nullptr;
    std::unique_ptr<XmlNode> root;
    // The path from the root to the innermost open element. The pointers do not own: each node
    // belongs to its parent, or to root.
    std::vector<XmlNode*> open;
};

void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* builder = static_cast<TreeBuilder*>(data);
    // 256 nested elements pass; the 257th aborts the parse, so XML_Parse reports an error and
    // parseXml() returns null.
    if (builder->open.size() >= kMaxXmlDepth) {
        XML_StopParser(builder->parser, XML_FALSE);
        return;
    }
    auto node = std::make_unique<XmlNode>();
    node->name = name;
    for (const XML_Char** pair = attributes; pair[0]; pair += 2)
        node->attributes.emplace_back(pair[0], pair[1]);
    // Taken before the move below, which leaves node null. Growing a children vector moves only
    // the owning pointers, so the address stays valid.
    XmlNode* raw = node.get();
    if (builder->open.empty())
        builder->root = std::move(node);
    else
        builder->open.back()->children.push_back(std::move(node));
    builder->open.push_back(raw);
}

void onEnd(void* data, const XML_Char*)
{
    static_cast<TreeBuilder*>(data)->open.pop_back();
}

void onText(void* data, const XML_Char* text, int length)
{
    auto* builder = static_cast<TreeBuilder*>(data);
    // expat may deliver one run of text in several pieces, without a terminating null, so each is
    // appended by length.
    if (!builder->open.empty())
        builder->open.back()->text.append(text, static_cast<size_t>(length));
}

} // namespace

XmlNode::~XmlNode()
{
    // Moves descendants to a list on the heap, since nested destructor calls would use stack for
    // each level.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<XmlNode>& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

const XmlNode* XmlNode::child(const char* childName) const
{
    // Looks at direct children only, not at deeper descendants.
    for (const auto& node : children) {
        if (node->name == childName)
            return node.get();
    }
    return nullptr;
}

const std::string* XmlNode::attribute(const char* attributeName) const
{
    for (const auto& [name, value] : attributes) {
        if (name == attributeName)
            return &value;
    }
    return nullptr;
}

std::unique_ptr<XmlNode> parseXml(const std::string& text)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return nullptr;
    TreeBuilder builder;
    builder.parser = parser;
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // The nodes hold copies of all strings, so they outlive the parser freed above.
    return parsed ? std::move(builder.root) : nullptr;
}

std::unique_ptr<XmlNode> readXmlFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return nullptr;
    return parseXml(text.str());
}

} // namespace host
