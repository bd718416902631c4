/*
 * Holds an XML tree in garbage-collected records and mirrors it to script objects on demand. A
 * node has one text, which its state marks as a name or a value and which may be a range of a
 * larger string; splitting names, decoding values and finding namespaces wait until first asked
 * for. Tree changes keep three views in step: the ordered child vector, the sibling links set by
 * linkAt, and the script's child array. Collected pointers are stored through setPointer or
 * setString, so that the collector's write barrier sees them. Cloning and writing walk the tree
 * with their own stacks instead of recursion.
 */
#include "player/core/legacy/xml/XMLNodeRecord.h"

#include <utility>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr char16_t kPrefixSeparator = u':';

// A null equals nothing, not even another null.
bool sameText(StringRep16* a, StringRep16* b)
{
    return a && b && StringRep16::compare(a, b) == 0;
}

// "xmlns:p" names the prefix p; any other name starting with "xmlns" the
// default namespace.
constexpr uint32_t kNamedDeclarationMinimum = 7;
// "xmlns" fills units 0 to 4, so the colon sits at 5 and a prefix needs at least a seventh unit.
// "xmlns:" has six and therefore counts as the default namespace.
constexpr uint32_t kDeclarationColon = 5;

// Expects a name already known to start with "xmlns", which findDeclaration checks. The length
// test comes first so that unit 5 exists when it is read.
bool isNamedDeclaration(StringRep16* name)
{
    return name->length() >= kNamedDeclarationMinimum && name->chars()[kDeclarationColon] == kPrefixSeparator;
}

} // namespace

XMLNodeRecord* XMLNodeRecord::create(CorePlayer& player, uint8_t nodeType, int32_t offset, int32_t length,
                                     StringRep16* text, ScriptObject* owner)
{
    auto* node = new (player.gc(), TVgc::GC::Finalize) XMLNodeRecord(player, nodeType);
    // Set even without a text, so that a node filled in later already knows which role its type
    // gives the text.
    node->m_textState = nodeType == kElementNode ? kNameText : kValueText;
    if (text) {
        // The range is left alone by setName here because the two assignments below set it.
        if (nodeType == kElementNode)
            node->setName(text, false);
        else
            node->setString(&node->m_text, text);
        node->m_textOffset = offset;
        node->m_textLength = length;
    }
    if (owner)
        node->adoptScriptObject(owner, kNodeKind);
    return node;
}

XMLNodeRecord::XMLNodeRecord(CorePlayer& player, uint8_t nodeType)
    : m_player(&player), m_nodeType(nodeType), m_children(player.gc(), 0)
{
}

XMLNodeRecord::~XMLNodeRecord() = default;

// The object a counted slot holds. Its count does not keep it through a
// collection: only marking does, and the collector's own atom marking reads
// the script VM's tags, in which an older-engine object's tag carries no
// pointer.
void XMLNodeRecord::markHeldObject(TVgc::GC* gc, const ScriptAtom& slot)
{
    // The low three bits of the slot are its tag and must be cleared to get the address: 0x1003
    // becomes 0x1000.
    if (slot.isCounted())
        gc->markReference(reinterpret_cast<const void*>(slot.bits & ~uint64_t(7)));
}

bool XMLNodeRecord::gcTrace(TVgc::GC* gc, size_t)
{
    // A new field that points to a collected object must be marked here too, or the object could
    // be freed while the node still uses it. Marking is done in one pass, so the cursor is unused.
    gc->markReference(m_next);
    gc->markReference(m_previous);
    gc->markReference(m_parent);
    gc->markReference(m_firstChild);
    gc->markReference(m_text);
    gc->markReference(m_prefix);
    gc->markReference(m_localName);
    gc->markReference(m_namespaceURI);
    markHeldObject(gc, m_attributes);
    markHeldObject(gc, m_childNodes);
    markHeldObject(gc, m_scriptObject);
    m_children.gcTrace(gc);
    return false;
}

