/*
 * Tests how Toplevel turns values and multinames into XML names: toXmlName and toXmlMultiname fill
 * a Multiname given by the caller, toAttributeName returns a QNameObject, and defaultXmlNamespace
 * depends on the innermost frame link. Failures are observed as text caught by raisedText, in
 * which the tests look for the error number. Strings and namespaces are interned, which lets the
 * expectations compare pointers.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {

class ToplevelXmlNamesTest : public DebuggedBuiltinCoreFixture {
protected:
    // Interning gives equal text the same String, so EXPECT_EQ on two String pointers compares
    // their contents in effect.
    String* str(const char* s) { return core->internLatin1(s); }
    Namespace* uriNamespace(const char* uri)
    {
        return core->internNamespace(core->newPlainNamespace(str(uri), Namespace::kPublic));
    }
    QNameObject* qname(const Multiname& name)
    {
        return new (gc) QNameObject(builtinClass(Toplevel::kQNameClassId), name);
    }
    // The public namespace the running code sees.
    Namespace* publicNs() { return core->publicNamespaceForCurrentApi(); }

    // Runs body with a frame link as the innermost running frame.
    template <typename Body>
    std::string withLink(AotFrameLink& link, Body body)
    {
        // The link belongs to the caller's stack, so it must be off the list before the caller
        // returns. raisedText gives back what body raised as text, "" for nothing, so the old head
        // is restored after an error too.
        link.previous = core->frameLinkHead();
        core->setFrameLinkHead(&link);
        const std::string raised = raisedText(body);
        core->setFrameLinkHead(link.previous);
        return raised;
    }

    static bool raisedId(const std::string& raised, const char* id) { return raised.find(id) != std::string::npos; }
};

namespace {

TEST_F(ToplevelXmlNamesTest, DefaultXmlNamespaceIsTheOneInForceAndMissingOneRaises1082)
{
    // No link has been pushed by the test yet, and the default is then the core's own, never null.
    EXPECT_EQ(toplevel->defaultXmlNamespace(), core->dxnsOrPublic());
    ASSERT_NE(toplevel->defaultXmlNamespace(), nullptr);

    Namespace* declared = uriNamespace("http://example.org/d");
    AotFrameLink withDxns;
    withDxns.setDefaultXmlNamespace(declared);
    Namespace* found = nullptr;
    EXPECT_EQ(withLink(withDxns, [&] { found = toplevel->defaultXmlNamespace(); }), "");
    EXPECT_EQ(found, declared);

    // A link on which no default namespace was set does not fall back to the public one; asking
    // raises 1082.
    AotFrameLink bare;
    const std::string raised = withLink(bare, [&] { toplevel->defaultXmlNamespace(); });
    EXPECT_TRUE(raisedId(raised, "1082")) << raised;
    EXPECT_TRUE(raisedId(raised, "No default namespace has been set.")) << raised;
}

TEST_F(ToplevelXmlNamesTest, TextNamesReadTheAtSignAndStar)
{
    struct Case {
        Atom value;
        const char* name; // nullptr: any name
        bool attribute;
    };
    // A leading "@" is removed and sets the attribute flag. What remains is the name, so "@*" is
    // any attribute, while "@" alone is an attribute with an empty name and not any name. A
    // Namespace is read as its URI, and other values by their text: 5 becomes "5".
    const Case cases[] = {
        {str("item")->toAtom(), "item", false},
        {str("@id")->toAtom(), "id", true},
        {str("*")->toAtom(), nullptr, false},
        {str("@*")->toAtom(), nullptr, true},
        {str("@")->toAtom(), "", true},
        {VmCore::atomFromInt32(5), "5", false},
        {trueAtom, "true", false},
        {uriNamespace("http://example.org/u")->toAtom(), "http://example.org/u", false},
    };
    for (const Case& c : cases) {
        Multiname name;
        toplevel->toXmlName(c.value, name);
        const std::string label = text(core->convertToString(c.value));
        if (c.name)
            EXPECT_EQ(name.name(), str(c.name)) << label;
        else
            EXPECT_TRUE(name.isAnyName()) << label;
        EXPECT_EQ(name.isAttribute(), c.attribute) << label;
        // Even any name stays in the public namespace: "*" frees the local name and not the
        // namespace.
        EXPECT_EQ(name.singleNamespace(), publicNs()) << label;
    }
}

TEST_F(ToplevelXmlNamesTest, QNameGivesItsNameNamespaceAndAttributeFlag)
{
    Namespace* ns = uriNamespace("http://example.org/q");
    Multiname attributeName(ns, str("id"));
    attributeName.setAttribute(true);
    Multiname name;
    toplevel->toXmlName(qname(attributeName)->toAtom(), name);
    EXPECT_EQ(name.name(), str("id"));
    EXPECT_EQ(name.singleNamespace(), ns);
    EXPECT_TRUE(name.isAttribute());

    // name still holds the attribute flag and namespace of the call before, so this also shows
    // that toXmlName overwrites all three parts.
    toplevel->toXmlName(qname(Multiname())->toAtom(), name);
    EXPECT_TRUE(name.isAnyName());
    EXPECT_TRUE(name.isAnyNamespace());
    EXPECT_FALSE(name.isAttribute());
}

TEST_F(ToplevelXmlNamesTest, NullAndUndefinedRaise1010)
{
    for (Atom value : {nullObjectAtom, nullStringAtom, undefinedAtom}) {
        Multiname name;
        EXPECT_TRUE(raisedId(raisedText([&] { toplevel->toXmlName(value, name); }), "1010"));
        EXPECT_TRUE(raisedId(raisedText([&] { toplevel->toAttributeName(value); }), "1010"));
    }
    // toAttributeName is stricter than toXmlName, which accepts true and 5 as the names "true" and
    // "5".
    for (Atom value : {trueAtom, VmCore::atomFromInt32(3)})
        EXPECT_TRUE(raisedId(raisedText([&] { toplevel->toAttributeName(value); }), "1010"));
}

TEST_F(ToplevelXmlNamesTest, MultinameGainsTheDefaultNamespaceUnlessItHasIt)
{
    Namespace* a = uriNamespace("http://example.org/a");
    Namespace* b = uriNamespace("http://example.org/b");

    Multiname name;
    // One namespace becomes a set of two: the name's own first, the default XML namespace after
    // it.
    toplevel->toXmlMultiname(Multiname(a, str("item")), name);
    ASSERT_NE(name.namespaceSet(), nullptr);
    ASSERT_EQ(name.namespaceCount(), 2);
    EXPECT_EQ(name.namespaceAt(0), a);
    EXPECT_EQ(name.namespaceAt(1), toplevel->defaultXmlNamespace());
    EXPECT_EQ(name.name(), str("item"));

    // The default namespace is already a member here, so the very same set must come back, neither
    // extended nor copied.
    NamespaceSet* set = core->newNamespaceSet(2);
    set->setAt(0, b);
    set->setAt(1, toplevel->defaultXmlNamespace());
    toplevel->toXmlMultiname(Multiname(set, str("item")), name);
    EXPECT_EQ(name.namespaceSet(), set);

    // A null Namespace stands for any namespace. It must stay so and not turn into a set holding
    // just the default; name also carries the set of the previous call, which has to go.
    toplevel->toXmlMultiname(Multiname(static_cast<Namespace*>(nullptr), str("item")), name);
    EXPECT_TRUE(name.isAnyNamespace());
}

TEST_F(ToplevelXmlNamesTest, MultinameNameReadsStarAndAtSign)
{
    struct Case {
        const char* source;
        const char* name; // nullptr: any name
        bool attribute;
    };
    const Case cases[] = {
        {"item", "item", false},
        {"*", nullptr, false},
        {"@id", "id", true},
        {"@*", nullptr, true},
    };
    for (const Case& c : cases) {
        Multiname name;
        // The source is already a Multiname, yet its name part is still read for "*" and "@", as a
        // plain string would be: "@id" gives id with the attribute flag.
        toplevel->toXmlMultiname(Multiname(publicNs(), str(c.source)), name);
        if (c.name)
            EXPECT_EQ(name.name(), str(c.name)) << c.source;
        else
            EXPECT_TRUE(name.isAnyName()) << c.source;
        EXPECT_EQ(name.isAttribute(), c.attribute) << c.source;
    }
}

TEST_F(ToplevelXmlNamesTest, AttributeNameIsAQNameMarkedAsAttribute)
{
    Namespace* ns = uriNamespace("http://example.org/n");
    Multiname attributeName(ns, str("id"));
    attributeName.setAttribute(true);
    QNameObject* already = qname(attributeName);
    // A QName that is already marked as an attribute is returned itself.
    EXPECT_EQ(toplevel->toAttributeName(already->toAtom()), already);

    QNameObject* element = qname(Multiname(ns, str("item")));
    // An unmarked QName leads to a new object with the same name and namespace. The source must
    // stay unmarked, since other code may hold it as an element name.
    QNameObject* fromQName = toplevel->toAttributeName(element->toAtom());
    EXPECT_NE(fromQName, element);
    EXPECT_FALSE(element->multiname().isAttribute());
    EXPECT_EQ(fromQName->multiname().name(), str("item"));
    EXPECT_EQ(fromQName->multiname().singleNamespace(), ns);

    struct Case {
        Atom value;
        const char* localName;
    };
    // "*" keeps "*" as the local name that is read back, a Namespace gives its URI, and another
    // object gives its string form.
    const Case cases[] = {
        {str("id")->toAtom(), "id"},
        {str("*")->toAtom(), "*"},
        {ns->toAtom(), "http://example.org/n"},
        {global()->toAtom(), "[object global]"},
    };
    for (const Case& c : cases) {
        QNameObject* made = toplevel->toAttributeName(c.value);
        EXPECT_EQ(text(made->localName()), c.localName);
        EXPECT_TRUE(made->multiname().isAttribute()) << c.localName;
        // Equal traits show that names made from text and from a QName are instances of the same
        // class.
        EXPECT_EQ(made->traits(), fromQName->traits()) << c.localName;
    }
}

} // namespace
} // namespace razuvez
