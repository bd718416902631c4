/*
 * Exercises the core's namespace intern table and the API version rules built on it. Most tests
 * create a namespace, pass it through internNamespace and compare pointers, since equal namespaces
 * must end up as one object. Others follow versions: an index is mapped by apiVersionForIndex, and
 * the mapped version is stored in the namespace and takes part in its identity. The last group
 * replaces the fixture's core with one whose default version is chosen, because that default
 * decides visibility when no script frame runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NamingFixture.h"
#include "vm/core/NamespaceInternTable.h"

namespace razuvez {
namespace {

using NamespaceInterningTest = NamingFixture;

TEST_F(NamespaceInterningTest, PublicNamespacesOfDifferentApiVersionsInternApart)
{
    String* empty = core->emptyString();
    // newNamespace makes a new object each time; internNamespace answers the one the table holds,
    // so pointer comparison is the real check here.
    Namespace* base = core->internNamespace(core->newNamespace(empty, Namespace::kPublic, 0));
    Namespace* five = core->internNamespace(core->newNamespace(empty, Namespace::kPublic, 5));
    EXPECT_NE(base, five);
    EXPECT_TRUE(base->isPublic());
    EXPECT_TRUE(five->isPublic());
    EXPECT_EQ(base, core->publicNamespace());
    // The argument 5 is an index, not the stored version: series 0 maps index 5 to version 6.
    EXPECT_EQ(five->apiVersion(), apiVersionForIndex(5, 0));
    EXPECT_EQ(core->internNamespace(core->newNamespace(empty, Namespace::kPublic, 5)), five);
}

TEST_F(NamespaceInterningTest, EqualNamespacesInternToTheFirstAndOthersStayApart)
{
    Namespace* first = ns("u", Namespace::kProtected, 3);
    EXPECT_EQ(ns("u", Namespace::kProtected, 3), first);
    EXPECT_NE(ns("u", Namespace::kProtected, 4), first);
    EXPECT_NE(ns("u", Namespace::kPackageInternal, 3), first);
    EXPECT_NE(ns("v", Namespace::kProtected, 3), first);
    // Built with create because ns() would give a non-empty URI the undefined prefix.
    Namespace* prefixed = Namespace::create(gc, name("p")->toAtom(), name("u"), Namespace::kProtected, 3);
    EXPECT_EQ(core->internNamespace(prefixed), first) << "the prefix plays no part";
}

TEST_F(NamespaceInterningTest, NamespaceWithoutPrefixWordIsNeverEntered)
{
    const uint32_t live = core->namespaceTable().liveCount();
    // nullStringAtom as prefix sets these apart: the two agree in URI, kind and version, yet each
    // interns to itself and the live count does not move.
    Namespace* privateNs = Namespace::create(gc, nullStringAtom, name("own"), Namespace::kPrivate, 0);
    Namespace* twin = Namespace::create(gc, nullStringAtom, name("own"), Namespace::kPrivate, 0);
    EXPECT_EQ(core->internNamespace(privateNs), privateNs);
    EXPECT_EQ(core->internNamespace(twin), twin);
    EXPECT_EQ(core->namespaceTable().liveCount(), live);
    // A lookup by content cannot tell such twins apart, so it must find neither.
    EXPECT_EQ(core->findNamespace(privateNs->uriAndKind(), 0), nullptr);
}

TEST_F(NamespaceInterningTest, FindAnswersOnlyWhatIsInternedAndEntersNothing)
{
    Namespace* entered = ns("found", Namespace::kExplicit, 2);
    // Counted after the one entry is made, so a miss that inserted something would show up below.
    const uint32_t live = core->namespaceTable().liveCount();
    EXPECT_EQ(core->findNamespace(entered->uriAndKind(), 2), entered);
    EXPECT_EQ(core->findNamespace(entered->uriAndKind(), 1), nullptr);
    EXPECT_EQ(core->namespaceTable().liveCount(), live);
}

TEST_F(NamespaceInterningTest, GrowthKeepsEveryNamespaceFindable)
{
    NamespaceInternTable& table = core->namespaceTable();
    const uint32_t capacity = table.capacity();
    std::vector<Namespace*> made;
    // A thousand different URIs of one kind force the table past its first capacity.
    for (int i = 0; i < 1000; ++i)
        made.push_back(hold(ns(("uri" + std::to_string(i)).c_str(), Namespace::kPackageInternal)));
    EXPECT_GT(table.capacity(), capacity);
    // The load stays below four fifths: 1000 live entries need a capacity above 1250. The products
    // are taken in 64 bits so they cannot wrap.
    EXPECT_LT(uint64_t(table.liveCount()) * 5, uint64_t(table.capacity()) * 4);
    for (Namespace* n : made)
        EXPECT_EQ(core->findNamespace(n->uriAndKind(), n->apiVersion()), n);
}

TEST_F(NamespaceInterningTest, VersionedNamespacesExistOnlyForPublicNamespacesOfVersionedUris)
{
    Namespace* plain = ns("plain.uri");
    // The URI has not been registered as versioned, so the argument itself comes back.
    EXPECT_EQ(core->getVersionedNamespace(plain, 7), plain);
    // The empty URI is not enough either; the kind must be public.
    Namespace* protectedNs = ns("", Namespace::kProtected);
    EXPECT_EQ(core->getVersionedNamespace(protectedNs, 7), protectedNs);

    // The list ends at the null pointer, so it must stay last.
    const char* const uris[] = {"lib.uri", nullptr};
    core->addVersionedUris(uris);
    EXPECT_TRUE(core->isVersionedUri(name("lib.uri")));
    Namespace* lib = ns("lib.uri");
    Namespace* seven = core->getVersionedNamespace(lib, 7);
    // Series 0 maps index 7 to version 8, so the result differs from the version 0 namespace in
    // version alone. Asking again must give the same interned object.
    EXPECT_NE(seven, lib);
    EXPECT_EQ(seven->uri(), lib->uri());
    EXPECT_EQ(seven->apiVersion(), apiVersionForIndex(7, 0));
    EXPECT_EQ(core->getVersionedNamespace(lib, 7), seven);
}

TEST_F(NamespaceInterningTest, PublicNamespaceSetHoldsEveryApiVersion)
{
    NamespaceSet* all = core->publicNamespaces();
    // An assertion that stops the test, because the loop below reads the set up to
    // kApiVersionCount.
    ASSERT_EQ(all->count(), kApiVersionCount);
    EXPECT_TRUE(all->containsAnyPublic());
    EXPECT_EQ(all->at(0), core->publicNamespace());
    for (int32_t i = 0; i < kApiVersionCount; ++i)
        EXPECT_EQ(all->at(i), core->getVersionedNamespace(core->publicNamespace(), i)) << i;
}

// One text with the expected outcome. A mark is a last code unit from U+E294 to U+E2D6, and its
// index is the distance from U+E294: U+E297 gives 3 and U+E2D6 gives 66. The cases on U+E293 and
// U+E2D7 lie just outside both ends.
struct StripCase {
    std::u16string text;
    bool stripped;
    std::u16string rest;
    int32_t index;
};

TEST_F(NamespaceInterningTest, StripsATrailingApiVersionMark)
{
    const StripCase cases[] = {
        {u"abc\uE297", true, u"abc", 3},
        {u"\uE294", true, u"", 0},
        {u"x\uE2D6", true, u"x", 66},
        {u"x\uE293", false, u"x\uE293", -1},
        {u"x\uE2D7", false, u"x\uE2D7", -1},
        {u"abc", false, u"abc", -1},
        {u"", false, u"", -1},
    };
    for (const StripCase& c : cases) {
        String* original = core->internUtf16(c.text.data(), int32_t(c.text.size()));
        // Passed by reference and replaced by the shortened string when a mark is removed;
        // otherwise it must still be the same interned string.
        String* s = original;
        // Starts at -1, which is also the value expected when there is no mark.
        int32_t index = -1;
        EXPECT_EQ(core->stripApiVersionMark(s, index), c.stripped);
        EXPECT_EQ(s, core->internUtf16(c.rest.data(), int32_t(c.rest.size()))) << "the rest is interned";
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(NamespaceInterningTest, PlainNamespacesOfNativeCodeTakeFixedVersions)
{
    // The public kind takes the highest version and the protected kind version 0. The prefix
    // follows the URI: undefined for a non-empty one, the empty string for an empty one.
    EXPECT_EQ(core->newPlainNamespace(name("n"), Namespace::kPublic)->apiVersion(), kMaxApiVersion);
    EXPECT_EQ(core->newPlainNamespace(name("n"), Namespace::kProtected)->apiVersion(), 0);
    EXPECT_EQ(core->newPlainNamespace(name("n"), Namespace::kPublic)->prefix(), undefinedAtom);
    EXPECT_EQ(core->newPlainNamespace(core->emptyString(), Namespace::kPublic)->prefix(),
              core->emptyString()->toAtom());
}

TEST_F(NamespaceInterningTest, NamespaceFromUriTakesANamespaceValuesPrefixAndUriButNotItsKind)
{
    // Kind and version 9 differ from what is expected of the result: the kind comes from the
    // second argument and the version from the core's current one.
    Namespace* source = Namespace::create(gc, name("p")->toAtom(), name("u"), Namespace::kPublic, 9);
    Namespace* made = core->newNamespaceFromUri(source->toAtom(), Namespace::kProtected);
    EXPECT_EQ(made->prefix(), source->prefix());
    EXPECT_EQ(made->uri(), source->uri());
    EXPECT_EQ(made->kind(), Namespace::kProtected);
    EXPECT_EQ(made->apiVersion(), apiVersionForIndex(core->currentApiVersion(), 0));
}

TEST_F(NamespaceInterningTest, NamespaceFromUriInternsTheStringFormOfOtherValues)
{
    // 42 is not a namespace, so its string form "42" becomes the URI and there is no prefix to
    // copy.
    Namespace* fromInt = core->newNamespaceFromUri(intAtom(42), Namespace::kPublic);
    EXPECT_EQ(fromInt->uri(), name("42"));
    EXPECT_EQ(fromInt->prefix(), undefinedAtom);
    Namespace* fromEmpty = core->newNamespaceFromUri(core->emptyString()->toAtom(), Namespace::kPublic);
    EXPECT_TRUE(fromEmpty->isPublic());
    EXPECT_EQ(fromEmpty->prefix(), core->emptyString()->toAtom());
}

// The player's configured version decides while no script frame runs.
class VersionedCoreTest : public NamingFixture {
protected:
    // Fixes the default version index at construction; with no script frame running,
    // currentApiVersion answers it.
    class VersionedCore : public TestPlayerVmCore {
    public:
        VersionedCore(TVgc::GC* gc, int32_t defaultIndex) : TestPlayerVmCore(gc), m_defaultIndex(defaultIndex) {}
        int32_t defaultApiVersion() override { return m_defaultIndex; }

    private:
        int32_t m_defaultIndex;
    };

    // Replaces the fixture's core with one on the same collector. Strings and namespaces must be
    // fetched from the new core after this call, as the tests below do.
    void runAt(int32_t defaultIndex)
    {
        delete core;
        core = new VersionedCore(gc, defaultIndex);
    }
};

TEST_F(VersionedCoreTest, CurrentApiWithoutFramesIsTheDefaultVersion)
{
    runAt(12);
    // currentApiVersion answers the index and currentApiVersionValue the version it maps to, here
    // 12 and 13.
    EXPECT_EQ(core->currentApiVersion(), 12);
    EXPECT_EQ(core->currentApiVersionValue(), 13);
    EXPECT_EQ(core->publicNamespaceForCurrentApi(), core->publicNamespaces()->at(12));
}

// Series 0 gives indices 2 and 3 the version 3, 12 and 13 the version 13:
// code running at index 2 sees a name marked for index 3.
TEST_F(VersionedCoreTest, VisibilityComparesVersionsNotIndices)
{
    struct Case {
        int32_t runningIndex;
        int32_t markedIndex;
        bool visible;
    };
    // A name is visible when its version is not above the running one. Index 12 sees 13 since both
    // mean version 13, and index 13 sees 12 for the same reason.
    const Case cases[] = {
        {0, 0, true},   {0, 1, false},   {2, 2, true},   {2, 3, true},   {2, 4, false}, {5, 6, true},
        {7, 8, true},   {12, 11, true},  {12, 13, true}, {12, 14, false}, {13, 12, true}, {66, 66, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.runningIndex) + " sees " + std::to_string(c.markedIndex));
        runAt(c.runningIndex);
        // Made after runAt, because that call deletes the core of the previous case.
        Namespace* marked = core->newNamespace(core->emptyString(), Namespace::kPublic, c.markedIndex);
        EXPECT_EQ(core->isApiVisible(marked), c.visible);
        // The new namespace is stamped with the running version: at index 5 it gets version 6.
        EXPECT_EQ(core->newNamespaceFromUri(core->emptyString()->toAtom(), Namespace::kPublic)->apiVersion(),
                  apiVersionForIndex(c.runningIndex, 0));
    }
}

} // namespace
} // namespace razuvez
