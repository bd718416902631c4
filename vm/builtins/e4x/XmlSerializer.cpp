/*
 * Writes a node and its subtree as markup. serializeXmlNode sends elements to serializeElement and
 * other nodes to writeLeaf, and writeChildren calls back into it for each child. The `ancestors`
 * list carries the namespaces in scope down this recursion: an element appends what it must
 * declare, generated prefixes included, before its start tag is written. writeChildren builds a
 * separate list for the children and cuts it back after each one. The output collects in one
 * buffer, which text() turns into a string at the end.
 */
#include "vm/builtins/e4x/XmlSerializer.h"

#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;
constexpr uint32_t kPrefixLetters = 26;
constexpr uint32_t kGeneratedRoom = 4;
constexpr uint32_t kGeneratedPrefixCount = kPrefixLetters * kPrefixLetters * kPrefixLetters;

bool sameUri(const String* a, const String* b) { return a == b || a->equals(b); }

// An undefined, null or empty prefix counts as none, and the name is then written without a colon.
bool writesPrefix(const Namespace* ns)
{
    return ns && isStringAtom(ns->prefix()) && !isNull(ns->prefix()) && !atomString(ns->prefix())->isEmpty();
}

bool hasPrefix(const TVgc::RCList<Namespace>& list, Atom prefix)
{
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        if (sameXmlPrefix(list.get(i)->prefix(), prefix))
            return true;
    }
    return false;
}

// Both parts must agree: a known URI under a new prefix still needs a declaration, and so does a
// known prefix bound to a new URI.
bool holdsSameDeclaration(const TVgc::RCList<Namespace>& list, const Namespace* ns)
{
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        const Namespace* known = list.get(i);
        if (sameUri(known->uri(), ns->uri()) && sameXmlPrefix(known->prefix(), ns->prefix()))
            return true;
    }
    return false;
}

// aaa, aab, ..., zzz: the last letter varies fastest.
void prefixCandidate(uint32_t index, char (&letters)[3])
{
    // The index is read as a three-digit number in base 26: 28 gives c for 28 % 26 = 2, b for 28 /
    // 26 = 1 and a for 28 / 676 = 0, so "abc".
    letters[2] = char('a' + index % kPrefixLetters);
    letters[1] = char('a' + index / kPrefixLetters % kPrefixLetters);
    letters[0] = char('a' + index / (kPrefixLetters * kPrefixLetters));
}

// A single text or CDATA child stays on the line of its tags, as in `<a>x</a>`, because line
// breaks around it would add to the text.
bool childrenAreIndented(const XmlNode* element)
{
    if (element->numChildren() != 1)
        return true;
    const uint32_t kind = element->childAt(0)->getKind();
    return kind != XmlNode::kText && kind != XmlNode::kCData;
}

} // namespace

XmlSerializer::XmlSerializer(Toplevel* toplevel)
    : XmlSerializer(toplevel, XmlClass::of(toplevel)->setting(XmlClass::kPrettyPrinting),
                    XmlClass::of(toplevel)->prettyIndent())
{
}

XmlSerializer::XmlSerializer(Toplevel* toplevel, bool prettyPrinting, int32_t prettyIndent)
    : m_toplevel(toplevel), m_core(toplevel->core()), m_prettyPrinting(prettyPrinting),
      m_prettyIndent(prettyIndent), m_buffer(m_core->gc())
{
}

String* XmlSerializer::toXMLString(Toplevel* toplevel, const XmlNode* node)
{
    XmlSerializer serializer(toplevel);
    // The list starts empty, so the root element declares every namespace it collects and the
    // result can stand alone.
    TVgc::RCList<Namespace> ancestors(toplevel->core()->gc(), kNamespaceListCapacity);
    serializer.serializeXmlNode(node, ancestors, 0, true);
    return serializer.text();
}

String* XmlSerializer::text() const { return m_core->newStringFromUtf8(m_buffer.text(), m_buffer.length()); }

