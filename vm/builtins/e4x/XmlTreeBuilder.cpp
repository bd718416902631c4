/*
 * Turns XML text into a tree of nodes. parse feeds each token to readToken, which opens or closes
 * elements and adds leaves; m_root is the result and m_current the element that new nodes are
 * appended to. With a default namespace, parse first makes a wrapper element the root, so the text
 * may hold several top-level nodes; without one, the first node becomes the root. parseSingleNode
 * parses into a wrapper and then takes one node out of it. Malformed input ends in a thrown
 * TypeError.
 */
#include "vm/builtins/e4x/XmlTreeBuilder.h"

#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrUnmatchedEndTag = 1085;
constexpr int32_t kErrNotWellFormed = 1088;
constexpr int32_t kErrMalformedElement = 1090;
constexpr int32_t kErrUnterminatedCData = 1091;
constexpr int32_t kErrUnterminatedXmlDeclaration = 1092;
constexpr int32_t kErrUnterminatedDoctype = 1093;
constexpr int32_t kErrUnterminatedComment = 1094;
constexpr int32_t kErrUnterminatedAttribute = 1095;
constexpr int32_t kErrUnterminatedProcessingInstruction = 1097;
// Shorter texts are interned: small texts repeat.
constexpr int32_t kInternedTextLength = 32;

bool isXmlSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isWhiteSpaceOnly(const String* s)
{
    for (int32_t i = 0, n = s->length(); i < n; ++i) {
        if (!isXmlSpace(s->charCodeAtIndex(i)))
            return false;
    }
    return true;
}

// Blank text passes, and so do comments, processing instructions and CDATA of any content. An
// element does not, which is how a second one gets refused.
bool mayAccompanyTheElement(const XmlNode* node)
{
    const uint32_t kind = node->getKind();
    if (kind == XmlNode::kText)
        return !node->getValue() || isWhiteSpaceOnly(node->getValue());
    return kind == XmlNode::kComment || kind == XmlNode::kProcessingInstruction || kind == XmlNode::kCData;
}

String* uriOf(VmCore* core, const Namespace* ns) { return ns ? ns->uri() : core->emptyString(); }

} // namespace

XmlTreeBuilder::XmlTreeBuilder(Toplevel* toplevel, bool strictEndTags, bool keepNul)
    : m_toplevel(toplevel), m_core(toplevel->core()), m_settings(XmlClass::of(toplevel)),
      m_strictEndTags(strictEndTags), m_keepNul(keepNul)
{
}

// Without a default namespace, a text that gives no node returns null.
XmlNode* XmlTreeBuilder::parse(String* text, Namespace* defaultNamespace)
{
    m_publicNamespace = m_core->publicNamespaceForCurrentApi();
    m_defaultNamespace = defaultNamespace;
    m_root = nullptr;
    m_current = nullptr;
    XmlTextParser parser(m_core, text, m_keepNul);
    parser.setOptions(m_settings->setting(XmlClass::kIgnoreWhitespace));
    parser.setTrimming(true);
    if (defaultNamespace)
        addWrapper(defaultNamespace);
    XmlTextParser::Token token(m_core->gc());
    for (;;) {
        const int32_t result = parser.parseXmlText(token);
        if (result == XmlTextParser::kEndOfText)
            break;
        if (result != XmlTextParser::kTokenRead)
            throwParseError(result);
        readToken(token);
    }
    // The root stays current after its end tag, so any other element that is current here was
    // never closed. Under a wrapper, <a><b></b> fails with a still open.
    if (m_current && m_current != m_root)
        m_toplevel->throwTypeErrorArgs(kErrUnmatchedEndTag, m_current->localName(), m_current->localName());
    return m_root;
}

