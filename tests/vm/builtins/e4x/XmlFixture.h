/*
 * Gives the E4X tests a running core plus short ways to build nodes, wrap them in script values,
 * parse markup and call script methods. What the builders make goes through one array that is
 * registered as a collector root, so tests can hold plain pointers across allocations. The root
 * must be set up after the base fixture and dropped before it, since it belongs to the base's
 * collector. Settings live on the XML class, so a helper that changes them affects whatever the
 * same test does next.
 */
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/Namespace.h"

namespace razuvez {

// A started core and E4X trees built node by node; everything made is held
// in a root until the test ends.
class XmlFixture : public BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        BuiltinCoreFixture::SetUp();
        // The root covers the whole array at once, so an object counts as held as soon as its slot
        // is written.
        keptRoot.emplace(gc, &kept, sizeof kept);
    }

    void TearDown() override
    {
        // The root goes first, while the collector it is registered with still exists.
        keptRoot.reset();
        BuiltinCoreFixture::TearDown();
    }

    template <typename T>
    T* keep(T* object)
    {
        // Slots are not reused within a test. The bounds-checked access throws on the 97th object
        // instead of writing past the root.
        kept.at(keptCount++) = object;
        return object;
    }

    String* str(std::string_view s) { return core->internLatin1(s.data(), int32_t(s.size())); }

    // prefix: nullptr for none.
    Namespace* ns(const char* prefix, std::string_view uri)
    {
        // Undefined as the prefix means that the namespace has none, which differs from an empty
        // prefix string.
        const Atom prefixAtom = prefix ? str(prefix)->toAtom() : undefinedAtom;
        return keep(Namespace::create(gc, prefixAtom, str(uri), Namespace::kPublic, core->currentApiVersion()));
    }

    XmlElementNode* element(std::string_view name, Namespace* in = nullptr, XmlElementNode* parent = nullptr)
    {
        // The node is kept before it is named or attached, because interning the name may allocate
        // and nothing else refers to the node yet.
        XmlElementNode* node = keep(XmlElementNode::create(gc, nullptr));
        node->setQName(core, str(name), in);
        if (parent)
            parent->appendChild(node);
        return node;
    }

    template <typename Leaf>
    Leaf* leaf(std::string_view value, XmlElementNode* parent = nullptr)
    {
        // Works for leaf classes whose create takes a parent and a value. The parent is passed as
        // null, and appendChild makes the link when there is one.
        Leaf* node = keep(Leaf::create(gc, nullptr, str(value)));
        if (parent)
            parent->appendChild(node);
        return node;
    }

    XmlTextNode* textNode(std::string_view value, XmlElementNode* parent = nullptr)
    {
        return leaf<XmlTextNode>(value, parent);
    }

    XmlAttributeNode* attribute(XmlElementNode* owner, std::string_view name, std::string_view value,
                                Namespace* in = nullptr)
    {
        // Unlike a leaf, an attribute gets its owner at creation, and it is named before it joins
        // the owner's attributes.
        XmlAttributeNode* node = keep(XmlAttributeNode::create(gc, owner, str(value)));
        node->setQName(core, str(name), in);
        owner->addAttribute(node);
        return node;
    }

    XmlProcessingInstructionNode* instruction(std::string_view target, std::string_view data,
                                              XmlElementNode* parent = nullptr)
    {
        XmlProcessingInstructionNode* node = leaf<XmlProcessingInstructionNode>(data, parent);
        // The value of an instruction is its data, while the target is stored as the node's name.
        // An empty target leaves the node unnamed.
        if (!target.empty())
            node->setQName(core, str(target), nullptr);
        return node;
    }

    XmlObject* xml(XmlNode* node) { return keep(XmlObject::create(toplevel, node)); }
    Atom xmlAtom(XmlNode* node) { return xml(node)->toAtom(); }

    XmlListObject* list(Atom targetObject = nullObjectAtom, const Multiname* targetProperty = nullptr)
    {
        return keep(newXmlListObject(XmlListClass::of(toplevel), targetObject, targetProperty));
    }

    XmlClass* xmlSettings() { return XmlClass::of(toplevel); }

    // XML text read as script conversions read it, in the public namespace.
    XmlObject* parse(std::string_view source) { return keep(XmlObject::toXml(toplevel, str(source)->toAtom())); }
    XmlListObject* parseList(std::string_view source)
    {
        return keep(XmlListObject::toXmlList(toplevel, str(source)->toAtom()));
    }
    // Markup on one line.
    std::string compact(XmlObject* x)
    {
        // Pretty printing is switched back to true, not to its earlier value: a test that turned
        // it off has it on again after this call.
        xmlSettings()->setSetting(XmlClass::kPrettyPrinting, false);
        const std::string written = text(x->toXMLString());
        xmlSettings()->setSetting(XmlClass::kPrettyPrinting, true);
        return written;
    }
    std::string compact(XmlListObject* x)
    {
        // Items of a list are still separated by a line break; only the markup within each item
        // stays on one line.
        xmlSettings()->setSetting(XmlClass::kPrettyPrinting, false);
        const std::string written = text(x->toXMLString());
        xmlSettings()->setSetting(XmlClass::kPrettyPrinting, true);
        return written;
    }
    // receiver.AS3::method(args...) through the receiver's traits. The
    // arguments stay off the C++ heap: an error long-jumps past this frame.
    Atom callAs3(Atom receiver, const char* method, std::initializer_list<Atom> args)
    {
        const Multiname name(atomNamespace(globalProperty("AS3")), core->internCString(method));
        // The receiver takes the first of eight slots, so at most seven arguments fit; the copy
        // does not check this.
        std::array<Atom, 8> argv = {receiver};
        std::copy(args.begin(), args.end(), argv.begin() + 1);
        DispatchTable* table = toplevel->toDispatchTable(receiver);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        return toplevel->callByBinding(receiver, &name, int32_t(args.size()), argv.data(), table, binding);
    }
    // holder[name].call(receiver, args...).
    Atom callFunction(Atom holder, const char* name, Atom receiver, std::initializer_list<Atom> args)
    {
        // The function is looked up on the holder but runs with another receiver, which lets tests
        // pass receivers of the wrong type.
        const Atom function = property(holder, name);
        std::array<Atom, 8> argv = {receiver};
        std::copy(args.begin(), args.end(), argv.begin() + 1);
        return atomObject(function)->call(int32_t(args.size()), argv.data());
    }

    // The id of the error the body raised ("" when it returned).
    template <typename Body>
    std::string errorId(Body body)
    {
        const std::string raised = raisedText(body);
        const size_t mark = raised.find('#');
        // Takes the four characters after the mark, so a text containing "#1010" gives "1010". A
        // raised text without a mark comes back whole, so it shows up in the failed comparison.
        return mark == std::string::npos ? raised : raised.substr(mark + 1, 4);
    }

    // Starts as null pointers, because the root spans all slots from the beginning, used or not.
    std::array<void*, 96> kept = {};
    size_t keptCount = 0;
    // Optional, since the root can be built only once the base fixture has provided the collector.
    std::optional<TVgc::GCRoot> keptRoot;
};

} // namespace razuvez