XMLNodeRecord* XMLNodeRecord::of(ScriptObject* object)
{
    // The kind is what makes the cast valid: adoptScriptObject stores the record and its kind
    // together.
    if (!object || (object->kind() != kDocumentKind && object->kind() != kNodeKind))
        return nullptr;
    return static_cast<XMLNodeRecord*>(object->nativeData());
}

XMLNodeRecord* XMLNodeRecord::lastChild() const
{
    const uint32_t count = m_children.length();
    return count ? m_children.get(count - 1) : nullptr;
}

// The barrier is told that this record contains the slot, so a field of another node must be set
// through that node, as linkAt does.
void XMLNodeRecord::setPointer(XMLNodeRecord** slot, XMLNodeRecord* value)
{
    TVgc::GC::writeBarrier(collector(), this, slot, value);
}

void XMLNodeRecord::setString(StringRep16** slot, StringRep16* value)
{
    TVgc::GC::writeBarrier(collector(), this, slot, value);
}

// ---- Names and values ----------------------------------------------------------

StringRep16* XMLNodeRecord::textRange()
{
    if (!m_text)
        return nullptr;
    // Length 0 has two meanings. With offset 0 the whole string is the text; with another offset
    // it is an empty range. For "<a>hi</a>", offset 3 and length 2 give "hi".
    if (m_textLength > 0)
        return m_text->substring(*m_player, m_textOffset, m_textOffset + m_textLength);
    if (m_textOffset != 0)
        return m_player->emptyString();
    return m_text;
}

StringRep16* XMLNodeRecord::name()
{
    return m_textState == kNameText ? textRange() : nullptr;
}

StringRep16* XMLNodeRecord::value()
{
    // A node whose text is a name has no value, so elements normally answer null.
    if (m_textState != kValueText && m_textState != kEncodedValueText)
        return nullptr;
    StringRep16* text = textRange();
    if (!text || m_textState == kValueText)
        return text;
    StringRep16* decoded = unescapeXmlText(*m_player, text);
    // The decoded text replaces the range and the state changes with it, so a later read can't
    // decode twice: "&amp;lt;" becomes "&lt;" and stays that way.
    setText(decoded, 0, 0, kValueText);
    return decoded;
}

// Text, range and state change together, because an offset has meaning only for the string it was
// taken from.
void XMLNodeRecord::setText(StringRep16* text, int32_t offset, int32_t length, uint8_t state)
{
    setString(&m_text, text);
    m_textOffset = offset;
    m_textLength = length;
    m_textState = state;
}

// The cached prefix, local name and namespace come from the old name and must go with it. Passing
// false for resetRange obliges the caller to set the range itself.
void XMLNodeRecord::setName(StringRep16* name, bool resetRange)
{
    setString(&m_text, name);
    m_textState = kNameText;
    setString(&m_prefix, nullptr);
    setString(&m_localName, nullptr);
    setString(&m_namespaceURI, nullptr);
    if (resetRange) {
        m_textOffset = 0;
        m_textLength = 0;
    }
}

// Also turns the text into a value, after which name() returns null, even on an element.
void XMLNodeRecord::setValue(StringRep16* value)
{
    setText(value, 0, 0, kValueText);
}

// Lengths are compared first, so both views below cover the same number of units; source must
// reach at least to offset + length.
bool XMLNodeRecord::nameEquals(const char16_t* source, uint32_t offset, uint32_t length)
{
    StringRep16* own = name();
    if (!own || own->length() != length)
        return false;
    return std::u16string_view(own->chars(), length) == std::u16string_view(source + offset, length);
}

void XMLNodeRecord::splitName()
{
    // Callers have checked that there is a name. The split is at the first colon: "a:b:c" gives
    // "a" and "b:c", while "p:" gives an empty prefix and "p:" as local name.
    StringRep16* whole = name();
    const int32_t colon = whole->indexOf(kPrefixSeparator, 0);
    // A ':' that ends the name splits nothing.
    const bool splits = colon >= 0 && uint32_t(colon) + 1 < whole->length();
    setString(&m_prefix, splits ? whole->substring(*m_player, 0, colon) : m_player->emptyString());
    setString(&m_localName, splits ? whole->substring(*m_player, colon + 1, -1) : whole);
}