XmlNode* XmlTreeBuilder::parseSingleNode(String* text)
{
    Namespace* defaultNamespace = m_core->dxnsOrPublic();
    if (!defaultNamespace)
        m_toplevel->throwTypeError(kErrNoDefaultNamespace);
    XmlNode* wrapper = parse(text, defaultNamespace);
    // Empty input gives an empty text node and a lone child is taken whatever its kind; only
    // several children need a choice.
    const uint32_t count = wrapper->numChildren();
    if (count == 0)
        return XmlTextNode::create(m_core->gc(), nullptr, m_core->emptyString());
    XmlNode* chosen = count == 1 ? wrapper->childAt(0) : singleElementAmong(wrapper);
    // The wrapper served the parse only, so the result must not keep it as its parent.
    chosen->setParent(nullptr);
    return chosen;
}

// <!--x--><a/> gives a, while <a/><b/> fails at b and x<a/> at the text. Comments and blank text
// without an element fail after the loop.
XmlNode* XmlTreeBuilder::singleElementAmong(const XmlNode* wrapper) const
{
    XmlNode* element = nullptr;
    for (uint32_t i = 0, n = wrapper->numChildren(); i < n; ++i) {
        XmlNode* child = wrapper->childAt(i);
        if (child->isElement() && !element)
            element = child;
        else if (!mayAccompanyTheElement(child))
            throwNotWellFormed();
    }
    if (!element)
        throwNotWellFormed();
    return element;
}

// Declares the default URI under the empty prefix on the wrapper, above all nodes that will be
// parsed.
void XmlTreeBuilder::addWrapper(Namespace* defaultNamespace)
{
    Namespace* declared = Namespace::create(m_core->gc(), m_core->emptyString()->toAtom(), defaultNamespace->uri(),
                                            Namespace::kPublic, m_core->currentApiVersionValue());
    XmlElementNode* wrapper = XmlElementNode::create(m_core->gc(), nullptr);
    wrapper->addInScopeNamespace(m_core, declared, m_publicNamespace);
    wrapper->setQName(m_core, m_core->internLatin1("parent"), declared);
    m_root = m_current = wrapper;
}

void XmlTreeBuilder::readToken(XmlTextParser::Token& token)
{
    VmCore* core = m_core;
    switch (token.kind) {
    case XmlTextParser::kElementTag:
        if (token.text->charCodeAtIndex(0) == '/')
            endElement(token);
        else
            startElement(token);
        break;
    case XmlTextParser::kText: {
        String* text = token.text->length() < kInternedTextLength ? core->internStringObject(token.text) : token.text;
        addLeaf(XmlTextNode::create(core->gc(), nullptr, text));
        break;
    }
    case XmlTextParser::kCData:
        addLeaf(XmlCDataNode::create(core->gc(), nullptr, token.text));
        break;
    case XmlTextParser::kComment:
        if (!m_settings->setting(XmlClass::kIgnoreComments))
            addLeaf(XmlCommentNode::create(core->gc(), nullptr, token.text));
        break;
    case XmlTextParser::kProcessingInstruction:
        if (!m_settings->setting(XmlClass::kIgnoreProcessingInstructions))
            addLeaf(processingInstruction(token.text));
        break;
    // The XML declaration and DOCTYPE leave no node in the tree.
    default:
        break;
    }
}

// The order matters: the element joins its parent, takes its attributes, and only then is its
// tag's prefix resolved. In <p:a xmlns:p="u"> the declaration of p is one of the tag's own
// attributes.
void XmlTreeBuilder::startElement(const XmlTextParser::Token& token)
{
    XmlElementNode* element = XmlElementNode::create(m_core->gc(), nullptr);
    if (m_current)
        m_current->appendChild(element);
    else if (!m_root)
        m_root = element;
    else
        throwNotWellFormed();
    element->setAttributesFromTag(m_core, m_toplevel, token, m_publicNamespace);
    String* name = token.text;
    Namespace* ns = element->resolveTagPrefix(m_core, m_toplevel, name, false);
    element->setQName(m_core, name, ns ? ns : m_publicNamespace);
    // A self-closing element never becomes current. As the root it leaves m_current null, so any
    // further node is refused.
    if (!token.selfClosing)
        m_current = element;
}

