/*
 * Checks that traits can lose their bindings and metadata to the collector and build equal ones
 * again on demand. A test copies what the first object answers, drops the core's caches, collects
 * without scanning the stack and uses a weak reference to prove the object is gone. Only then does
 * it ask the traits again and compare. The copy is needed because the first object no longer
 * exists by that time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "TraitsFixture.h"
#include "vm/abc/TraitsMetadata.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {
namespace {

// Everything a bindings object answers, by value.
struct BindingsContents {
    std::vector<std::tuple<String*, Namespace*, Binding>> names;
    std::vector<std::pair<Traits*, uint32_t>> slots;
    std::vector<MethodInfo*> methods;
    uint32_t slotAreaSize = 0;
    bool hasLayout = false;

    // Strings, namespaces, traits and methods are compared by address, so a rebuild has to refer
    // to the very same objects.
    bool operator==(const BindingsContents&) const = default;
};

// Names are gathered along the whole base chain, whereas slots and methods are read from tb alone,
// whose counts already include the inherited ones.
BindingsContents contentsOf(const TraitsBindings* tb)
{
    BindingsContents c;
    for (const TraitsBindings* t = tb; t; t = t->base()) {
        const MultinameHashtable& names = t->names();
        for (int32_t i = names.next(0); i != 0; i = names.next(i))
            c.names.emplace_back(names.quadAt(i).name, names.quadAt(i).ns, names.quadAt(i).value);
    }
    // Table order is not part of the contract, so sorting keeps it out of the comparison.
    std::sort(c.names.begin(), c.names.end());
    c.hasLayout = tb->hasLayout();
    c.slotAreaSize = tb->slotAreaSize();
    // Slots and methods are read only when a layout exists; otherwise both lists stay empty.
    for (uint32_t i = 0; c.hasLayout && i < tb->slotCount(); ++i)
        c.slots.emplace_back(tb->slotType(i), tb->slot(i).layout);
    for (uint32_t i = 0; c.hasLayout && i < tb->methodCount(); ++i)
        c.methods.push_back(tb->method(i));
    return c;
}

class TraitsBindingsRebuildTest : public TraitsFixture {
protected:
    // Builds B over A so that a rebuild has to cope with an inherited slot, an override of f and a
    // property p whose getter is in A and setter in B. The builtin types are applied last, because
    // they need the loaded pool.
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
        addClass("A", "Object",
                 {Trait::slot(name("a"), name("int")), Trait::method(name("f"), method()),
                  Trait::getter(name("p"), method())});
        addClass("B", "A",
                 {Trait::slot(name("s"), name("String")), Trait::slot(name("n"), name("Number")),
                  Trait::method(name("f"), method()).withAttributes(abcasm::TraitAttr::Override),
                  Trait::setter(name("p"), setterMethod()), Trait::method(name("g"), method())});
        loadBlock();
        applyBuiltinTypes();
    }

    // Drops every holder of the traits' bindings but the weak reference, and
    // collects without looking at the stack.
    TVgc::GCWeakRef* collectBindingsOf(std::string_view className)
    {
        // The reference must be taken before the flush, since asking for the bindings later could
        // build new ones.
        TVgc::GCWeakRef* ref = gc->weakRefFor(instance(className)->getBindings());
        core->flushCaches();
        gc->collect(false);
        return ref;
    }
};

TEST_F(TraitsBindingsRebuildTest, BindingsRebuiltAfterACollectionEqualTheFirst)
{
    resolved("B");
    const BindingsContents first = contentsOf(instance("B")->getBindings());
    ASSERT_TRUE(first.hasLayout);
    // The three slots are a, inherited from A, and B's own s and n.
    ASSERT_EQ(first.slots.size(), 3u);

    TVgc::GCWeakRef* ref = collectBindingsOf("B");
    // If the old object were still there, the comparison below would only compare it with itself.
    ASSERT_EQ(ref->peek(), nullptr);

    const TraitsBindings* rebuilt = instance("B")->getBindings();
    EXPECT_EQ(contentsOf(rebuilt), first);
    EXPECT_EQ(gc->weakRefFor(rebuilt)->peek(), rebuilt);
}

TEST_F(TraitsBindingsRebuildTest, UnresolvedTraitsRebuildWithoutLayout)
{
    // Without resolved(), the bindings have names but no layout, and the rebuild must not add one.
    const BindingsContents first = contentsOf(instance("B")->getBindings());
    EXPECT_FALSE(first.hasLayout);
    ASSERT_EQ(collectBindingsOf("B")->peek(), nullptr);
    EXPECT_EQ(contentsOf(instance("B")->getBindings()), first);
}

TEST_F(TraitsBindingsRebuildTest, TheCoreCacheKeepsRecentBindingsAlive)
{
    resolved("B");
    TVgc::GCWeakRef* ref = gc->weakRefFor(instance("B")->getBindings());
    // Here the caches are not flushed, so the core's cache is what keeps the bindings through the
    // collection.
    gc->collect(false);
    EXPECT_NE(ref->peek(), nullptr);
}

TEST_F(TraitsBindingsRebuildTest, MetadataIsRebuiltToo)
{
    TraitsMetadata* md = instance("B")->getMetadata();
    // The counts are copied out now because md is dead after the collection.
    const uint32_t slotCount = md->slotCount();
    const uint32_t methodCount = md->methodCount();
    TVgc::GCWeakRef* ref = gc->weakRefFor(md);
    core->flushCaches();
    gc->collect(false);
    ASSERT_EQ(ref->peek(), nullptr);
    TraitsMetadata* rebuilt = instance("B")->getMetadata();
    EXPECT_EQ(rebuilt->slotCount(), slotCount);
    EXPECT_EQ(rebuilt->methodCount(), methodCount);
}

} // namespace
} // namespace razuvez
