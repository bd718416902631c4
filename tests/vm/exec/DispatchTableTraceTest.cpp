#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DispatchFixture.h"

namespace razuvez {
namespace {

// Stands for a method environment and counts its own finalisation, so that a
// collection shows which ones the table kept alive.
class CountedEnv : public TVgc::GCTraceableObject {
public:
    explicit CountedEnv(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedEnv() override { ++*m_destroyed; }
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

    static MethodEnv* create(TVgc::GC* gc, int* destroyed)
    {
        auto* env = new (gc, TVgc::GC::Finalize) CountedEnv(destroyed);
        return reinterpret_cast<MethodEnv*>(static_cast<TVgc::GCTraceableObject*>(env));
    }

private:
    int* m_destroyed;
};

class DispatchTableTraceTest : public DispatchFixture {
protected:
    // A class of count methods m0 .. m(count - 1).
    void addClassOfMethods(std::string_view className, int count)
    {
        std::vector<Trait> traits;
        for (int i = 0; i < count; ++i)
            traits.push_back(Trait::method(name("m" + std::to_string(i)), method()));
        addClass(className, "Object", std::move(traits), 0);
    }

    void collectFromRootsOnly() { gc->collect(false, true); }

    int destroyed = 0;
};

TEST_F(DispatchTableTraceTest, EveryMethodEnvironmentSurvivesThroughTheTableAloneWhateverItsSize)
{
    // Around the slice of 250 entries: one slice, exactly one, one more, three.
    const int kSizes[] = {1, 250, 251, 600};
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const std::string className = "C" + std::to_string(size);
        addClassOfMethods(className, size);
    }
    loadBlock();
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        destroyed = 0;
        DispatchTable* table = tableFor("C" + std::to_string(size));
        ASSERT_EQ(table->methodCount(), uint32_t(size));
        for (uint32_t i = 0; i < table->methodCount(); ++i)
            table->setMethodEnv(i, CountedEnv::create(gc, &destroyed));
        CountedEnv::create(gc, &destroyed);
        collectFromRootsOnly();
        EXPECT_EQ(destroyed, 1) << "only the environment outside the table is collected";
    }
}

TEST_F(DispatchTableTraceTest, FixedFieldsKeepTheirObjectsAlive)
{
    addClassOfMethods("A", 1);
    loadBlock();
    DispatchTable* table = tableFor("A");
    table->setInitEnv(CountedEnv::create(gc, &destroyed));
    table->setInterfaceSlot(3, CountedEnv::create(gc, &destroyed));
    collectFromRootsOnly();
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(table->initEnv(), nullptr);
}

TEST_F(DispatchTableTraceTest, TableOfManyMethodsIsTracedInSlicesOf250)
{
    addClassOfMethods("Big", 600);
    loadBlock();
    DispatchTable* table = tableFor("Big");
    ASSERT_EQ(table->methodCount(), 600u);
    // Outside a collection nothing is queued: the slices only report whether
    // more remain, so a cursor past the end marks nothing and answers false.
    EXPECT_FALSE(table->gcTrace(gc, 3));
    EXPECT_FALSE(table->gcTrace(gc, 100));
}

} // namespace
} // namespace razuvez
