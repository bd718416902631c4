/*
 * Builds a tree of XML nodes from a text and writes it out again, with the document itself as the
 * root. Parsing empties the old tree, then hangs a node for each element and text token under a
 * current node that moves down at a start tag and up at an end tag. The XML declaration and the
 * doctype are kept as strings beside the tree and written ahead of it. Elements with an id are
 * also made reachable by that name through the document's script object. The status field records
 * how the last parse ended, and the nodes added before an error stay in place.
 */
#include "player/core/legacy/xml/XMLDocumentRecord.h"

#include <array>
#include <string_view>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/XmlScanner16.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr const char* kDefaultContentType = "application/x-www-form-urlencoded";

// Names an element's id may not take over on the document's own object:
// they would replace its prototype, its resolver or its constructor.
constexpr std::array<std::u16string_view, 4> kReservedIds = {u"__proto__", u"__resolve", u"__constructor__",
                                                             u"constructor"};

bool isReservedId(StringRep16* id, bool caseSensitive)
{
    const std::u16string_view text(id->chars(), id->length());
    for (std::u16string_view reserved : kReservedIds) {
        if (text.size() != reserved.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < text.size() && same; ++i)
            same = text[i] == reserved[i]
                || (!caseSensitive && text[i] < 0x80 && toLowerAsciiByte(uint8_t(text[i])) == reserved[i]);
        if (same)
            return true;
    }
    return false;
}

} // namespace

XMLDocumentRecord* XMLDocumentRecord::create(CorePlayer& player, StringRep16* text, ScriptObject* owner)
{
    auto* document = new (player.gc(), TVgc::GC::Finalize) XMLDocumentRecord(player);
    // The owner is attached before parsing because the parse looks up ignoreWhite on the owner's
    // prototype and stores ids on the script object.
    if (owner)
        document->adoptScriptObject(owner, kDocumentKind);
    if (text && !text->isEmpty())
        document->parse(text);
    return document;
}

// The document is an element node itself, so top-level nodes can be appended to it like children
// of any other element.
XMLDocumentRecord::XMLDocumentRecord(CorePlayer& player) : XMLNodeRecord(player, kElementNode) {}

// Marks the three strings this class adds and leaves the rest to the base class. A further
// collected field has to be marked here too, or the collector could free it while in use.
bool XMLDocumentRecord::gcTrace(TVgc::GC* gc, size_t cursor)
{
    gc->markReference(m_contentType);
    gc->markReference(m_xmlDecl);
    gc->markReference(m_docTypeDecl);
    return XMLNodeRecord::gcTrace(gc, cursor);
}

// The lookup begins at the prototype, not at the object, and gives undefined if there is no
// object, no prototype or no such variable.
ScriptAtom XMLDocumentRecord::prototypeVariable(const char* name)
{
    ScriptObject* owner = scriptObject(false);
    ScriptObject* prototype = owner ? owner->getPrototype() : nullptr;
    ScriptVariable* record = prototype ? prototype->getVariableByName(name) : nullptr;
    return record ? record->value : ScriptAtom::undefined();
}

bool XMLDocumentRecord::ignoreWhite()
{
    // A mode set on this document wins over the prototype's variable.
    if (m_ignoreWhiteMode != kInheritWhite)
        return m_ignoreWhiteMode == kIgnoreWhite;
    const ScriptAtom inherited = prototypeVariable("ignoreWhite").seen();
    if (inherited.isUndefined())
        return false;
    if (inherited.valueKind() == ScriptAtom::kBooleanKind)
        return inherited == ScriptAtom::fromBool(true);
    // A number counts as true unless it is 0; any other value that is not a boolean counts as true
    // unless it is empty.
    return inherited.isNumeric() ? inherited.toNumber(player()) != 0 : !inherited.isEmpty();
}

StringRep16* XMLDocumentRecord::contentType()
{
    // The order is the type set on this document, then the prototype's variable in movies above
    // version 5, then the default.
    if (!m_contentTypeInherited && m_contentType)
        return m_contentType;
    if (scriptObject(false) && player().currentSwfVersion() > 5) {
        const ScriptAtom inherited = prototypeVariable("contentType");
        if (!inherited.isUndefined())
            return valueText(player(), inherited);
    }
    return ZephylString16::fromCString(player(), kDefaultContentType, 7).body();
}

void XMLDocumentRecord::setContentType(StringRep16* type)
{
    // References held by a collected object are stored through the barrier so that the collector
    // learns of them; a plain assignment would bypass it.
    TVgc::GC::writeBarrier(collector(), this, &m_contentType, type);
    m_contentTypeInherited = false;
}

void XMLDocumentRecord::setXmlDecl(StringRep16* text)
{
    TVgc::GC::writeBarrier(collector(), this, &m_xmlDecl, text);
}

void XMLDocumentRecord::setDocTypeDecl(StringRep16* text)
{
    TVgc::GC::writeBarrier(collector(), this, &m_docTypeDecl, text);
}

void XMLDocumentRecord::writeDocument(std::u16string& out)
{
    for (StringRep16* declaration : {m_xmlDecl, m_docTypeDecl}) {
        if (declaration && !declaration->isEmpty()) {
            // The kept declarations are unescaped before they are written, the XML declaration
            // ahead of the doctype.
            StringRep16* plain = unescapeXmlText(player(), declaration);
            out.append(plain->chars(), plain->length());
        }
    }
    write(out);
}

// Clears the declarations, links, children and attributes, so nothing of an earlier tree mixes
// with the next parse, and then sets the new text with an empty range, since the root has no name
// of its own in it.
void XMLDocumentRecord::reset(StringRep16* text)
{
    setXmlDecl(nullptr);
    setDocTypeDecl(nullptr);
    clearLinks();
    removeAllChildren();
    dropAttributes();
    setText(text, 0, 0, kNoText);
}

