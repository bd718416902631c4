// The script halves of XMLNodeType and XMLNode: a mutable tree of nodes
// linked by parent, child and sibling fields, the cache of a node's
// children kept in step by the tree operations, and the text a tree writes.
//
// A node may not become a child of itself or of one of its descendants,
// whether appended or inserted: the tree stays a tree, so writing it ends.
// Writing and deep cloning walk the tree without recursion, so a tree of
// any depth that script builds can be written. Script may still link the
// fields into a loop by assigning them: the walks that write, copy or list
// the tree then fail with the recursion error, and those that look a name
// up the parents stop where the chain meets itself.

#include <cstdint>
#include <iterator>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/xml/XMLNodeSlots.h"
#include "api/xml/XMLTreeWalk.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::ArrayObject;
using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrNotAChild = 2102;
constexpr int32_t kErrRecursion = 2103;

// In this code the element type alone changes how a node is treated: its text goes in nodeName and
// it is written with tags. A node of another type keeps its text in nodeValue and is written as
// that value, escaped, so a comment type is not written as a comment.
constexpr IntegerConstant kNodeTypes[] = {{"ELEMENT_NODE", 1},
                                          {"TEXT_NODE", 3},
                                          {"CDATA_NODE", 4},
                                          {"PROCESSING_INSTRUCTION_NODE", 7},
                                          {"COMMENT_NODE", 8},
                                          {"DOCUMENT_TYPE_NODE", 10},
                                          {"XML_DECLARATION", 13}};

[[noreturn]] void throwNullObject(razuvez::CompiledFrame& frame)
{
    frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
}

[[noreturn]] void throwRecursion(razuvez::CompiledFrame& frame)
{
    frame.throwError(razuvez::Toplevel::kErrorClass, kErrRecursion);
}

void appendUnits(std::u16string& out, String* text)
{
    if (!text)
        return;
    const razuvez::StringUtf16View units(text);
    out.append(units.c_str(), size_t(units.length()));
}

String* newText(razuvez::CompiledFrame& frame, const std::u16string& units)
{
    return frame.core()->newStringFromUtf16(units.data(), int32_t(units.size()));
}

// A null node of a tree step is script's null dereference.
VmObject* required(razuvez::CompiledFrame& frame, VmObject* node)
{
    if (!node)
        throwNullObject(frame);
    return node;
}

bool isElement(const NodeFields& fields, VmObject* node)
{
    return fields.frame().toNumber(fields.get(node, NodeSlot::nodeType)) == kElementNode;
}

// The first index of the cache that holds the node; -1 when none does.
int32_t indexInCache(ArrayObject* cache, VmObject* node)
{
    const uint32_t length = cache->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        if (cache->getByIndex(i) == node->toAtom())
            return int32_t(i);
    }
    return -1;
}

ArrayObject* cacheOf(const NodeFields& fields, VmObject* node)
{
    const Atom cache = fields.get(node, NodeSlot::childNodes);
    // Null means that childNodes has not built the cache yet. The tree operations then leave it
    // unbuilt, as the links alone are enough to build it later.
    return razuvez::isNullOrUndefined(cache) ? nullptr : razuvez::atomObject(cache)->asArrayObject();
}

// The detached node becomes a child of self between previous and next,
// either of which may be none: the ends of the children.
void linkChild(const NodeFields& fields, VmObject* self, VmObject* node, VmObject* previous, VmObject* next)
{
    // A missing neighbour means the parent's own end link is set instead. Putting n between a and
    // b sets a's nextSibling and b's previousSibling; with no neighbours, n becomes both
    // firstChild and lastChild of self. The node must have been through removeNode, or its old
    // neighbours would go on pointing at it.
    fields.setLink(previous ? previous : self, previous ? NodeSlot::nextSibling : NodeSlot::firstChild, node);
    fields.setLink(next ? next : self, next ? NodeSlot::previousSibling : NodeSlot::lastChild, node);
    fields.setLink(node, NodeSlot::previousSibling, previous);
    fields.setLink(node, NodeSlot::nextSibling, next);
    fields.setLink(node, NodeSlot::parentNode, self);
}