// Needs a current element. Its full name, such as p:a, matches in both modes. Failing that, strict
// mode takes the bare local name only if the element's URI equals the default one; lenient mode
// takes the bare name regardless, and any name at all for an element with another URI. So </a>
// closes p:a leniently, but strictly only when p stands for the default URI.
bool XmlTreeBuilder::endTagMatches(const String* closing) const
{
    String* local = m_current->localName() ? m_current->localName() : m_core->emptyString();
    const Namespace* ns = m_current->auxNamespace();
    String* expected = local;
    if (ns && ns->hasPrefix())
        expected = m_core->concatStrings(m_core->concatStrings(atomString(ns->prefix()), m_core->internLatin1(":")),
                                         local);
    if (closing->equals(expected))
        return true;
    const bool sameText = closing->equals(local);
    const bool sameUri = uriOf(m_core, ns)->equals(uriOf(m_core, m_defaultNamespace));
    return m_strictEndTags ? sameText && sameUri : sameText || !sameUri;
}

void XmlTreeBuilder::endElement(const XmlTextParser::Token& token)
{
    if (!m_current)
        throwNotWellFormed();
    String* closing = token.text->substring(1, token.text->length());
    if (!endTagMatches(closing)) {
        // Without a wrapper, <a></b> is reported as not well formed; below the root the error
        // names the element still open.
        if (m_current == m_root)
            throwNotWellFormed();
        m_toplevel->throwTypeErrorArgs(kErrUnmatchedEndTag, m_current->localName(), m_current->localName());
    }
    // The root is the wrapper here. Its name is parent, so a stray </parent> in the text would
    // match it and has to be refused.
    if (m_defaultNamespace && m_current == m_root)
        throwNotWellFormed();
    if (m_current != m_root)
        m_current = m_current->parent();
}

// A leaf that becomes the root is never current, so without a wrapper a node after it is refused.
void XmlTreeBuilder::addLeaf(XmlNode* leaf)
{
    if (!m_root)
        m_root = leaf;
    else if (m_current)
        m_current->appendChild(leaf);
    else
        throwNotWellFormed();
}

XmlNode* XmlTreeBuilder::processingInstruction(String* text)
{
    const int32_t length = text->length();
    const int32_t space = text->indexOfCharCode(' ', 0, length);
    String* target = space < 0 ? text : text->substring(0, space);
    // The text a b c gives the target a and the data b c. Without a space all of it is the target
    // and the data is empty.
    int32_t dataStart = space < 0 ? length : space;
    while (dataStart < length && isXmlSpace(text->charCodeAtIndex(dataStart)))
        ++dataStart;
    XmlNode* node = XmlProcessingInstructionNode::create(m_core->gc(), nullptr, text->substring(dataStart, length));
    node->setQName(m_core, target, m_publicNamespace);
    return node;
}

void XmlTreeBuilder::throwNotWellFormed() const { m_toplevel->throwTypeError(kErrNotWellFormed); }

// The cases have no break and rely on throwTypeError not returning; otherwise one would run on
// into the next.
void XmlTreeBuilder::throwParseError(int32_t code) const
{
    switch (code) {
    case XmlTextParser::kUnterminatedCData:
        m_toplevel->throwTypeError(kErrUnterminatedCData);
    case XmlTextParser::kUnterminatedXmlDeclaration:
        m_toplevel->throwTypeError(kErrUnterminatedXmlDeclaration);
    case XmlTextParser::kUnterminatedDoctype:
        m_toplevel->throwTypeError(kErrUnterminatedDoctype);
    case XmlTextParser::kUnterminatedComment:
        m_toplevel->throwTypeError(kErrUnterminatedComment);
    case XmlTextParser::kUnterminatedAttribute:
        m_toplevel->throwTypeError(kErrUnterminatedAttribute);
    case XmlTextParser::kUnterminatedProcessingInstruction:
        m_toplevel->throwTypeError(kErrUnterminatedProcessingInstruction);
    default:
        m_toplevel->throwTypeError(kErrMalformedElement);
    }
}

} // namespace razuvez
