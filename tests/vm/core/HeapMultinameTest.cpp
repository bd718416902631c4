/*
 * Checks how a HeapMultiname shares in the lifetime of its parts. set and clear adjust the
 * reference counts of the name and of a single namespace, whereas a namespace set is left
 * uncounted and relies on tracing. Holder embeds the multiname and forwards gcTrace to it, which
 * is how the collector reaches the parts in the last test.
 */
#include <gtest/gtest.h>

#include "NamingFixture.h"
#include "vm/core/HeapMultiname.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
namespace {

// A collector object that embeds a multiname, as pools and traits do.
class Holder : public TVgc::GCTraceableObject {
public:
    bool gcTrace(TVgc::GC* gc, size_t) override
    {
        multiname.gcTrace(gc);
        return false;
    }

    HeapMultiname multiname;
};

class HeapMultinameTest : public NamingFixture {
protected:
    Holder* holder() { return new (gc) Holder(); }
};

TEST_F(HeapMultinameTest, CountsItsNameAndSingleNamespaceButNotASet)
{
    Holder* h = holder();
    String* x = name("x");
    Namespace* a = ns("a");
    // Other owners may already count these objects, so the test compares against baselines and not
    // against fixed numbers.
    const uint32_t nameCount = x->refCount();
    const uint32_t nsCount = a->refCount();

    h->multiname.set(Multiname(a, x));
    EXPECT_EQ(x->refCount(), nameCount + 1);
    EXPECT_EQ(a->refCount(), nsCount + 1);

    NamespaceSet* members = set({a});
    // This count still includes the multiname's own share, so inSet - 1 is what remains once the
    // multiname lets go of the namespace.
    const uint32_t inSet = a->refCount();
    h->multiname.set(Multiname(members, x));
    EXPECT_EQ(x->refCount(), nameCount + 1) << "the same name again";
    EXPECT_EQ(a->refCount(), inSet - 1) << "the single namespace was released";
    EXPECT_EQ(h->multiname.get().namespaceSet(), members);

    h->multiname.set(Multiname(a, x));
    EXPECT_EQ(a->refCount(), inSet) << "a set is not released";

    h->multiname.clear();
    EXPECT_EQ(x->refCount(), nameCount);
    EXPECT_EQ(a->refCount(), inSet - 1) << "only the set holds it now";
    EXPECT_EQ(h->multiname.get().name(), nullptr);
    EXPECT_EQ(h->multiname.get().flags(), 0u);
}

TEST_F(HeapMultinameTest, CopiesFlagsAndTypeParameter)
{
    Holder* h = holder();
    Multiname source(ns("a"), name("Vector"));
    source.setAttribute(true);
    source.setTypeParameter(12);
    h->multiname.set(source);
    EXPECT_EQ(h->multiname.get().flags(), source.flags());
    EXPECT_EQ(h->multiname.get().typeParameter(), 12u);
    EXPECT_TRUE(h->multiname.get().matches(&source));
}

TEST_F(HeapMultinameTest, ItsContainerKeepsNameNamespaceAndSetAlive)
{
    struct Held {
        Holder* single;
        Holder* overSet;
    } held{holder(), holder()};
    // The root covers only the two holders, so the string, the namespace and the set must be found
    // through them.
    TVgc::GCRoot root(gc, &held, sizeof held);
    String* own = core->newStringLatin1("not interned", 12);
    Namespace* privateNs = Namespace::create(gc, nullStringAtom, own, Namespace::kPrivate, 0);
    NamespaceSet* members = set({privateNs});
    held.single->multiname.set(Multiname(privateNs, own));
    // Here the namespace is reached by way of the set, while the other holder refers to it
    // directly.
    held.overSet->multiname.set(Multiname(members, own));

    collectFromRootsOnly();

    EXPECT_FALSE(isDead(own));
    EXPECT_FALSE(isDead(privateNs));
    EXPECT_FALSE(isDead(members));
    EXPECT_EQ(held.overSet->multiname.get().namespaceAt(0), privateNs);
}

} // namespace
} // namespace razuvez