void XmlSerializer::serializeXmlNode(const XmlNode* node, TVgc::RCList<Namespace>& ancestors, int32_t indentLevel,
                                     bool withContent)
{
    // Nesting depth equals recursion depth, so a very deep tree is caught here before the native
    // stack runs out.
    m_core->checkStack(m_toplevel);
    if (prettyPrintingApplies())
        writeIndent(indentLevel);
    if (node->isElement())
        serializeElement(node, ancestors, indentLevel, withContent);
    else
        writeLeaf(node);
}

void XmlSerializer::writeIndent(int32_t level)
{
    for (int32_t i = 0; i < level; ++i)
        m_writer.writeChar(' ');
}

void XmlSerializer::writeLeaf(const XmlNode* node)
{
    String* value = node->getValue() ? node->getValue() : m_core->emptyString();
    switch (node->getKind()) {
    case XmlNode::kText:
        writeString(m_core->escapeElementValue(value, prettyPrintingApplies()));
        break;
    // CDATA, comment and processing instruction values are written unescaped, unlike text and
    // attribute values.
    case XmlNode::kCData:
        m_writer.writeString("<![CDATA[");
        writeString(value);
        m_writer.writeString("]]>");
        break;
    case XmlNode::kAttribute:
        writeString(m_core->escapeAttributeValue(value->toAtom()));
        break;
    case XmlNode::kComment:
        m_writer.writeString("<!--");
        writeString(value);
        m_writer.writeString("-->");
        break;
    default:
        m_writer.writeString("<?");
        if (node->localName()) {
            writeString(node->localName());
            m_writer.writeChar(' ');
        }
        writeString(value);
        m_writer.writeString("?>");
        break;
    }
}

void XmlSerializer::serializeElement(const XmlNode* element, TVgc::RCList<Namespace>& ancestors,
                                     int32_t indentLevel, bool withContent)
{
    // Marks where this element's own declarations begin: entries from here on are written in its
    // start tag, earlier ones are inherited. The added entries are still in the list on return,
    // and writeChildren removes them.
    const uint32_t declaredFrom = ancestors.length();
    addInScopeDeclarations(element, ancestors);
    Namespace* own = namespaceForName(element, ancestors);
    const uint32_t attributeCount = element->numAttributes();
    TVgc::RCList<Namespace> attributeNamespaces(m_core->gc(), attributeCount);
    // All names are resolved before the first character is written, because resolving one may
    // append a generated namespace that the declaration loop below must include. A nameless
    // attribute adds null, which keeps this list in step with the attribute indices.
    for (uint32_t i = 0; i < attributeCount; ++i)
        attributeNamespaces.add(namespaceForName(element->getAttributeAt(i), ancestors));

    m_writer.writeChar('<');
    writePrefixed(own, element->localName());
    for (uint32_t i = 0; i < attributeCount; ++i) {
        const XmlNode* attribute = element->getAttributeAt(i);
        if (!attribute->localName())
            continue;
        m_writer.writeChar(' ');
        writePrefixed(attributeNamespaces.get(i), attribute->localName());
        m_writer.writeString("=\"");
        writeLeaf(attribute);
        m_writer.writeChar('"');
    }
    for (uint32_t i = declaredFrom, n = ancestors.length(); i < n; ++i) {
        // An empty URI stands for no namespace, so no declaration is written for it.
        if (!ancestors.get(i)->uri()->isEmpty())
            writeDeclaration(ancestors.get(i));
    }
    // Tested before withContent, so a childless element comes out as `<a/>` even when only the
    // start tag is wanted.
    if (element->numChildren() == 0) {
        m_writer.writeString("/>");
        return;
    }
    m_writer.writeChar('>');
    if (!withContent)
        return;
    writeChildren(element, ancestors, declaredFrom, indentLevel);
    m_writer.writeString("</");
    writePrefixed(own, element->localName());
    m_writer.writeChar('>');
}

