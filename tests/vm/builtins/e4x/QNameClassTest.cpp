/*
 * Exercises QNameClass through the fixture's core, building objects with make() and reading them
 * back as script would, through the uri and localName properties and the toString method. The
 * results are turned into std::string so that expectations can be plain literals. Further tests
 * cover object identity, the prototype's toString, enumeration, equality and the names that XML
 * objects answer with.
 */
#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "XmlFixture.h"
#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"

namespace razuvez {
namespace {

// The QName class in a started core: calling and constructing in every
// form, the getters, toString, enumeration and equality.
class QNameClassTest : public XmlFixture {
protected:
    Atom s(std::string_view value) { return str(value)->toAtom(); }
    QNameClass* qnameClass() { return QNameClass::of(toplevel); }
    // The arguments start at argv[1]; argv[0] is the receiver's slot and stays null, and argc does
    // not count it. The array has room for three arguments at most. With construct false the same
    // arguments go through call() instead.
    QNameObject* make(std::initializer_list<Atom> args, bool construct = true)
    {
        std::array<Atom, 4> argv = {nullObjectAtom};
        std::copy(args.begin(), args.end(), argv.begin() + 1);
        const int32_t argc = int32_t(args.size());
        const Atom made = construct ? qnameClass()->construct(argc, argv.data()) : qnameClass()->call(argc, argv.data());
        return keep(QNameObject::fromAtom(made));
    }
    // A null URI is spelled "(null)" to keep it apart from the empty URI, since the two print
    // differently: "*::n" against "n".
    std::string uriOf(QNameObject* q)
    {
        const Atom uri = property(q->toAtom(), "uri");
        return isNull(uri) ? "(null)" : text(atomString(uri));
    }
    std::string localNameOf(QNameObject* q) { return text(atomString(property(q->toAtom(), "localName"))); }
    std::string textOf(QNameObject* q) { return text(atomString(callAs3(q->toAtom(), "toString", {}))); }
    Atom ns(const char* prefix, const char* uri) { return XmlFixture::ns(prefix, uri)->toAtom(); }
};

TEST_F(QNameClassTest, EveryConstructionForm)
{
    // Has an empty URI and the local name "e". As the name argument it gives only its local name,
    // so with "urn:u" the result is urn:u::e; as the namespace argument it gives its empty URI.
    QNameObject* existing = make({s("e")});
    // Slots beyond count hold 0 and are never passed. The count is also what separates no argument
    // from an explicit undefined.
    struct Case {
        const char* what;
        int32_t count;
        Atom first;
        Atom second;
        Atom third;
        const char* uri;
        const char* localName;
        const char* string;
    };
    const Case cases[] = {
        {"no argument", 0, 0, 0, 0, "", "", ""},
        {"undefined", 1, undefinedAtom, 0, 0, "", "", ""},
        {"any name", 1, s("*"), 0, 0, "(null)", "*", "*::*"},
        {"a name", 1, s("n"), 0, 0, "", "n", "n"},
        {"undefined namespace", 2, undefinedAtom, s("n"), 0, "", "n", "n"},
        {"null namespace", 2, nullObjectAtom, s("n"), 0, "(null)", "n", "*::n"},
        {"empty namespace", 2, s(""), s("n"), 0, "", "n", "n"},
        {"a URI", 2, s("urn:u"), s("n"), 0, "urn:u", "n", "urn:u::n"},
        {"a Namespace", 2, ns("p", "urn:p"), s("n"), 0, "urn:p", "n", "urn:p::n"},
        {"a QName as name", 2, s("urn:u"), existing->toAtom(), 0, "urn:u", "e", "urn:u::e"},
        {"any name in a namespace", 2, s("urn:u"), s("*"), 0, "urn:u", "*", "urn:u::*"},
        {"a number as namespace", 2, intAtom(5), s("n"), 0, "5", "n", "5::n"},
        {"a QName as namespace", 2, existing->toAtom(), s("n"), 0, "", "n", "n"},
        {"a third argument", 3, s("urn:u"), s("n"), s("x"), "urn:u", "n", "urn:u::n"},
    };
    for (const Case& c : cases) {
        // An initializer list has its length fixed where it is written, so each argument count
        // needs a call of its own.
        QNameObject* q = c.count == 0   ? make({})
                         : c.count == 1 ? make({c.first})
                         : c.count == 2 ? make({c.first, c.second})
                                        : make({c.first, c.second, c.third});
        ASSERT_NE(q, nullptr) << c.what;
        EXPECT_EQ(uriOf(q), c.uri) << c.what;
        EXPECT_EQ(localNameOf(q), c.localName) << c.what;
        EXPECT_EQ(textOf(q), c.string) << c.what;
    }
}

// A QName as the sole argument comes back as the same object from both construct and call, while a
// string makes a new object even when an equal name exists.
TEST_F(QNameClassTest, AQNameAloneIsAnsweredItself)
{
    QNameObject* q = make({s("n")});
    EXPECT_EQ(make({q->toAtom()}), q);
    EXPECT_EQ(make({q->toAtom()}, false), q);
    EXPECT_NE(make({s("n")}, false), q);
}

TEST_F(QNameClassTest, TheVersionMarkOfAUriIsNotPrinted)
{
    // The URI ends in the unit U+E294, which toString must drop: "urn:v" plus that unit prints as
    // urn:v::n.
    const std::u16string marked = u"urn:v\uE294";
    const Atom uri = core->internUtf16(marked.data(), int32_t(marked.size()))->toAtom();
    EXPECT_EQ(textOf(make({uri, s("n")})), "urn:v::n");
    // With nothing but such a unit the printed URI is empty, and the "::" goes too.
    const std::u16string markOnly = u"\uE000";
    EXPECT_EQ(textOf(make({core->internUtf16(markOnly.data(), 1)->toAtom(), s("n")})), "n");
}

TEST_F(QNameClassTest, ThePrototypeToStringAnswersForQNamesOnly)
{
    const Atom prototype = qnameClass()->prototype()->toAtom();
    // The prototype is not a QName, yet as receiver it yields "" and no error; the XML object
    // further down raises 1004.
    EXPECT_EQ(text(atomString(callFunction(prototype, "toString", prototype, {}))), "");
    EXPECT_EQ(text(atomString(callFunction(prototype, "toString", make({s("urn:u"), s("n")})->toAtom(), {}))),
              "urn:u::n");
    EXPECT_EQ(errorId([&] { callFunction(prototype, "toString", parse("<a/>")->toAtom(), {}); }), "1004");
    EXPECT_EQ(property(qnameClass()->toAtom(), "length"), intAtom(2));
}

TEST_F(QNameClassTest, EnumerationAndEquality)
{
    QNameObject* q = make({s("urn:u"), s("n")});
    std::string names;
    std::string values;
    // Index 0 both starts the enumeration and ends it, so the loop passes the last index back
    // until 0 returns. The order is fixed: uri, then localName.
    for (int32_t i = q->nextIndex(0); i != 0; i = q->nextIndex(i)) {
        names += text(atomString(q->nameAtIndex(i))) + " ";
        values += text(atomString(q->valueAtIndex(i))) + " ";
    }
    EXPECT_EQ(names, "uri localName ");
    EXPECT_EQ(values, "urn:u n ");
    // Equality goes by URI and local name: a second object made from the same pair is equal, and
    // another URI alone makes it unequal.
    EXPECT_EQ(core->equals(q->toAtom(), make({s("urn:u"), s("n")})->toAtom()), trueAtom);
    EXPECT_EQ(core->equals(q->toAtom(), make({s("urn:v"), s("n")})->toAtom()), falseAtom);
}

TEST_F(QNameClassTest, XmlNamesBecomeQNames)
{
    XmlObject* x = parse("<p:a xmlns:p=\"urn:p\" p:k=\"v\"/>");
    QNameObject* name = keep(QNameObject::fromAtom(callAs3(x->toAtom(), "name", {})));
    EXPECT_EQ(textOf(name), "urn:p::a");
    // The list holds the single attribute p:k, so name can answer for the list; the QName it gives
    // must still be marked as an attribute.
    XmlListObject* attributes = keep(XmlListObject::fromAtom(callAs3(x->toAtom(), "attributes", {})));
    QNameObject* attributeName = keep(QNameObject::fromAtom(callAs3(attributes->toAtom(), "name", {})));
    EXPECT_TRUE(attributeName->multiname().isAttribute());
    EXPECT_EQ(localNameOf(attributeName), "k");
}

} // namespace
} // namespace razuvez
