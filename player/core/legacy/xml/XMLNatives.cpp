/*
 * Connects script calls on XML objects to the node and document records behind them. The three
 * entry points find the record through the receiver's native data, act on it and put the answer in
 * the call's result; a receiver of another kind leaves the result untouched. Method calls have
 * their arguments converted before they are routed by index, whereas the accessors convert a given
 * value themselves. A constructor binds a new record to the receiver and then installs the
 * accessor lists. The position of a name in those lists decides the index an accessor receives, so
 * lists and enums must change together.
 */
#include "player/core/legacy/xml/XMLNatives.h"

#include <string>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"

namespace coreplayer {

namespace {

// Getter 2k and setter 2k + 1 of the k-th name.
constexpr char kNodeAccessorNames[] = "attributes\0childNodes\0firstChild\0lastChild\0nextSibling\0nodeName\0"
                                      "nodeType\0nodeValue\0parentNode\0previousSibling\0prefix\0localName\0"
                                      "namespaceURI\0";
// "loaded" is the fourth name, so k is 3 and its pair is 6 and 7, as in DocumentAccessor. The
// written final zero plus the literal's own leave an empty name after the last one.
constexpr char kDocumentAccessorNames[] = "contentType\0docTypeDecl\0ignoreWhite\0loaded\0status\0xmlDecl\0";

// Values follow the order of kNodeAccessorNames: "nodeValue" is at position 7, hence 14 and 15.
// Odd indexes without an entry here belong to read-only members and end in the default case of
// nodeAccessor.
enum NodeAccessor : uint64_t {
    kGetAttributes = 0,
    kSetAttributes = 1,
    kGetChildNodes = 2,
    kGetFirstChild = 4,
    kGetLastChild = 6,
    kGetNextSibling = 8,
    kGetNodeName = 10,
    kSetNodeName = 11,
    kGetNodeType = 12,
    kGetNodeValue = 14,
    kSetNodeValue = 15,
    kGetParentNode = 16,
    kGetPreviousSibling = 18,
    kGetPrefix = 20,
    kGetLocalName = 22,
    kGetNamespaceURI = 24,
};

enum DocumentAccessor : uint64_t {
    kGetContentType = 0,
    kSetContentType = 1,
    kGetDocTypeDecl = 2,
    kSetDocTypeDecl = 3,
    kGetIgnoreWhite = 4,
    kSetIgnoreWhite = 5,
    kGetLoaded = 6,
    kSetLoaded = 7,
    kGetStatus = 8,
    kSetStatus = 9,
    kGetXmlDecl = 10,
    kSetXmlDecl = 11,
};

XMLNodeRecord* nodeOf(ScriptAtom value)
{
    return XMLNodeRecord::of(value.seen().asObject());
}

// The cast is valid only after isDocument has answered, because both kinds of record arrive
// through the same native data pointer.
XMLDocumentRecord* documentOf(ScriptAtom value)
{
    XMLNodeRecord* node = nodeOf(value);
    return node && node->isDocument() ? static_cast<XMLDocumentRecord*>(node) : nullptr;
}

// An undefined that was passed explicitly counts as missing, the same as a short argument list.
bool hasArgument(const NativeCallInfo& call, int32_t index)
{
    return call.argc > index && !call.args[index].seen().isUndefined();
}

ScriptAtom textOrNull(StringRep16* text)
{
    return text ? ScriptAtom::fromString(text) : ScriptAtom::null();
}

// Creates the script object on first use. Declaration and doctype nodes get one only under SWF
// version 5, so otherwise a link to such a node reads as null.
ScriptAtom objectOrNull(XMLNodeRecord* node)
{
    ScriptObject* object = node ? node->scriptObject(true) : nullptr;
    return object ? ScriptAtom::fromObject(object) : ScriptAtom::null();
}

// The conversions done before dispatch; undefined stays undefined, so the
// methods can still tell a missing value from a given one.
void convertArguments(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    // Converts only when both arguments are there, since constructNode gives up on fewer. The type
    // is converted before the text.
    if (call.methodIndex == XMLNatives::kNodeConstructor && call.argc > 1) {
        if (!call.args[0].seen().isUndefined())
            call.args[0].assign(ScriptAtom::fromDouble(player, call.args[0].toNumber(player)));
        if (!call.args[1].seen().isUndefined())
            call.args[1].assign(ScriptAtom::fromString(valueText(player, call.args[1])));
    } else if (call.methodIndex >= XMLNatives::kGetNamespaceForPrefix && call.methodIndex <= XMLNatives::kParseXML
               && hasArgument(call, 0)) {
        // The range runs from method 7 to 12 and so takes in the document constructor; their
        // handlers can then call asText directly. Methods 1 to 6 get their arguments raw, because
        // they expect nodes or a boolean.
        call.args[0].assign(ScriptAtom::fromString(valueText(player, call.args[0])));
    }
}

// A receiver that may take a record: one without native data, or one
// already bound to a node or a document.
bool bindable(ScriptObject* self)
{
    // An object carrying another class's native data is refused, since binding would replace that
    // data and its kind.
    return self->lacksNativeData() || self->kind() == XMLNodeRecord::kDocumentKind
        || self->kind() == XMLNodeRecord::kNodeKind;
}

void constructNode(NativeCallInfo& call)
{
    ScriptObject* self = call.thisValue.seen().asObject();
    // If a condition fails, the receiver stays as it was, with neither a record nor accessors.
    if (!hasArgument(call, 0) || !hasArgument(call, 1) || !call.isConstruct || !self || !bindable(self))
        return;
    // Only the low eight bits are kept, so 257 gives type 1.
    const uint8_t type = uint8_t(valueInteger(*call.player, call.args[0]));
    // The returned record isn't needed here: passing self as owner links record and object in both
    // directions.
    XMLNodeRecord::create(*call.player, type, 0, 0, call.args[1].asText(), self);
    XMLNatives::installNodeMembers(self);
}

void constructDocument(NativeCallInfo& call)
{
    ScriptObject* self = call.thisValue.seen().asObject();
    if (!self || !call.isConstruct || !bindable(self))
        return;
    // A missing or undefined text gives a null, and the document starts without parsing.
    StringRep16* text = hasArgument(call, 0) ? call.args[0].asText() : nullptr;
    XMLDocumentRecord::create(*call.player, text, self);
    XMLNatives::installDocumentMembers(self);
    // A document is a node too, so its object needs both accessor lists.
    XMLNatives::installNodeMembers(self);
}

void insertBefore(NativeCallInfo& call, XMLNodeRecord& parent)
{
    // The count is tested before either argument is read, which also makes the access to args[1]
    // below valid.
    XMLNodeRecord* child = call.argc > 1 ? nodeOf(call.args[0]) : nullptr;
    if (!child)
        return;
    const ScriptAtom second = call.args[1].seen();
    // Null as the second argument cancels the call, while another value that is not a node, such
    // as undefined, turns it into an append.
    if (second.valueKind() == ScriptAtom::kNullKind)
        return;
    if (XMLNodeRecord* before = nodeOf(second))
        parent.insertBefore(child, before);
    else
        parent.appendChild(child);
}

ScriptAtom serialised(CorePlayer& player, XMLNodeRecord& node)
{
    std::u16string out;
    // A document puts its declarations before the tree, so it needs its own writer.
    if (node.isDocument())
        static_cast<XMLDocumentRecord&>(node).writeDocument(out);
    else
        node.write(out);
    return ScriptAtom::fromStringChars(
        ZephylString16::fromUnits(player, out.data(), int32_t(out.size()), player.currentSwfVersion()));
}

void createNode(NativeCallInfo& call, uint8_t type)
{
    // The receiver must be a document, yet the new node isn't joined to its tree; the script
    // places it with appendChild or insertBefore.
    if (!documentOf(call.thisValue) || !hasArgument(call, 0))
        return;
    XMLNodeRecord* node = XMLNodeRecord::create(*call.player, type, 0, 0, call.args[0].asText(), nullptr);
    call.result = objectOrNull(node);
}

void runDocumentMethod(NativeCallInfo& call)
{
    switch (call.methodIndex) {
    case XMLNatives::kDocumentConstructor: constructDocument(call); return;
    case XMLNatives::kCreateElement: createNode(call, XMLNodeRecord::kElementNode); return;
    case XMLNatives::kCreateTextNode: createNode(call, XMLNodeRecord::kTextNode); return;
    case XMLNatives::kParseXML:
        // Without a text the present tree is left alone instead of being emptied.
        if (XMLDocumentRecord* document = documentOf(call.thisValue); document && hasArgument(call, 0))
            document->parse(call.args[0].asText());
        return;
    case XMLNatives::kLoadVarsConstructor:
        // LoadVars gets no record, just its kind, and only on an object that has no native data
        // yet.
        if (ScriptObject* self = call.thisValue.seen().asObject(); self && call.isConstruct && self->lacksNativeData())
            self->setKind(XMLNatives::kLoadVarsKind);
        return;
    default: return;
    }
}

void runNodeMethod(NativeCallInfo& call, XMLNodeRecord& node)
{
    CorePlayer& player = *call.player;
    switch (call.methodIndex) {
    case XMLNatives::kCloneNode: {
        const bool deep = call.argc > 0 && valueBoolean(player, call.args[0]);
        call.result = objectOrNull(node.clone(deep));
        return;
    }
    case XMLNatives::kRemoveNode:
        // A node without a parent is already detached, and the call does nothing.
        if (XMLNodeRecord* parent = node.parentNode())
            parent->removeChild(&node);
        return;
    case XMLNatives::kInsertBefore: insertBefore(call, node); return;
    case XMLNatives::kAppendChild:
        if (XMLNodeRecord* child = call.argc > 0 ? nodeOf(call.args[0]) : nullptr)
            node.appendChild(child);
        return;
    case XMLNatives::kHasChildNodes: call.result = ScriptAtom::fromBool(node.childCount() > 0); return;
    case XMLNatives::kToString: call.result = serialised(player, node); return;
    case XMLNatives::kGetNamespaceForPrefix: {
        if (!hasArgument(call, 0)) {
            call.result = ScriptAtom::null();
            return;
        }
        StringRep16* uri = node.namespaceForPrefix(call.args[0].asText());
        // The lookup reports an undeclared prefix as an empty string; script gets null for that,
        // and also for a declaration whose value is empty.
        call.result = uri && !uri->isEmpty() ? ScriptAtom::fromString(uri) : ScriptAtom::null();
        return;
    }
    case XMLNatives::kGetPrefixForNamespace:
        // Here an empty string does reach the script: it means the default namespace matched,
        // while null means no declaration did.
        call.result = hasArgument(call, 0) ? textOrNull(node.prefixForNamespace(call.args[0].asText()))
                                           : ScriptAtom::null();
        return;
    default: return;
    }
}

void setAttributes(NativeCallInfo& call, XMLNodeRecord& node)
{
    // A value that is not an object leaves the present attributes in place.
    ScriptObject* from = call.argc > 0 ? call.args[0].seen().asObject() : nullptr;
    if (!from)
        return;
    node.dropAttributes();
    node.copyAttributesFrom(from);
}

} // namespace

void XMLNatives::dispatch(NativeCallInfo* call)
{
    // Must run before routing, because the handlers read their text arguments with asText.
    convertArguments(*call);
    if (call->methodIndex >= kDocumentConstructor) {
        runDocumentMethod(*call);
        return;
    }
    // Handled before the receiver lookup, since an object under construction usually has no record
    // to find.
    if (call->methodIndex == kNodeConstructor) {
        constructNode(*call);
        return;
    }
    if (XMLNodeRecord* node = nodeOf(call->thisValue))
        runNodeMethod(*call, *node);
}

void XMLNatives::nodeAccessor(NativeCallInfo* call)
{
    XMLNodeRecord* node = nodeOf(call->thisValue);
    if (!node)
        return;
    CorePlayer& player = *call->player;
    switch (call->methodIndex) {
    // Reading creates the list if there is none, so script can add attributes to a node that had
    // none.
    case kGetAttributes: call->result = ScriptAtom::fromObject(node->attributes(true)); return;
    case kSetAttributes: setAttributes(*call, *node); return;
    case kGetChildNodes: call->result = ScriptAtom::fromObject(node->childNodes()); return;
    case kGetFirstChild: call->result = objectOrNull(node->firstChild()); return;
    case kGetLastChild: call->result = objectOrNull(node->lastChild()); return;
    case kGetNextSibling: call->result = objectOrNull(node->nextSibling()); return;
    case kGetParentNode: call->result = objectOrNull(node->parentNode()); return;
    case kGetPreviousSibling: call->result = objectOrNull(node->previousSibling()); return;
    case kGetNodeName: call->result = textOrNull(node->name()); return;
    case kSetNodeName:
        if (hasArgument(*call, 0))
            node->setName(valueText(player, call->args[0]), true);
        return;
    case kGetNodeType: call->result = ScriptAtom::fromInt(node->nodeType()); return;
    case kGetNodeValue: call->result = textOrNull(node->value()); return;
    case kSetNodeValue:
        if (hasArgument(*call, 0))
            node->setValue(valueText(player, call->args[0]));
        return;
    case kGetPrefix: call->result = textOrNull(node->prefix()); return;
    case kGetLocalName: call->result = textOrNull(node->localName()); return;
    case kGetNamespaceURI: call->result = textOrNull(node->namespaceURI()); return;
    default: return; // the setters of read-only members
    }
}

void XMLNatives::documentAccessor(NativeCallInfo* call)
{
    XMLDocumentRecord* document = documentOf(call->thisValue);
    if (!document)
        return;
    CorePlayer& player = *call->player;
    // Used by the setters below; the getters return before it is tested.
    const bool given = hasArgument(*call, 0);
    switch (call->methodIndex) {
    case kGetContentType: call->result = ScriptAtom::fromString(document->contentType()); return;
    case kGetDocTypeDecl:
        if (StringRep16* text = document->docTypeDecl())
            call->result = ScriptAtom::fromString(text);
        return;
    case kGetXmlDecl:
        if (StringRep16* text = document->xmlDecl())
            call->result = ScriptAtom::fromString(text);
        return;
    case kGetIgnoreWhite: call->result = ScriptAtom::fromBool(document->ignoreWhite()); return;
    case kGetLoaded:
        // While the flag is still -1 the result is not written, which keeps "not set" apart from
        // false.
        if (document->loaded() >= 0)
            call->result = ScriptAtom::fromBool(document->loaded() == 1);
        return;
    case kGetStatus: call->result = ScriptAtom::fromInt(document->status()); return;
    default: break;
    }
    // Getter indexes have returned by now, so a setter without a value stops here and changes
    // nothing.
    if (!given)
        return;
    const ScriptAtom value = call->args[0];
    switch (call->methodIndex) {
    case kSetContentType: document->setContentType(valueText(player, value)); return;
    case kSetDocTypeDecl: document->setDocTypeDecl(valueText(player, value)); return;
    case kSetXmlDecl: document->setXmlDecl(valueText(player, value)); return;
    case kSetIgnoreWhite: document->setIgnoreWhite(valueBoolean(player, value)); return;
    case kSetLoaded: document->setLoaded(valueBoolean(player, value)); return;
    case kSetStatus: document->setStatus(valueInteger(player, value)); return;
    default: return;
    }
}

void XMLNatives::installNodeMembers(ScriptObject* object)
{
    object->installNativeProperties(kNodeAccessorNames, nodeAccessor, 0);
}

void XMLNatives::installDocumentMembers(ScriptObject* object)
{
    object->installNativeProperties(kDocumentAccessorNames, documentAccessor, 0);
}

} // namespace coreplayer
