// The script halves of XMLDocument, XMLTag and XMLParser: the document
// parses text into a tree of XMLNodes token by token, keeping its
// declarations and the elements named by an "id" attribute, and writes the
// tree back after them.
//
// Elements may nest only as deep as the document depth limit allows (4096
// by default, XMLDocumentDepth): past it the parse fails as a malformed
// element, so no document builds a tree that takes unbounded work per
// level.

#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/xml/XMLDocumentDepth.h"
#include "api/xml/XMLNodeSlots.h"
#include "api/xml/XMLParserObject.h"
#include "api/xml/XMLTagObject.h"
#include "api/xml/XMLTreeWalk.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/XmlTextParser.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::XmlTextParser;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kNoError = 0;
constexpr int32_t kEndOfDocument = -1;
constexpr int32_t kMalformedElement = -6;
constexpr int32_t kUnterminatedElement = -9;
constexpr int32_t kElementNeverBegun = -10;
constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrRecursion = 2103;

// Script sees these names as constants of XMLDocument through the class init in the bindings.
// errorIdOf switches on the same numbers, so a status changed here has to change there too.
constexpr IntegerConstant kStatuses[] = {{"kNoError", kNoError},
                                         {"kEndOfDocument", kEndOfDocument},
                                         {"kUnterminatedCdata", -2},
                                         {"kUnterminatedXmlDeclaration", -3},
                                         {"kUnterminatedDoctypeDeclaration", -4},
                                         {"kUnterminatedComment", -5},
                                         {"kMalformedElement", kMalformedElement},
                                         {"kOutOfMemory", -7},
                                         {"kUnterminatedAttributeValue", -8},
                                         {"kUnterminatedElement", kUnterminatedElement},
                                         {"kElementNeverBegun", kElementNeverBegun}};

// The error a failed parse raises for its status.
int32_t errorIdOf(int32_t status)
{
    // Neither zero nor kEndOfDocument arrives here: parseXML returns on the first and turns the
    // second into the status readElement left. The default answers for a status outside the table.
    switch (status) {
    case -2: return 1091;
    case -3: return 1092;
    case -4: return 1093;
    case -5: return 1094;
    case kMalformedElement: return 1090;
    case -7: return 1000;
    case -8: return 1095;
    case kUnterminatedElement: return 1096;
    case kElementNeverBegun: return 2070;
    default: return 2071;
    }
}

