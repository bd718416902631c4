/*
 * Compares conversions of a namespace value with those of its URI text: the string forms are the
 * interned URI and the numeric forms are what that text parses to. Truth differs, as it depends on
 * the namespace being non-null and not on its text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NamingFixture.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

// A namespace value converts as its URI.
class NamespaceConversionTest : public NamingFixture {
protected:
    Atom nsAtom(const char* uri) { return ns(uri)->toAtom(); }
};

TEST_F(NamespaceConversionTest, StringFormsAreTheUri)
{
    const Atom a = nsAtom("http://example.com/ns");
    EXPECT_EQ(core->convertToString(a), core->internLatin1("http://example.com/ns"));
    EXPECT_EQ(core->stringOrNull(a), core->internLatin1("http://example.com/ns"));
    EXPECT_EQ(core->internAtom(a), core->internLatin1("http://example.com/ns"));
    EXPECT_EQ(core->convertToString(nsAtom("")), core->emptyString());
    EXPECT_EQ(core->typeOf(a), core->internLatin1("object"));
}

TEST_F(NamespaceConversionTest, NumbersAreThoseOfTheUri)
{
    const struct {
        const char* uri;
        double number;
    } cases[] = {
        {"42", 42.0},
        {"", 0.0},
        {"  1.5 ", 1.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core->convertToNumber(nsAtom(c.uri)), c.number) << c.uri;
        // numberAtom answers an atom, so convertToNumber unwraps it before the comparison with a
        // plain double.
        EXPECT_EQ(core->convertToNumber(core->numberAtom(nsAtom(c.uri))), c.number) << c.uri;
    }
    EXPECT_TRUE(std::isnan(core->convertToNumber(nsAtom("http://x"))));
    EXPECT_EQ(core->numberAtom(nsAtom("7")), intAtom(7));
    // The URI parses to -1, which wraps modulo 2^32 to 4294967295.
    EXPECT_EQ(core->convertToUint32(nsAtom("-1")), 0xFFFFFFFFu);
}

TEST_F(NamespaceConversionTest, AnyNamespaceIsTrue)
{
    // An empty string converts to false; a namespace with an empty URI must not follow it.
    EXPECT_TRUE(VmCore::convertToBoolean(nsAtom("")));
    EXPECT_FALSE(VmCore::convertToBoolean(nullNsAtom));
}

} // namespace
} // namespace razuvez