StringRep16* XMLNodeRecord::prefix()
{
    if (m_textState != kNameText || !m_text)
        return nullptr;
    // Null means not split yet; a name without a prefix caches an empty string and is not split
    // again.
    if (!m_prefix)
        splitName();
    return m_prefix;
}

StringRep16* XMLNodeRecord::localName()
{
    if (m_textState != kNameText || !m_text)
        return nullptr;
    if (!m_localName)
        splitName();
    return m_localName;
}

StringRep16* XMLNodeRecord::namespaceURI()
{
    StringRep16* ownPrefix = prefix();
    if (!ownPrefix)
        return nullptr;
    // The first answer, even an empty one, is kept until setName clears it.
    if (!m_namespaceURI)
        setString(&m_namespaceURI, namespaceForPrefix(ownPrefix));
    return m_namespaceURI;
}

// ---- Attributes -------------------------------------------------------------------

ScriptObject* XMLNodeRecord::attributes(bool create)
{
    if (ScriptObject* existing = m_attributes.asObject())
        return existing;
    if (!create)
        return nullptr;
    m_attributes.assign(ScriptAtom::newObject(*m_player));
    return m_attributes.asObject();
}

void XMLNodeRecord::dropAttributes()
{
    m_attributes.setUndefined();
}

void XMLNodeRecord::copyAttributesFrom(ScriptObject* from)
{
    dropAttributes();
    if (!from)
        return;
    ScriptVariableIterator walk;
    walk.init(from, false);
    // The new list is made inside the loop, so a source without variables leaves the node with no
    // list at all.
    for (ScriptVariable* record = walk.next(); record; record = walk.next())
        attributes(true)->setVariable(record->nameAtom(), record->value, 0);
}

StringRep16* XMLNodeRecord::attribute(const char* name)
{
    ScriptObject* own = attributes(false);
    if (!own)
        return nullptr;
    ScriptVariable* record = own->findVariableByMovie(m_player->internAtom(name));
    // Null tells a missing attribute from one whose text is empty.
    if (!record)
        return nullptr;
    return valueText(*m_player, record->value);
}

// ---- Script objects -----------------------------------------------------------------

void XMLNodeRecord::adoptScriptObject(ScriptObject* object, uint8_t kind)
{
    // The links run both ways: the record finds its object here, and of() finds the record through
    // the native data after checking the kind. The three settings belong together.
    m_scriptObject.setObject(object);
    object->setNativeData(this);
    object->setKind(kind);
}

ScriptObject* XMLNodeRecord::scriptObject(bool create)
{
    if (ScriptObject* existing = m_scriptObject.asObject())
        return existing;
    const bool placeholder = m_nodeType == kDeclarationNode || m_nodeType == kDoctypeNode;
    // A declaration or doctype node gets an object only under SWF version 5; elsewhere callers
    // receive null and must handle it.
    if (!create || (placeholder && m_player->currentSwfVersion() != 5))
        return nullptr;
    ScriptObject* object = ScriptAtom::newObject(*m_player).asObject();
    if (!object)
        return nullptr;
    adoptScriptObject(object, kNodeKind);
    LegacyGlobalObject::makeInstanceOf(*m_player, object, "XMLNode", true);
    return object;
}

ScriptObject* XMLNodeRecord::childNodes()
{
    if (!m_childNodes.asObject()) {
        // The array is made once and later refilled in place, so a script that holds it sees later
        // changes to the tree.
        m_childNodes.assign(ScriptAtom::newArray(*m_player));
        refreshChildNodes();
    }
    return m_childNodes.asObject();
}