void XmlSerializer::writeChildren(const XmlNode* element, TVgc::RCList<Namespace>& ancestors, uint32_t declaredFrom,
                                  int32_t indentLevel)
{
    const bool indented = childrenAreIndented(element);
    const bool breakLines = prettyPrintingApplies() && indented;
    // With an indent level of 2 and a step of 2 the children start at column 4. A lone text child
    // gets 0, which puts it directly after the start tag.
    const int32_t childIndent = m_prettyPrinting && indented ? indentLevel + m_prettyIndent : 0;

    // Room for what is in scope and a few prefixes made below: a list per
    // element, so a larger one would cost its clearing on every element.
    TVgc::RCList<Namespace> inScope(m_core->gc(), ancestors.length() + kGeneratedRoom);
    TVgc::RCList<Namespace> declaredHere(m_core->gc(), ancestors.length() - declaredFrom);
    for (uint32_t i = declaredFrom, n = ancestors.length(); i < n; ++i)
        declaredHere.add(ancestors.get(i));
    // An inherited entry is dropped when this element declares its prefix again. If p meant u1
    // outside and means u2 here, the children receive only u2 and cannot pick p for a name in u1.
    for (uint32_t i = 0; i < declaredFrom; ++i) {
        if (!hasPrefix(declaredHere, ancestors.get(i)->prefix()))
            inScope.add(ancestors.get(i));
    }
    for (uint32_t i = 0, n = declaredHere.length(); i < n; ++i)
        inScope.add(declaredHere.get(i));

    for (uint32_t i = 0, n = element->numChildren(); i < n; ++i) {
        if (breakLines)
            writeNewline();
        const uint32_t before = inScope.length();
        serializeXmlNode(element->childAt(i), inScope, childIndent, true);
        // Removes what the child added, so a prefix generated inside one child is not taken as
        // declared by the next sibling.
        while (inScope.length() > before)
            inScope.removeLast();
    }
    if (breakLines) {
        writeNewline();
        writeIndent(indentLevel);
    }
}

void XmlSerializer::addInScopeDeclarations(const XmlNode* element, TVgc::RCList<Namespace>& ancestors)
{
    TVgc::RCList<Namespace> inScope(m_core->gc(), 1);
    element->collectInScopeNamespaces(inScope);
    for (uint32_t i = 0, n = inScope.length(); i < n; ++i) {
        // Repeated declarations are left out, so a namespace already written on an outer element
        // is not written again.
        if (!holdsSameDeclaration(ancestors, inScope.get(i)))
            ancestors.add(inScope.get(i));
    }
}

Namespace* XmlSerializer::namespaceForName(const XmlNode* node, TVgc::RCList<Namespace>& ancestors)
{
    if (!node->localName())
        return nullptr;
    // A node without a recorded namespace is treated as having the empty URI.
    const Namespace* named = node->auxNamespace();
    String* uri = named ? named->uri() : m_core->emptyString();
    if (node->getKind() == XmlNode::kAttribute && !uri->isEmpty())
        return namespaceForAttribute(uri, ancestors);
    Namespace* ns = lookUpUri(uri, ancestors);
    // The undefined prefix is lookUpUri's sign that nothing in scope has this URI. The empty
    // prefix is tried first, which gives a default declaration, and a generated one follows if it
    // is taken. Adding the entry makes the caller declare it.
    if (ns->prefix() == undefinedAtom) {
        ns = generatePrefix(uri, ancestors, m_core->emptyString()->toAtom());
        ancestors.add(ns);
    }
    return ns;
}