XMLNodeRecord* XMLDocumentRecord::addNode(XMLNodeRecord* parent, uint8_t type, uint32_t offset, uint32_t length,
                                          StringRep16* text)
{
    XMLNodeRecord* node = XMLNodeRecord::create(player(), type, int32_t(offset), int32_t(length), text, nullptr);
    parent->appendChild(node);
    return node;
}

void XMLDocumentRecord::registerId(XMLNodeRecord* element)
{
    StringRep16* id = element->attribute("id");
    if (!id || id->isEmpty())
        return;
    CorePlayer& owner = player();
    const int32_t version = owner.currentSwfVersion();
    // Below version 8 ids become variables of the document object itself, so the reserved names
    // are refused, in any letter case before version 7 and only in exact case in 7. From version 8
    // on they go into a separate map and need no such test.
    if (version < 8 && isReservedId(id, version >= 7))
        return;
    ScriptObject* document = scriptObject(true);
    ScriptObject* node = element->scriptObject(true);
    if (!document || !node)
        return;
    ScriptObject* target = document;
    if (version >= 8) {
        const ScriptAtom idMapName = owner.internAtom("idMap");
        ScriptVariable* record = document->findVariableByMovie(idMapName);
        target = record ? record->value.asObject() : nullptr;
        // The map is made when the first id needs it, and also when the variable exists but holds
        // something other than an object.
        if (!target) {
            const ScriptAtom fresh = ScriptAtom::newObject(owner);
            document->setVariable(idMapName, fresh, 0);
            target = fresh.asObject();
        }
    }
    target->setVariable(owner.names().internRep16(id), ScriptAtom::fromObject(node), 0);
}

void XMLDocumentRecord::parse(StringRep16* text)
{
    CorePlayer& owner = player();
    reset(text);
    const int32_t version = owner.currentSwfVersion();
    const char16_t* source = text->chars();
    XmlScanner16 scanner;
    // The ignoreWhite setting is read once here; a change to it takes effect at the next parse.
    scanner.init(source, version, owner.versions().useCodePage, ignoreWhite());
    XMLNodeRecord* current = this;
    int32_t open = 0;
    XmlToken16 token;
    // Each way out of this loop sets m_status first, so the status never remains from an earlier
    // parse.
    for (;;) {
        const int32_t result = scanner.nextToken(token);
        if (result != XmlScanner16::Result::kToken) {
            m_status = result == XmlScanner16::Result::kEnd ? kParsed : result;
            // The text ended while an element was still open, as in <a><b></b>.
            if (result == XmlScanner16::Result::kEnd && current != this)
                m_status = kMissingEndTag;
            return;
        }
        switch (token.kind) {
        case XmlToken::kElement:
            if (token.isEndTag) {
                // An end tag's range has one unit ahead of the name, which the + 1 and - 1 leave
                // out.
                if (current->nameEquals(source, token.offset + 1, token.length - 1)) {
                    current = current->parentNode();
                    --open;
                    break;
                }
                XMLNodeRecord* parent = current->parentNode();
                // If the tag closes the parent, the current element's own end tag was left out:
                // <a><b></a> gives kMissingEndTag, while <a><b></c> gives kUnmatchedEndTag.
                m_status = parent && parent->nameEquals(source, token.offset + 1, token.length - 1) ? kMissingEndTag
                                                                                                     : kUnmatchedEndTag;
                return;
            } else {
                // Limits the nesting depth. A self-closing element never becomes the current node,
                // so it is still accepted at the limit.
                if (!token.selfClosing && open == kMaxOpenElements) {
                    m_status = kOutOfMemory;
                    return;
                }
                XMLNodeRecord* element = addNode(current, kElementNode, token.offset, token.length, text);
                for (const XmlAttribute16& attribute : token.attributes) {
                    const ScriptAtom name = owner.names().internName16(attribute.name.c_str());
                    StringRep16* value = ZephylString16::fromUnits(owner, attribute.value.data(),
                                                                   int32_t(attribute.value.size()), version).body();
                    element->attributes(true)->setVariable(name, ScriptAtom::fromString(value), 0);
                }
                if (!token.selfClosing) {
                    current = element;
                    ++open;
                }
                // Has to follow the attribute loop, because it reads the id from the attributes
                // just stored.
                registerId(element);
            }
            break;
        case XmlToken::kDoctype:
            // A later doctype replaces the earlier one, whereas a further XML declaration is
            // joined to those before it.
            setDocTypeDecl(text->substring(owner, int32_t(token.offset), int32_t(token.offset + token.length)));
            // Only version 5 movies also get an empty node in the tree at this place.
            if (version == 5)
                addNode(current, kDoctypeNode, 0, 0, owner.emptyString());
            break;
        case XmlToken::kDeclaration: {
            StringRep16* declaration = text->substring(owner, int32_t(token.offset), int32_t(token.offset + token.length));
            const bool appends = m_xmlDecl && !m_xmlDecl->isEmpty() && !declaration->isEmpty();
            setXmlDecl(appends ? StringRep16::concatenate(owner.gc(), m_xmlDecl, declaration) : declaration);
            if (version == 5)
                addNode(current, kDeclarationNode, 0, 0, owner.emptyString());
            break;
        }
        case XmlToken::kText:
        case XmlToken::kCdata: {
            XMLNodeRecord* node = addNode(current, kTextNode, token.offset, token.length, text);
            // In CDATA an ampersand is literal text, so only ordinary text with entities is marked
            // as encoded.
            if (token.hasEntities && token.kind == XmlToken::kText)
                node->markValueEncoded();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace coreplayer