void XMLNodeRecord::refreshChildNodes()
{
    ScriptObject* array = m_childNodes.asObject();
    // Until script has asked for childNodes there is no array, and tree changes skip this work.
    if (!array)
        return;
    array->setLength(0, true);
    for (uint32_t i = 0; i < m_children.length(); ++i) {
        XMLNodeRecord* child = m_children.get(i);
        const bool placeholder = child->m_nodeType == kDeclarationNode || child->m_nodeType == kDoctypeNode;
        // Declarations and doctypes go in as undefined instead of being left out, so that array
        // indexes match those of m_children.
        array->push(placeholder ? ScriptAtom::undefined() : ScriptAtom::fromObject(child->scriptObject(true)), 0);
    }
}

// ---- The tree ---------------------------------------------------------------------

bool XMLNodeRecord::isAncestorOrSelf(const XMLNodeRecord* node) const
{
    // Walks up from this node, so it tells whether the argument is this node or one above it.
    // Callers pass the node to be added, which stops a node from ending up beneath itself.
    for (const XMLNodeRecord* up = this; up; up = up->m_parent)
        if (up == node)
            return true;
    return false;
}

bool XMLNodeRecord::hiddenFromLinks() const
{
    // Version 5 leaves these nodes out of the sibling chain. In other versions they are linked,
    // but have no script object to show.
    return (m_nodeType == kDeclarationNode || m_nodeType == kDoctypeNode) && m_player->currentSwfVersion() == 5;
}

void XMLNodeRecord::setParent(XMLNodeRecord* parent)
{
    setPointer(&m_parent, parent);
}

// Clears this node's side alone; a caller that keeps the siblings must join them first, as
// removeChild does.
void XMLNodeRecord::clearLinks()
{
    setPointer(&m_next, nullptr);
    setPointer(&m_previous, nullptr);
    setPointer(&m_parent, nullptr);
}

// Expects the node to be in m_children at index already, and joins it to the nearest neighbours
// that aren't hidden.
void XMLNodeRecord::linkAt(uint32_t index)
{
    XMLNodeRecord* node = m_children.get(index);
    if (node->hiddenFromLinks()) {
        node->setPointer(&node->m_previous, nullptr);
        node->setPointer(&node->m_next, nullptr);
        return;
    }
    XMLNodeRecord* previous = nullptr;
    // The index is tested before it drops, so at 0 the loop ends without a read. With a hidden
    // declaration at 0 and the node at 1, no previous is found and the node becomes the first
    // child.
    for (uint32_t i = index; i-- > 0 && !previous;)
        previous = m_children.get(i)->hiddenFromLinks() ? nullptr : m_children.get(i);
    XMLNodeRecord* next = nullptr;
    for (uint32_t i = index + 1; i < m_children.length() && !next; ++i)
        next = m_children.get(i)->hiddenFromLinks() ? nullptr : m_children.get(i);
    node->setPointer(&node->m_previous, previous);
    if (previous)
        previous->setPointer(&previous->m_next, node);
    else
        setPointer(&m_firstChild, node);
    node->setPointer(&node->m_next, next);
    if (next)
        next->setPointer(&next->m_previous, node);
}

void XMLNodeRecord::appendChild(XMLNodeRecord* child)
{
    // Refuses a node that would end up beneath itself. One that is already a child here keeps its
    // place and isn't moved to the end.
    if (!child || isAncestorOrSelf(child) || child->m_parent == this)
        return;
    // Has to precede attach, since removeChild clears the links that attach is about to set.
    if (child->m_parent)
        child->m_parent->removeChild(child);
    attach(child);
}

// Checks nothing: the child must have no parent and must not contain this node. It is stored
// before linkAt, which looks it up by index, and the script array is refilled last.
void XMLNodeRecord::attach(XMLNodeRecord* child)
{
    m_children.add(child);
    child->setParent(this);
    linkAt(m_children.length() - 1);
    refreshChildNodes();
}