// An unprefixed attribute is in no namespace whatever the default
// namespace is, so an attribute with a URI needs a prefix of its own; the
// prefix xml is bound without a declaration.
Namespace* XmlSerializer::namespaceForAttribute(String* uri, TVgc::RCList<Namespace>& ancestors)
{
    if (sameUri(uri, m_core->coreStrings().get(CoreStrings::kXmlNamespaceUri)))
        return Namespace::create(m_core->gc(), m_core->internLatin1("xml")->toAtom(), uri, Namespace::kPublic,
                                 m_core->currentApiVersionValue());
    for (uint32_t i = 0, n = ancestors.length(); i < n; ++i) {
        Namespace* known = ancestors.get(i);
        // An entry serves an attribute only if it has a written prefix and no later entry rebinds
        // that prefix, since the name would otherwise resolve to the wrong URI.
        if (sameUri(known->uri(), uri) && writesPrefix(known) && !hidden(known, ancestors, i))
            return known;
    }
    // Begins at "aaa" and not at the empty prefix, because an attribute with a URI must be written
    // with one.
    Namespace* ns = generatePrefix(uri, ancestors, m_core->internLatin1("aaa")->toAtom());
    ancestors.add(ns);
    return ns;
}

// Whether a later entry binds the same prefix to another URI.
bool XmlSerializer::hidden(const Namespace* ns, const TVgc::RCList<Namespace>& ancestors, uint32_t at)
{
    for (uint32_t i = at + 1, n = ancestors.length(); i < n; ++i) {
        if (sameXmlPrefix(ancestors.get(i)->prefix(), ns->prefix()) && !sameUri(ancestors.get(i)->uri(), ns->uri()))
            return true;
    }
    return false;
}

Namespace* XmlSerializer::lookUpUri(String* uri, const TVgc::RCList<Namespace>& ancestors)
{
    for (uint32_t i = 0, n = ancestors.length(); i < n; ++i) {
        if (sameUri(ancestors.get(i)->uri(), uri))
            return ancestors.get(i);
    }
    // Nothing in scope has the URI. An empty URI gets the empty prefix and is written bare; any
    // other gets an undefined one, which tells namespaceForName to generate it.
    const Atom prefix = uri->isEmpty() ? m_core->emptyString()->toAtom() : undefinedAtom;
    return Namespace::create(m_core->gc(), prefix, uri, Namespace::kPublic, m_core->currentApiVersionValue());
}

// Tries `first` and then the three-letter candidates until one is unused in the list. An empty
// `first` continues with index 0, "aaa"; when `first` is "aaa" itself, the count starts at 1 so
// that "aab" comes next. The caller has to add the result to the list, or the next call could
// return the same prefix.
Namespace* XmlSerializer::generatePrefix(String* uri, const TVgc::RCList<Namespace>& ancestors, Atom first)
{
    Atom prefix = first;
    const uint32_t start = isStringAtom(first) && atomString(first)->isEmpty() ? 0 : 1;
    for (uint32_t index = start; hasPrefix(ancestors, prefix); ++index) {
        // Every three-letter prefix in use: no namespace is left to name the URI.
        if (index == kGeneratedPrefixCount)
            m_toplevel->throwError(kErrOutOfMemory);
        char letters[3];
        prefixCandidate(index, letters);
        prefix = m_core->internLatin1(letters, 3)->toAtom();
    }
    return Namespace::create(m_core->gc(), prefix, uri, Namespace::kPublic, m_core->currentApiVersionValue());
}

void XmlSerializer::writePrefixed(const Namespace* ns, const String* localName)
{
    if (writesPrefix(ns)) {
        writeString(atomString(ns->prefix()));
        m_writer.writeChar(':');
    }
    if (localName)
        writeString(localName);
}

void XmlSerializer::writeDeclaration(const Namespace* ns)
{
    // With prefix p and URI u this writes ` xmlns:p="u"`, and without a prefix ` xmlns="u"`. The
    // leading space separates it from the name or attribute before it.
    m_writer.writeString(" xmlns");
    if (writesPrefix(ns)) {
        m_writer.writeChar(':');
        writeString(atomString(ns->prefix()));
    }
    m_writer.writeString("=\"");
    writeString(m_core->escapeAttributeValue(ns->uri()->toAtom()));
    m_writer.writeChar('"');
}

} // namespace razuvez