Atom textAtom(String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

// The callers cast the result to XMLParserObject or XMLTagObject without a check. The casts hold
// because the class bindings at the end give these two classes their createInstance.
VmObject* construct(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return razuvez::atomObject(frame.construct(PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom()));
}

[[noreturn]] void throwNullObject(razuvez::CompiledFrame& frame)
{
    frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
}

// The children and declarations go; the id map stays.
void clearDocument(const NodeFields& fields, VmObject* self, razuvez::MethodEnv* env)
{
    // The links go before childNodes is called: with no cache yet, that call builds one from
    // firstChild, and it would otherwise list the old children or fail on a loop among them.
    fields.setLink(self, NodeSlot::firstChild, nullptr);
    fields.setLink(self, NodeSlot::lastChild, nullptr);
    // The array is emptied in place, not replaced, so script that holds it sees the children go.
    razuvez::atomObject(childNodes(self, env))->asArrayObject()->setLengthProperty(0);
    fields.set(self, NodeSlot::attributes, razuvez::nullObjectAtom);
}

// After a failed parse the document is an empty element named "".
void resetDocument(const NodeFields& fields, VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame& frame = fields.frame();
    fields.set(self, NodeSlot::nodeType, razuvez::intAtom(1));
    for (NodeSlot link : {NodeSlot::nextSibling, NodeSlot::previousSibling, NodeSlot::parentNode})
        fields.setLink(self, link, nullptr);
    clearDocument(fields, self, env);
    fields.set(self, NodeSlot::nodeName, frame.core()->internLatin1("")->toAtom());
    fields.set(self, NodeSlot::nodeValue, razuvez::nullObjectAtom);
}

void appendDeclaration(const NodeFields& fields, VmObject* self, String* value)
{
    razuvez::CompiledFrame& frame = fields.frame();
    razuvez::VmCore* core = frame.core();
    // Declarations add up: the text kept so far stays in front, so a document with two of them
    // writes both in the order they were read. A doctype, by contrast, is overwritten by a later
    // one.
    const Atom kept = fields.get(self, DocumentSlot::xmlDecl);
    String* text = razuvez::isNullOrUndefined(kept) ? core->internLatin1("") : frame.toString(kept);
    text = core->concatStrings(text, core->internLatin1("<?"));
    text = core->concatStrings(text, frame.toString(textAtom(value)));
    text = core->concatStrings(text, core->internLatin1("?>"));
    fields.set(self, DocumentSlot::xmlDecl, text->toAtom());
}

// An element's tag: an end tag closes the open element of its name, or
// records that it closed none; a start tag opens a child.
int32_t readElement(const NodeFields& fields, VmObject* self, XMLTagObject* tag, VmObject*& parent, int32_t& depth,
                    int32_t status, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame& frame = fields.frame();
    String* value = XMLTagObject::value(tag, env);
    VmObject* node = newNode(frame, kElementNode, textAtom(value));
    const Atom attrs = XMLTagObject::attrs(tag, env);
    if (attrs != razuvez::nullObjectAtom) {
        String* id = frame.core()->internLatin1("id");
        // Asking first keeps an element without an id out of the map; a plain read would give
        // undefined, which converts to a key of its own.
        if (frame.toplevel()->hasProperty(id->toAtom(), attrs)) {
            String* key = frame.toString(frame.toplevel()->getPublicProperty(attrs, id));
            // A repeated id replaces the earlier element, so the last one read wins. The map
            // outlives a parse, so ids of an earlier text are still found after the next one.
            frame.toplevel()->setPublicProperty(fields.get(self, DocumentSlot::idMap), key, node->toAtom());
        }
        fields.set(node, NodeSlot::attributes, attrs);
    }
    // The parser hands over an end tag as a value that starts with a slash. For the value /b the
    // name is b, and it has to equal the nodeName of the innermost open element.
    if (value && value->length() > 0 && value->charCodeAtIndex(0) == u'/') {
        // The parent is null once an end tag has closed a node that had no parent of its own.
        if (!parent)
            throwNullObject(frame);
        const Atom open = fields.get(parent, NodeSlot::nodeName);
        String* name = value->substring(1, value->length());
        // The document's own name is null after its construction, so an end tag with no element
        // open does not match it and falls through to kElementNeverBegun.
        if (!razuvez::isNullOrUndefined(open) && frame.toString(open)->equals(name)) {
            parent = fields.link(parent, NodeSlot::parentNode);
            --depth;
            // The status passed in goes back unchanged, so a stray end tag recorded earlier is not
            // forgotten when later tags are good.
            return status;
        }
        // The open element stays open and the parse goes on; the error surfaces at the end of the
        // text. Element a holding a stray end tag b and then closed yields kElementNeverBegun, but
        // left open it yields kUnterminatedElement.
        return kElementNeverBegun;
    }
    if (!parent)
        throwNullObject(frame);
    appendChild(parent, node, env);
    // An empty element takes no children, so it neither becomes the parent nor counts as a level.
    if (!XMLTagObject::empty(tag, env)) {
        // The depth counts the open elements: with the limit at 4096 the 4096th nested one is
        // accepted and the 4097th fails. That node is linked by then, and parseXML clears it away
        // with the rest.
        if (++depth > XMLDocumentDepth::limit())
            return kMalformedElement;
        parent = node;
    }
    return status;
}

Atom documentInit(VmObject* self, String* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    fields.set(self, DocumentSlot::xmlDecl, razuvez::nullObjectAtom);
    fields.set(self, DocumentSlot::docTypeDecl, razuvez::nullObjectAtom);
    // The map has to exist before parseXML runs below, because readElement stores into it.
    fields.set(self, DocumentSlot::idMap, frame.newObject({}));
    constructSuper(env, self->toAtom(), {razuvez::intAtom(kElementNode), frame.core()->internLatin1("")->toAtom()});
    // The super constructor has just set the name to the empty string through init, so null must
    // be stored after it, not before.
    fields.set(self, NodeSlot::nodeName, razuvez::nullObjectAtom);
    // The call goes by name, so a subclass that overrides parseXML gets the text. A null source
    // leaves the document empty.
    if (source)
        frame.callProperty(frame.publicName("parseXML"), self->toAtom(), source->toAtom());
    return razuvez::undefinedAtom;
}

VmObject* createElement(VmObject*, String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return newNode(frame, kElementNode, textAtom(name));
}

VmObject* createTextNode(VmObject*, String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return newNode(frame, kTextNode, textAtom(text));
}

Atom parseXML(VmObject* self, String* source, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    clearDocument(fields, self, env);
    fields.set(self, DocumentSlot::xmlDecl, razuvez::nullObjectAtom);
    fields.set(self, DocumentSlot::docTypeDecl, razuvez::nullObjectAtom);

    auto* parser = static_cast<XMLParserObject*>(construct(frame, classes::zephyl_xml_XMLParser));
    XMLParserObject::startParse(parser, source, frame.toBoolean(fields.get(self, DocumentSlot::ignoreWhite)), env);
    // One tag object serves the whole loop: getNext fills it again for each token, so its fields
    // must be used before the next call.
    auto* tag = static_cast<XMLTagObject*>(construct(frame, classes::zephyl_xml_XMLTag));
    int32_t status = kNoError;
    VmObject* parent = self;
    int32_t depth = 0;
    int32_t read = kNoError;
    while ((read = XMLParserObject::getNext(parser, tag, env)) == kNoError) {
        switch (XMLTagObject::type(tag, env)) {
        case XmlTextParser::kElementTag:
            status = readElement(fields, self, tag, parent, depth, status, env);
            break;
        // CDATA becomes a plain text node, so the tree writes it back as escaped text and not as a
        // CDATA section.
        case XmlTextParser::kText:
        case XmlTextParser::kCData:
            if (!parent)
                throwNullObject(frame);
            appendChild(parent, newNode(frame, kTextNode, textAtom(XMLTagObject::value(tag, env))), env);
            break;
        case XmlTextParser::kDoctype:
            fields.set(self, DocumentSlot::docTypeDecl, textAtom(XMLTagObject::value(tag, env)));
            break;
        case XmlTextParser::kXmlDeclaration:
            appendDeclaration(fields, self, XMLTagObject::value(tag, env));
            break;
        default:
            break;
        }
        // Too deep a document stops here, as a malformed element.
        if (status == kMalformedElement) {
            read = kMalformedElement;
            break;
        }
    }
    // The parser's own error outranks a status recorded on the way, and at the end of the text an
    // element still open outranks a stray end tag.
    int32_t outcome = read == kEndOfDocument ? status : read;
    if (read == kEndOfDocument && parent != self)
        outcome = kUnterminatedElement;
    if (outcome == kNoError)
        return razuvez::undefinedAtom;
    // The reset has to come first, because throwError does not return; script that catches the
    // error then finds an empty document, not half a tree.
    resetDocument(fields, self, env);
    frame.throwError(razuvez::Toplevel::kErrorClass, errorIdOf(outcome));
}

// The declarations, then the children, or "<>" for a document without any.
String* documentToString(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    NodeFields fields(frame);
    razuvez::VmCore* core = frame.core();
    String* text = core->internLatin1("");
    for (DocumentSlot declaration : {DocumentSlot::xmlDecl, DocumentSlot::docTypeDecl}) {
        const Atom kept = fields.get(self, declaration);
        if (!razuvez::isNullOrUndefined(kept))
            text = core->concatStrings(text, frame.toString(kept));
    }
    VmObject* child = fields.link(self, NodeSlot::firstChild);
    if (!child)
        return core->concatStrings(text, core->internLatin1("<>"));
    // Each child is asked for its text by name, so a toString that a subclass overrides is
    // honoured. Returning false keeps the walk going to the next sibling.
    const LinkChain children = followLinks(fields, child, NodeSlot::nextSibling, [&](VmObject* node) {
        text = core->concatStrings(
            text, frame.toString(frame.callProperty(frame.publicName("toString"), node->toAtom())));
        return false;
    });
    // Children that script linked round a loop would be written without end.
    if (children == LinkChain::looped)
        frame.throwError(razuvez::Toplevel::kErrorClass, kErrRecursion);
    return text;
}

// XMLTag and XMLParser need class bindings because their instances are C++ objects of their own
// types; XMLDocument has none, since its state lives in slots reached through NodeFields. Its
// methods are compiled bodies, while the tag's and parser's accessors are natives.
const ApiBindings kXMLDocumentBindings{
    {
        native<&XMLTagObject::type>(methods::zephyl_xml_XMLTag_type_get),
        native<&XMLTagObject::setType>(methods::zephyl_xml_XMLTag_type_set),
        native<&XMLTagObject::empty>(methods::zephyl_xml_XMLTag_empty_get),
        native<&XMLTagObject::setEmpty>(methods::zephyl_xml_XMLTag_empty_set),
        native<&XMLTagObject::value>(methods::zephyl_xml_XMLTag_value_get),
        native<&XMLTagObject::setValue>(methods::zephyl_xml_XMLTag_value_set),
        native<&XMLTagObject::attrs>(methods::zephyl_xml_XMLTag_attrs_get),
        native<&XMLTagObject::setAttrs>(methods::zephyl_xml_XMLTag_attrs_set),
        native<&XMLParserObject::startParse>(methods::zephyl_xml_XMLParser_startParse),
        native<&XMLParserObject::getNext>(methods::zephyl_xml_XMLParser_getNext),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_xml_XMLDocument>>(methods::XMLDocument_as_init),
        compiled<&integerConstantsClassInit<kStatuses, std::size(kStatuses)>>(methods::zephyl_xml_XMLDocument_cinit),
        compiled<&documentInit>(methods::zephyl_xml_XMLDocument_iinit),
        compiled<&createElement>(methods::zephyl_xml_XMLDocument_createElement),
        compiled<&createTextNode>(methods::zephyl_xml_XMLDocument_createTextNode),
        compiled<&parseXML>(methods::zephyl_xml_XMLDocument_parseXML),
        compiled<&documentToString>(methods::zephyl_xml_XMLDocument_toString),
        compiled<&classesScriptInit<classes::zephyl_xml_XMLTag>>(methods::XMLTag_as_init),
        compiled<&emptyClassInit>(methods::zephyl_xml_XMLTag_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_xml_XMLTag_iinit),
        compiled<&classesScriptInit<classes::zephyl_xml_XMLParser>>(methods::XMLParser_as_init),
        compiled<&emptyClassInit>(methods::zephyl_xml_XMLParser_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_xml_XMLParser_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&XMLTagObject::createInstance>,
                                       razuvez::ClassClosure, XMLTagObject>(classes::zephyl_xml_XMLTag),
        razuvez::builtin::classBinding<&createClassWithInstances<&XMLParserObject::createInstance>,
                                       razuvez::ClassClosure, XMLParserObject>(classes::zephyl_xml_XMLParser),
    }};

} // namespace

} // namespace coreplayer::api