void XMLNodeRecord::insertBefore(XMLNodeRecord* child, XMLNodeRecord* before)
{
    if (!child || !before || before->m_parent != this || child->m_parent == this || isAncestorOrSelf(child))
        return;
    if (child->m_parent)
        child->m_parent->removeChild(child);
    // Looked up after the child has left its old parent, so the position is current when it is
    // used.
    const int32_t index = m_children.indexOf(before);
    if (index < 0)
        return;
    child->setParent(this);
    m_children.insert(uint32_t(index), child, 1);
    // The insertion moved before one place up, where linkAt finds it as the next node. Putting x
    // before b in a, b uses index 1 and links a, x, b.
    linkAt(uint32_t(index));
    refreshChildNodes();
}

void XMLNodeRecord::removeChild(XMLNodeRecord* child)
{
    if (!child || child->m_parent != this)
        return;
    const int32_t index = m_children.indexOf(child);
    if (index < 0)
        return;
    // The neighbours are joined through the child's own links, so clearLinks must come later.
    // Taking b out of a, b, c makes a and c point at each other. A hidden node has no links and
    // isn't the first child, so nothing changes here.
    if (child->m_previous)
        child->m_previous->setPointer(&child->m_previous->m_next, child->m_next);
    else if (m_firstChild == child)
        setPointer(&m_firstChild, child->m_next);
    if (child->m_next)
        child->m_next->setPointer(&child->m_next->m_previous, child->m_previous);
    m_children.removeAt(uint32_t(index));
    if (m_children.isEmpty())
        setPointer(&m_firstChild, nullptr);
    child->clearLinks();
    refreshChildNodes();
}

void XMLNodeRecord::removeAllChildren()
{
    // The children are detached, not destroyed; one still held elsewhere lives on as the root of
    // its own subtree.
    for (uint32_t i = 0; i < m_children.length(); ++i)
        m_children.get(i)->clearLinks();
    m_children.clear();
    setPointer(&m_firstChild, nullptr);
    refreshChildNodes();
}

XMLNodeRecord* XMLNodeRecord::clone(bool deep)
{
    // Each pending entry pairs an original with the copy its copies join.
    auto copyOf = [this](XMLNodeRecord* original) {
        // The copy is a plain node even if the original is a document, so document properties are
        // not carried over.
        auto* copy = new (m_player->gc(), TVgc::GC::Finalize) XMLNodeRecord(*m_player, original->m_nodeType);
        StringRep16* text = original->m_text;
        // A text without a length is copied into a new string; a range goes on sharing the source
        // string, with the same offset and length.
        if (text && original->m_textLength == 0)
            text = StringRep16::create(m_player->gc(), text->chars(), text->length(), text->isLegacy());
        copy->setText(text, original->m_textOffset, original->m_textLength, original->m_textState);
        copy->copyAttributesFrom(original->attributes(false));
        return copy;
    };
    XMLNodeRecord* root = copyOf(this);
    if (!deep)
        return root;
    std::vector<std::pair<XMLNodeRecord*, XMLNodeRecord*>> pending{{this, root}};
    while (!pending.empty()) {
        // The pair is taken by value, because pop_back destroys the entry. Taking the last entry
        // first doesn't disturb sibling order, as the children of one node are attached together
        // and in order.
        auto [original, copy] = pending.back();
        pending.pop_back();
        for (uint32_t i = 0; i < original->m_children.length(); ++i) {
            XMLNodeRecord* child = copyOf(original->m_children.get(i));
            copy->attach(child);
            pending.emplace_back(original->m_children.get(i), child);
        }
    }
    return root;
}

// ---- Serialisation --------------------------------------------------------------------

