/*
 * Covers the namespace object itself: when it counts as public or prefixed, how equality treats
 * it, its enumeration, its atom form, its printed text and its size. Most cases build objects with
 * Namespace::create, since interning would merge equal ones and leave nothing to compare. The last
 * test checks the table that maps a version index to a version in two series.
 */
#include <gtest/gtest.h>

#include "NamingFixture.h"

namespace razuvez {
namespace {

using NamespaceTest = NamingFixture;

TEST_F(NamespaceTest, PublicMeansThePublicKindWithTheEmptyUri)
{
    EXPECT_TRUE(ns("")->isPublic());
    // The version plays no part in being public.
    EXPECT_TRUE(ns("", Namespace::kPublic, 5)->isPublic());
    EXPECT_FALSE(ns("a")->isPublic());
    EXPECT_FALSE(ns("", Namespace::kPackageInternal)->isPublic());
    EXPECT_TRUE(core->publicNamespace()->isPublic());
}

TEST_F(NamespaceTest, EqualityComparesUriKindAndVersionExceptForNamespacesWithoutPrefixWord)
{
    String* a = name("a");
    // Two separate objects with equal content, so a comparison of pointers alone would fail the
    // first check below.
    Namespace* plain = Namespace::create(gc, undefinedAtom, a, Namespace::kProtected, 2);
    Namespace* samePlain = Namespace::create(gc, undefinedAtom, a, Namespace::kProtected, 2);
    Namespace* prefixed = Namespace::create(gc, name("p")->toAtom(), a, Namespace::kProtected, 2);
    Namespace* otherVersion = Namespace::create(gc, undefinedAtom, a, Namespace::kProtected, 3);
    Namespace* otherKind = Namespace::create(gc, undefinedAtom, a, Namespace::kPrivate, 2);
    // The null string as prefix marks a namespace that is equal only to itself, even beside one
    // with the same URI, kind and version.
    Namespace* fromAbc = Namespace::create(gc, nullStringAtom, a, Namespace::kProtected, 2);
    Namespace* sameFromAbc = Namespace::create(gc, nullStringAtom, a, Namespace::kProtected, 2);

    EXPECT_TRUE(plain->equals(samePlain));
    EXPECT_TRUE(plain->equals(prefixed)) << "the prefix plays no part";
    EXPECT_FALSE(plain->equals(otherVersion));
    EXPECT_FALSE(plain->equals(otherKind));
    EXPECT_FALSE(plain->equals(fromAbc));
    EXPECT_FALSE(fromAbc->equals(sameFromAbc));
    EXPECT_TRUE(fromAbc->equals(fromAbc));
}

TEST_F(NamespaceTest, OnlyAnInternedStringThatIsNotEmptyIsAPrefix)
{
    String* a = name("a");
    // The text is not empty, but the string is not interned, and that alone must make hasPrefix
    // answer false.
    String* notInterned = core->newStringLatin1("pq", 2);
    EXPECT_TRUE(Namespace::create(gc, name("p")->toAtom(), a, Namespace::kPublic, 0)->hasPrefix());
    EXPECT_FALSE(Namespace::create(gc, notInterned->toAtom(), a, Namespace::kPublic, 0)->hasPrefix());
    EXPECT_FALSE(Namespace::create(gc, core->emptyString()->toAtom(), a, Namespace::kPublic, 0)->hasPrefix());
    EXPECT_FALSE(Namespace::create(gc, undefinedAtom, a, Namespace::kPublic, 0)->hasPrefix());
}

TEST_F(NamespaceTest, EnumeratesItsUriAndItsPrefix)
{
    Namespace* n = Namespace::create(gc, name("p")->toAtom(), name("u"), Namespace::kPublic, 0);
    // Enumeration starts from 0 and ends when 0 comes back: 0, 1, 2, 0. Index 1 is the URI and
    // index 2 the prefix.
    EXPECT_EQ(Namespace::nextNameIndex(0), 1);
    EXPECT_EQ(Namespace::nextNameIndex(1), 2);
    EXPECT_EQ(Namespace::nextNameIndex(2), 0);
    EXPECT_EQ(n->nameAt(core, 1), name("uri")->toAtom());
    EXPECT_EQ(n->nameAt(core, 2), name("prefix")->toAtom());
    // Indices outside 1 and 2 have no property: the name is the null string and the value
    // undefined.
    EXPECT_EQ(n->nameAt(core, 3), nullStringAtom);
    EXPECT_EQ(n->valueAt(1), name("u")->toAtom());
    EXPECT_EQ(n->valueAt(2), name("p")->toAtom());
    EXPECT_EQ(n->valueAt(0), undefinedAtom);
}

TEST_F(NamespaceTest, IsANamespaceAtomThatPrintsItsUri)
{
    Namespace* n = ns("http://x");
    // The atom is the object's address with the type tag or-ed in, which needs the tag bits of the
    // address to be zero. atomNamespace must undo this exactly.
    EXPECT_EQ(n->toAtom(), reinterpret_cast<Atom>(n) | kNamespaceType);
    EXPECT_EQ(atomNamespace(n->toAtom()), n);
    EXPECT_EQ(written([&](TextWriter& w) { n->print(w); }), "http://x");
}

TEST_F(NamespaceTest, ApproximateSizeCountsThePrefixAndUriStrings)
{
    String* u = name("a long enough uri to own a buffer");
    String* p = name("a long enough prefix to own a buffer");
    Namespace* withPrefix = Namespace::create(gc, p->toAtom(), u, Namespace::kPublic, 0);
    Namespace* withoutPrefix = Namespace::create(gc, undefinedAtom, u, Namespace::kPublic, 0);
    // The object's own size plus the bytes of its URI; an undefined prefix adds nothing.
    EXPECT_EQ(withoutPrefix->approximateSize(), TVgc::GC::sizeOf(withoutPrefix) + u->bytesUsed());
    EXPECT_EQ(withPrefix->approximateSize(), withoutPrefix->approximateSize() + p->bytesUsed());
}

// One version index with the version it stands for in each series.
struct VersionRow {
    int32_t index;
    int32_t series0;
    int32_t series1;
};

TEST(ApiVersionTable, GivesTheVersionOfEachIndexInBothSeries)
{
    // In these rows series 0 gives the index itself or the next one: 5 becomes 6, while 6 stays 6.
    // Series 1 gives the index itself or 66: 5 stays 5, while 6 becomes 66. Code that compares
    // indices instead of versions would therefore treat 5 and 6 as different in series 0.
    const VersionRow rows[] = {
        {0, 0, 0},   {1, 1, 66},   {2, 3, 2},    {3, 3, 66},   {4, 4, 66},   {5, 6, 5},    {6, 6, 66},
        {7, 8, 7},   {8, 8, 66},   {9, 9, 66},   {10, 11, 10}, {11, 11, 66}, {12, 13, 12}, {63, 63, 66},
        {64, 65, 64}, {65, 65, 66}, {66, 66, 66},
    };
    for (const VersionRow& row : rows) {
        EXPECT_EQ(apiVersionForIndex(row.index, 0), row.series0) << row.index;
        EXPECT_EQ(apiVersionForIndex(row.index, 1), row.series1) << row.index;
    }
}

} // namespace
} // namespace razuvez
