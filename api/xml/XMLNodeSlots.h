#pragma once

// The fields of an XMLNode and an XMLDocument as the compiled script halves
// reach them: the declared slots, read and written as script's typed
// accesses do, with the tree steps the document's parse shares.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

// In declaration order.
enum class NodeSlot : uint32_t {
    nodeType,
    previousSibling,
    nextSibling,
    parentNode,
    firstChild,
    lastChild,
    childNodes,
    attributes,
    nodeName,
    nodeValue,
};
enum class DocumentSlot : uint32_t { ignoreWhite, xmlDecl, docTypeDecl, idMap };

inline constexpr EventShape kXMLNode{classes::zephyl_xml_XMLNode, "XMLNode", {}, 10};
inline constexpr EventShape kXMLDocument{classes::zephyl_xml_XMLDocument, "XMLDocument", {}, 4};

inline constexpr uint32_t kElementNode = 1;
inline constexpr uint32_t kTextNode = 3;

// The slots of nodes seen from one compiled method.
class NodeFields {
public:
    explicit NodeFields(razuvez::CompiledFrame& frame)
        : m_frame(frame), m_node(firstOwnSlot(frame, kXMLNode)), m_document(firstOwnSlot(frame, kXMLDocument))
    {
    }

    razuvez::Atom get(razuvez::VmObject* node, NodeSlot slot) const { return node->readSlot(m_node + uint32_t(slot)); }
    void set(razuvez::VmObject* node, NodeSlot slot, razuvez::Atom value) const
    {
        node->writeSlot(m_node + uint32_t(slot), value);
    }
    // A link slot's node; null for none.
    razuvez::VmObject* link(razuvez::VmObject* node, NodeSlot slot) const
    {
        const razuvez::Atom value = get(node, slot);
        return razuvez::isNullOrUndefined(value) ? nullptr : razuvez::atomObject(value);
    }
    void setLink(razuvez::VmObject* node, NodeSlot slot, razuvez::VmObject* value) const
    {
        set(node, slot, value ? value->toAtom() : razuvez::nullObjectAtom);
    }
    razuvez::Atom get(razuvez::VmObject* document, DocumentSlot slot) const
    {
        return document->readSlot(m_document + uint32_t(slot));
    }
    void set(razuvez::VmObject* document, DocumentSlot slot, razuvez::Atom value) const
    {
        document->writeSlot(m_document + uint32_t(slot), value);
    }
    razuvez::CompiledFrame& frame() const { return m_frame; }

private:
    razuvez::CompiledFrame& m_frame;
    const uint32_t m_node;
    const uint32_t m_document;
};

// new XMLNode(type, value).
razuvez::VmObject* newNode(razuvez::CompiledFrame& frame, uint32_t type, razuvez::Atom value);

// The tree steps, as their script methods run them.
void appendChild(razuvez::VmObject* self, razuvez::VmObject* node, razuvez::MethodEnv* env);
void removeNode(razuvez::VmObject* self, razuvez::MethodEnv* env);
// The cache of the children, made when absent.
razuvez::Atom childNodes(razuvez::VmObject* self, razuvez::MethodEnv* env);
razuvez::String* nodeToString(razuvez::VmObject* self, razuvez::MethodEnv* env);

} // namespace coreplayer::api
