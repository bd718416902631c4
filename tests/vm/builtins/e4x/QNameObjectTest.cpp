/*
 * Tests QNameObject directly, without the QName class: SetUp prepares a class closure, and the
 * tests create objects on it from a single value or from a Multiname. They then read back the
 * local name, the URI and the attribute flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Multiname.h"

namespace razuvez {

// The sealed class Other stands for QName.
class QNameObjectTest : public ClassObjectFixture {
protected:
    // qnameClass must be set before a test calls qname(), which hands the pointer to each new
    // object.
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        instance("Other")->setBuiltinType(BuiltinType::QName);
        qnameClass = classObject("Other", objectClass->instanceTable());
        qnameClass->createPrototype();
    }

    QNameObject* qname(Atom name, bool attribute = false)
    {
        return static_cast<QNameObject*>(hold(new (gc) QNameObject(qnameClass, name, attribute)));
    }

    std::string uriText(QNameObject* q)
    {
        const Atom uri = q->getURI();
        return isNull(uri) ? "(null)" : text(atomString(uri));
    }

    ClassClosure* qnameClass = nullptr;
};

namespace {

TEST_F(QNameObjectTest, OneValueNamesALocalNameInTheDefaultNamespace)
{
    struct Case {
        Atom value;
        const char* localName;
        const char* uri;
    };
    // Undefined gives an empty local name, not the text "undefined", and 5 is converted to "5".
    // Only "*" has a null URI, meaning any namespace; the others get the empty one.
    const Case cases[] = {
        {stringAtom("item"), "item", ""},
        {undefinedAtom, "", ""},
        {VmCore::atomFromInt32(5), "5", ""},
        {stringAtom("*"), "*", "(null)"},
    };
    for (const Case& c : cases) {
        QNameObject* q = qname(c.value);
        EXPECT_EQ(text(q->localName()), c.localName);
        EXPECT_EQ(uriText(q), c.uri) << c.localName;
        EXPECT_FALSE(q->multiname().isAttribute());
    }
}

TEST_F(QNameObjectTest, AttributeSwitchMarksTheNameAndAQNameIsCopied)
{
    Namespace* ns = core->internNamespace(core->newPlainNamespace(intern("http://example.org"), Namespace::kPublic));
    auto* original = static_cast<QNameObject*>(hold(new (gc) QNameObject(qnameClass, Multiname(ns, intern("id")))));
    EXPECT_EQ(uriText(original), "http://example.org");

    // The source is a QName, so its URI and local name must carry over unchanged, with the
    // attribute flag added from the second argument.
    QNameObject* attribute = qname(original->toAtom(), true);
    EXPECT_TRUE(attribute->multiname().isAttribute());
    EXPECT_TRUE(attribute->multiname().isQualified());
    EXPECT_EQ(text(attribute->localName()), "id");
    EXPECT_EQ(uriText(attribute), "http://example.org");
}

} // namespace
} // namespace razuvez