// The node may not be this one or one of its ancestors.
void refuseCycle(const NodeFields& fields, VmObject* self, VmObject* node)
{
    // The walk starts at self, so appending a node to itself is refused too. With a holding b and
    // b holding c, appending a to c walks c, b, a and stops there. A null node matches nothing,
    // and a parent chain that loops without meeting the node passes.
    if (followLinks(fields, self, NodeSlot::parentNode, [&](VmObject* p) { return p == node; }) == LinkChain::stopped)
        throwRecursion(fields.frame());
}

// ---- XMLNode -----------------------------------------------------------------------------

String* escapeXML(VmObject*, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!value || value->length() == 0)
        return frame.core()->internLatin1("");
    std::u16string out;
    out.reserve(size_t(value->length()) * 3 / 2);
    appendXmlEscaped(out, value);
    // This relies on an escape being longer than the character it stands for: equal length means
    // nothing was escaped, and the original string can be returned without a new one.
    if (int32_t(out.size()) == value->length())
        return value;
    return newText(frame, out);
}

Atom nodeInit(VmObject* self, uint32_t type, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    NodeFields fields(frame);
    fields.set(self, NodeSlot::attributes, razuvez::nullObjectAtom);
    // Type and text are set by calling init by name, so a subclass's override takes part in
    // construction.
    frame.callProperty(frame.publicName("init"), self->toAtom(), frame.toAtom(double(type)),
                       value ? value->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

Atom init(VmObject* self, uint32_t type, String* value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    fields.set(self, NodeSlot::nodeType, frame.toAtom(double(type)));
    // Type 1 with the text item sets nodeName to item, type 3 sets nodeValue; the other of the two
    // fields is left as it was.
    fields.set(self, type == kElementNode ? NodeSlot::nodeName : NodeSlot::nodeValue,
               value ? value->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

Atom attributes(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    // The object is made on the first read and stored, so changes script makes to it stay with the
    // node. Code here reads the slot directly, which keeps a node nobody asked from gaining an
    // empty object.
    if (razuvez::isNullOrUndefined(fields.get(self, NodeSlot::attributes)))
        fields.set(self, NodeSlot::attributes, frame.newObject({}));
    return fields.get(self, NodeSlot::attributes);
}

Atom setAttributes(VmObject* self, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields(frame).set(self, NodeSlot::attributes, value);
    return razuvez::undefinedAtom;
}

bool hasChildNodes(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return NodeFields(frame).link(self, NodeSlot::firstChild) != nullptr;
}

// A copy with no parent; its attributes a shallow copy of this node's.
VmObject* cloneOne(const NodeFields& fields, VmObject* node)
{
    razuvez::CompiledFrame& frame = fields.frame();
    const Atom type = fields.get(node, NodeSlot::nodeType);
    // The copy is a plain XMLNode whatever the class of the original, and it takes one of name and
    // value, the one its type uses.
    VmObject* clone =
        newNode(frame, frame.toUint32(type), fields.get(node, isElement(fields, node) ? NodeSlot::nodeName : NodeSlot::nodeValue));
    const Atom own = fields.get(node, NodeSlot::attributes);
    if (own != razuvez::nullObjectAtom && !razuvez::isNullOrUndefined(own)) {
        const Atom copy = frame.newObject({});
        VmObject* from = razuvez::atomObject(own);
        // nextIndex starts from 0 and returns 0 after the last name. The values are shared with
        // the original, but the object is new, so adding an attribute to one node does not show in
        // the other.
        for (int32_t index = from->nextIndex(0); index != 0; index = from->nextIndex(index)) {
            String* name = frame.toString(from->nameAtIndex(index));
            frame.toplevel()->setPublicProperty(copy, name, frame.toplevel()->getPublicProperty(own, name));
        }
        frame.setProperty(frame.publicName("attributes"), clone->toAtom(), copy);
    }
    return clone;
}

VmObject* cloneNode(VmObject* self, bool deep, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    if (!deep)
        return cloneOne(fields, self);
    // The copies of the elements the walk is inside, innermost last, in an
    // Array the collector sees; the clone is the first copy made.
    ArrayObject* copies = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
    VmObject* clone = nullptr;
    // For a holding b and d, with c inside b: a's copy is pushed, b's is appended to it and
    // pushed, c's is appended to b's. Leaving b pops it, so d's copy goes to a's again.
    const bool copied = XMLTreeWalk(fields).run(
        self,
        [&](VmObject* node) {
            VmObject* copy = cloneOne(fields, node);
            if (!clone)
                clone = copy;
            else
                appendChild(razuvez::atomObject(copies->getByIndex(copies->getLength() - 1)), copy, env);
            // Just nodes with children are pushed, because the walk calls the second function for
            // those alone; a push without its pop would hang later siblings on the wrong copy.
            if (fields.link(node, NodeSlot::firstChild)) {
                const Atom entered = copy->toAtom();
                copies->push(&entered, 1);
            }
            return true;
        },
        [&](VmObject*) { copies->removeAt(-1); });
    if (!copied)
        throwRecursion(frame);
    return clone;
}

Atom removeNodeMethod(VmObject* self, razuvez::MethodEnv* env)
{
    removeNode(self, env);
    return razuvez::undefinedAtom;
}

Atom insertBefore(VmObject* self, VmObject* node, VmObject* before, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    if (!before) {
        appendChild(self, node, env);
        return razuvez::undefinedAtom;
    }
    const bool beforeIsChild = fields.link(before, NodeSlot::parentNode) == self;
    // Before must be a child of self and the node must not be one, so a child cannot be moved
    // among its siblings this way. The null check of node is reached just when before is a child;
    // otherwise a null node too gives kErrNotAChild.
    if (!(beforeIsChild && fields.link(required(frame, node), NodeSlot::parentNode) != self))
        frame.throwError(razuvez::Toplevel::kErrorClass, kErrNotAChild);
    // Both checks come ahead of removeNode, so a refused call leaves the node where it was.
    refuseCycle(fields, self, node);
    removeNode(node, env);
    linkChild(fields, self, node, fields.link(before, NodeSlot::previousSibling), before);
    if (ArrayObject* cache = cacheOf(fields, self)) {
        // The node takes the index of before and pushes it on: with n put before b in the cache a,
        // b, the index is 1 and the result a, n, b.
        const int32_t index = indexInCache(cache, before);
        if (index < 0)
            frame.throwError(razuvez::Toplevel::kErrorClass, kErrNotAChild);
        cache->insertAt(index, node->toAtom());
    }
    return razuvez::undefinedAtom;
}

Atom appendChildMethod(VmObject* self, VmObject* node, razuvez::MethodEnv* env)
{
    appendChild(self, node, env);
    return razuvez::undefinedAtom;
}

// The first attribute of the node, in enumeration order, whose name
// declares a namespace and that answers; its name comes back.
template <typename Answers>
String* findDeclaration(razuvez::CompiledFrame& frame, const NodeFields& fields, VmObject* node, Answers&& answers)
{
    const Atom own = fields.get(node, NodeSlot::attributes);
    if (razuvez::isNullOrUndefined(own))
        return nullptr;
    VmObject* declared = razuvez::atomObject(own);
    for (int32_t index = declared->nextIndex(0); index != 0; index = declared->nextIndex(index)) {
        String* name = frame.toString(declared->nameAtIndex(index));
        // The length is tested first so that the substring and the character read below stay
        // within the name. For xmlns:a the character at 5 is a colon and the prefix starts at 6;
        // the bare xmlns has length 5 and declares the default namespace.
        if (name->length() < 5 || !name->substring(0, 5)->equalsLatin1("xmlns"))
            continue;
        const bool isDefault = name->length() <= 5 || name->charCodeAtIndex(5) != u':';
        if (answers(name, isDefault, own))
            return name;
    }
    return nullptr;
}

String* getNamespaceForPrefix(VmObject* self, String* prefix, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    String* answer = nullptr;
    // The walk begins at the node itself and stops at the first match, so the nearest declaration
    // hides those further up. The result of followLinks is not needed: a chain that ends or loops
    // leaves the answer null.
    followLinks(fields, self, NodeSlot::parentNode, [&](VmObject* node) {
        String* found = findDeclaration(frame, fields, node, [&](String* name, bool isDefault, Atom) {
            // The default declaration answers the empty prefix. A null prefix raises the null
            // error when a default declaration is met, but just passes over a prefixed one.
            if (isDefault) {
                if (!prefix)
                    throwNullObject(frame);
                return prefix->length() == 0;
            }
            return prefix && name->substring(6, name->length())->equals(prefix);
        });
        if (found)
            answer = frame.toString(frame.toplevel()->getPublicProperty(fields.get(node, NodeSlot::attributes), found));
        return found != nullptr;
    });
    return answer;
}

String* getPrefixForNamespace(VmObject* self, String* ns, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    const Atom wanted = ns ? ns->toAtom() : razuvez::nullObjectAtom;
    String* answer = nullptr;
    followLinks(fields, self, NodeSlot::parentNode, [&](VmObject* node) {
        bool foundDefault = false;
        String* found = findDeclaration(frame, fields, node, [&](String* name, bool isDefault, Atom own) {
            const Atom value = frame.toplevel()->getPublicProperty(own, name);
            if (frame.core()->equals(value, wanted) != razuvez::trueAtom)
                return false;
            // findDeclaration hands back just the name, so the callback notes on the side whether
            // it was the default one, for which the answer is the empty prefix and not a substring
            // from 6.
            foundDefault = isDefault;
            return true;
        });
        if (found)
            answer = foundDefault ? frame.core()->internLatin1("") : found->substring(6, found->length());
        return found != nullptr;
    });
    return answer;
}

// The position of the name's first colon; -1 for none.
int32_t colonIn(String* name) { return name->indexOfCharCode(u':', 0, name->length()); }

String* nodeNameOf(razuvez::CompiledFrame& frame, VmObject* self)
{
    const Atom name = NodeFields(frame).get(self, NodeSlot::nodeName);
    // Null for a node whose name was not set, as init leaves it for types other than element; the
    // callers use this to tell a nameless node from one named with the empty string.
    return razuvez::isNullOrUndefined(name) ? nullptr : frame.toString(name);
}

String* localName(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    String* name = nodeNameOf(frame, self);
    if (!name)
        return nullptr;
    const int32_t colon = colonIn(name);
    // The name a:b gives b and, since the first colon decides, a:b:c gives b:c. A name without a
    // colon is all local.
    return colon < 0 ? name : name->substring(colon + 1, name->length());
}

String* prefix(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    String* name = nodeNameOf(frame, self);
    if (!name)
        return nullptr;
    const int32_t colon = colonIn(name);
    return colon < 0 ? frame.core()->internLatin1("") : name->substring(0, colon);
}

String* namespaceURI(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!nodeNameOf(frame, self))
        return nullptr;
    // Both steps are looked up by name, so a subclass's prefix or getNamespaceForPrefix is used.
    // For the name a:b the prefix a is sought in this node's declarations and then in its
    // ancestors'.
    return frame.coerceToString(frame.callProperty(
        frame.publicName("getNamespaceForPrefix"), self->toAtom(),
        frame.toString(frame.getProperty(frame.publicName("prefix"), self->toAtom()))->toAtom()));
}

String* nodeToStringMethod(VmObject* self, razuvez::MethodEnv* env) { return nodeToString(self, env); }

ArrayObject* childNodesGetter(VmObject* self, razuvez::MethodEnv* env)
{
    return razuvez::atomObject(childNodes(self, env))->asArrayObject();
}

// An element's start tag with its attributes; the end of a childless one.
void writeStart(const NodeFields& fields, VmObject* element, String* name, std::u16string& out)
{
    razuvez::CompiledFrame& frame = fields.frame();
    // An element without a name writes no brackets, yet its attributes and children still appear.
    // writeEnd makes the same test, and the two must agree.
    if (name) {
        out += u'<';
        appendUnits(out, name);
    }
    const Atom own = fields.get(element, NodeSlot::attributes);
    if (!razuvez::isNullOrUndefined(own)) {
        VmObject* attributes = razuvez::atomObject(own);
        for (int32_t index = attributes->nextIndex(0); index != 0; index = attributes->nextIndex(index)) {
            String* attribute = frame.toString(attributes->nameAtIndex(index));
            out += u' ';
            appendUnits(out, attribute);
            out += u"=\"";
            appendXmlEscaped(out, frame.toString(frame.toplevel()->getPublicProperty(own, attribute)));
            out += u'"';
        }
    }
    // A childless element is closed here, and the walk does not call writeEnd for it; with
    // children the closing tag follows them.
    if (name)
        out += fields.link(element, NodeSlot::firstChild) ? u">" : u" />";
}

void writeEnd(String* name, std::u16string& out)
{
    if (!name)
        return;
    out += u"</";
    appendUnits(out, name);
    out += u'>';
}

// escapeXML is the one native; the rest are bodies of script methods. The last list is empty: a
// node's state lives in the slots NodeFields reads, so no createInstance is bound for it.
const ApiBindings kXMLNodeBindings{
    {
        native<&escapeXML>(methods::zephyl_xml_XMLNode_static_escapeXML),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_xml_XMLNodeType>>(methods::XMLNodeType_as_init),
        compiled<&integerConstantsClassInit<kNodeTypes, std::size(kNodeTypes)>>(methods::zephyl_xml_XMLNodeType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_xml_XMLNodeType_iinit),

        compiled<&classesScriptInit<classes::zephyl_xml_XMLNode>>(methods::XMLNode_as_init),
        compiled<&emptyClassInit>(methods::zephyl_xml_XMLNode_cinit),
        compiled<&nodeInit>(methods::zephyl_xml_XMLNode_iinit),
        compiled<&childNodesGetter>(methods::zephyl_xml_XMLNode_childNodes_get),
        compiled<&attributes>(methods::zephyl_xml_XMLNode_attributes_get),
        compiled<&setAttributes>(methods::zephyl_xml_XMLNode_attributes_set),
        compiled<&init>(methods::zephyl_xml_XMLNode_init),
        compiled<&hasChildNodes>(methods::zephyl_xml_XMLNode_hasChildNodes),
        compiled<&cloneNode>(methods::zephyl_xml_XMLNode_cloneNode),
        compiled<&removeNodeMethod>(methods::zephyl_xml_XMLNode_removeNode),
        compiled<&insertBefore>(methods::zephyl_xml_XMLNode_insertBefore),
        compiled<&appendChildMethod>(methods::zephyl_xml_XMLNode_appendChild),
        compiled<&nodeToStringMethod>(methods::zephyl_xml_XMLNode_toString),
        compiled<&getNamespaceForPrefix>(methods::zephyl_xml_XMLNode_getNamespaceForPrefix),
        compiled<&getPrefixForNamespace>(methods::zephyl_xml_XMLNode_getPrefixForNamespace),
        compiled<&localName>(methods::zephyl_xml_XMLNode_localName_get),
        compiled<&prefix>(methods::zephyl_xml_XMLNode_prefix_get),
        compiled<&namespaceURI>(methods::zephyl_xml_XMLNode_namespaceURI_get),
    },
    {}};

} // namespace

VmObject* newNode(razuvez::CompiledFrame& frame, uint32_t type, Atom value)
{
    // The node is built through the script class, so nodeInit and init run as for a node script
    // creates. A null value atom is allowed and leaves the name or value null.
    const Atom nodeClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_xml_XMLNode)->toAtom();
    return razuvez::atomObject(frame.construct(nodeClass, frame.toAtom(double(type)), value));
}

void appendChild(VmObject* self, VmObject* node, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    refuseCycle(fields, self, node);
    required(frame, node);
    // A node that is already a child keeps its position: appending a to the children a, b leaves
    // a, b and does not move a to the end.
    if (fields.link(node, NodeSlot::parentNode) == self)
        return;
    removeNode(node, env);
    linkChild(fields, self, node, fields.link(self, NodeSlot::lastChild), nullptr);
    if (ArrayObject* cache = cacheOf(fields, self)) {
        const Atom added = node->toAtom();
        cache->push(&added, 1);
    }
}

void removeNode(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    VmObject* parent = fields.link(self, NodeSlot::parentNode);
    if (!parent)
        return;
    VmObject* previous = fields.link(self, NodeSlot::previousSibling);
    VmObject* next = fields.link(self, NodeSlot::nextSibling);
    // Each side is closed over the gap: removing b from a, b, c sets a's nextSibling to c and c's
    // previousSibling to a. For an only child both neighbours are null, and the parent's
    // firstChild and lastChild become null.
    fields.setLink(previous ? previous : parent, previous ? NodeSlot::nextSibling : NodeSlot::firstChild, next);
    fields.setLink(next ? next : parent, next ? NodeSlot::previousSibling : NodeSlot::lastChild, previous);
    if (ArrayObject* cache = cacheOf(fields, parent)) {
        // A cache that script has altered may lack the node; that is passed over here, while
        // insertBefore raises an error when it cannot find its reference node.
        const int32_t index = indexInCache(cache, self);
        if (index >= 0)
            cache->removeAt(index);
    }
    fields.setLink(self, NodeSlot::parentNode, nullptr);
    fields.setLink(self, NodeSlot::previousSibling, nullptr);
    fields.setLink(self, NodeSlot::nextSibling, nullptr);
}

Atom childNodes(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    // Built once from the sibling links and then kept, so later calls return the same array and
    // the tree operations keep it current.
    if (!cacheOf(fields, self)) {
        ArrayObject* cache = razuvez::ArrayClass::of(frame.toplevel())->newArray(0);
        const LinkChain children =
            followLinks(fields, fields.link(self, NodeSlot::firstChild), NodeSlot::nextSibling, [&](VmObject* child) {
                const Atom value = child->toAtom();
                cache->push(&value, 1);
                return false;
            });
        if (children == LinkChain::looped)
            throwRecursion(frame);
        fields.set(self, NodeSlot::childNodes, cache->toAtom());
    }
    return fields.get(self, NodeSlot::childNodes);
}

// The tree's text; null when its links lead round a loop. The walk keeps
// the nodes it is inside where the collector sees them, so script run by an
// attribute's conversion cannot free what is still to be written.
String* writeTree(const NodeFields& fields, VmObject* self)
{
    razuvez::CompiledFrame& frame = fields.frame();
    std::u16string out;
    const bool written = XMLTreeWalk(fields).run(
        self,
        [&](VmObject* node) {
            // Returning false keeps the walk out of a text node's children, if script linked some.
            // A null value writes nothing.
            if (!isElement(fields, node)) {
                const Atom value = fields.get(node, NodeSlot::nodeValue);
                appendXmlEscaped(out, razuvez::isNullOrUndefined(value) ? nullptr : frame.toString(value));
                return false;
            }
            writeStart(fields, node, nodeNameOf(frame, node), out);
            return true;
        },
        [&](VmObject* element) { writeEnd(nodeNameOf(frame, element), out); });
    return written ? newText(frame, out) : nullptr;
}

// Elements write their tags and attributes around their children; other
// nodes their escaped value.
String* nodeToString(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    String* text = writeTree(NodeFields(frame), self);
    if (!text)
        throwRecursion(frame);
    return text;
}

} // namespace coreplayer::api
