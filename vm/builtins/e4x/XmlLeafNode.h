#pragma once

// The nodes that hold a value and nothing below them: attributes, text, CDATA
// sections, comments and processing instructions (whose target is the name).

#include "vm/builtins/e4x/XmlNode.h"

namespace razuvez {

class XmlLeafNode : public XmlNode {
public:
    ~XmlLeafNode() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    String* getValue() const override { return m_value; }
    void setValue(String* value) override;

protected:
    XmlLeafNode(XmlElementNode* parent, String* value);

private:
    String* m_value = nullptr;
};

// One class per kind, so that the kind needs no field.
template <uint32_t Kind>
class XmlLeafNodeOf final : public XmlLeafNode {
public:
    static XmlLeafNodeOf* create(TVgc::GC* gc, XmlElementNode* parent, String* value)
    {
        return new (gc, kAllocFlags) XmlLeafNodeOf(parent, value);
    }

    uint32_t getKind() const override { return Kind; }

private:
    XmlLeafNodeOf(XmlElementNode* parent, String* value) : XmlLeafNode(parent, value) {}
};

using XmlAttributeNode = XmlLeafNodeOf<XmlNode::kAttribute>;
using XmlTextNode = XmlLeafNodeOf<XmlNode::kText>;
using XmlCDataNode = XmlLeafNodeOf<XmlNode::kCData>;
using XmlCommentNode = XmlLeafNodeOf<XmlNode::kComment>;
using XmlProcessingInstructionNode = XmlLeafNodeOf<XmlNode::kProcessingInstruction>;

} // namespace razuvez