void XMLNodeRecord::writeStart(std::u16string& out)
{
    // Other nodes have no tags and contribute just their escaped value.
    if (m_nodeType != kElementNode) {
        if (StringRep16* text = value())
            out += xmlEscapedUnits(text);
        return;
    }
    StringRep16* own = name();
    if (own) {
        out += u'<';
        out.append(own->chars(), own->length());
    }
    if (ScriptObject* list = attributes(false)) {
        ScriptVariableIterator walk;
        walk.init(list, true);
        for (ScriptVariable* record = walk.next(); record; record = walk.next()) {
            StringRep16* attributeName = record->name();
            out += u' ';
            out.append(attributeName->chars(), attributeName->length());
            out += u"=\"";
            // Values are escaped while names are written as they are.
            out += xmlEscapedUnits(valueText(*m_player, record->value));
            out += u'"';
        }
    }
    if (own)
        out += m_children.isEmpty() ? u" />" : u">";
}

void XMLNodeRecord::writeEnd(std::u16string& out)
{
    StringRep16* own = m_nodeType == kElementNode && !m_children.isEmpty() ? name() : nullptr;
    if (!own)
        return;
    out += u"</";
    out.append(own->chars(), own->length());
    out += u'>';
}

void XMLNodeRecord::write(std::u16string& out)
{
    // Pairs an open node with the index of its next child. An element a holding the text x writes
    // "<a>", then "x", then "</a>".
    std::vector<std::pair<XMLNodeRecord*, uint32_t>> open;
    writeStart(out);
    open.emplace_back(this, 0);
    while (!open.empty()) {
        auto& [node, next] = open.back();
        if (next < node->m_children.length()) {
            // The index advances before emplace_back, which may move the entries and leave the
            // references node and next dangling; continue then fetches them again.
            XMLNodeRecord* child = node->m_children.get(next++);
            child->writeStart(out);
            open.emplace_back(child, 0);
            continue;
        }
        node->writeEnd(out);
        open.pop_back();
    }
}

// ---- Namespaces ---------------------------------------------------------------------

template <class Visit>
StringRep16* XMLNodeRecord::findDeclaration(Visit visit)
{
    // Starts at this node and climbs, so a nearer declaration is found before one further out.
    for (XMLNodeRecord* node = this; node; node = node->m_parent) {
        ScriptObject* list = node->attributes(false);
        if (!list)
            continue;
        ScriptVariableIterator walk;
        walk.init(list, true);
        for (ScriptVariable* record = walk.next(); record; record = walk.next()) {
            StringRep16* attributeName = record->name();
            if (!attributeName->startsWithAscii("xmlns") || attributeName->length() < 5)
                continue;
            // A null from visit means keep looking; an empty string is an answer and ends the
            // search.
            if (StringRep16* found = visit(attributeName, record->value))
                return found;
        }
    }
    return nullptr;
}

StringRep16* XMLNodeRecord::namespaceForPrefix(StringRep16* prefix)
{
    StringRep16* found = findDeclaration([&](StringRep16* attributeName, ScriptAtom value) -> StringRep16* {
        const bool named = isNamedDeclaration(attributeName);
        // For "xmlns:p" the units from index 6 on are compared with the prefix. A default
        // declaration counts only when the prefix is empty.
        const bool counts = named ? attributeName->substringEquals(kDeclarationColon + 1, -1, prefix) : prefix->isEmpty();
        return counts ? valueText(*m_player, value) : nullptr;
    });
    // An undeclared prefix gives an empty string, which namespaceURI can cache, whereas null there
    // means not looked up yet.
    return found ? found : m_player->emptyString();
}

StringRep16* XMLNodeRecord::prefixForNamespace(StringRep16* uri)
{
    return findDeclaration([&](StringRep16* attributeName, ScriptAtom value) -> StringRep16* {
        if (!sameText(valueText(*m_player, value), uri))
            return nullptr;
        // An empty string reports a match with the default namespace, and null is kept for no
        // match. "xmlns:p" gives "p".
        if (!isNamedDeclaration(attributeName))
            return m_player->emptyString();
        return attributeName->substring(*m_player, kDeclarationColon + 1, -1);
    });
}

} // namespace coreplayer
