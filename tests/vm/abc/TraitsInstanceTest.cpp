/*
 * Fills the slots of one C object by hand, destroys it through its traits and compares reference
 * counts before and after. SetUp has to load and resolve C first, because the block's size and the
 * slot offsets are read from its resolved traits.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TraitsFixture.h"
#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {
namespace {

// Objects are stood for by blocks of the instance size: destroyInstance
// works on their memory behind the object header only.
class TraitsInstanceTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
        addClass("C", "Object",
                 {Trait::slot(name("i"), name("int")), Trait::slot(name("s"), name("String")),
                  Trait::slot(name("a"), 0)});
        loadBlock();
        applyBuiltinTypes();
        traits = resolved("C");
    }

    uint32_t offsetOf(std::string_view slot) { return traits->getBindings()->slotOffset(slotIndexOf(bindingOf("C", slot))); }

    char* newInstanceMemory()
    {
        return static_cast<char*>(gc->allocate(traits->totalSize(), TVgc::GC::Zero | TVgc::GC::ContainsPointers));
    }

    Traits* traits = nullptr;
};

TEST_F(TraitsInstanceTest, DestroyingAnInstanceReleasesCountedSlotValuesAndZeroesThem)
{
    char* object = newInstanceMemory();
    String* s = core->newStringFromUtf8CString("kept");
    String* a = core->newStringFromUtf8CString("atom");
    TVgc::GC::writeBarrierRC(gc, object, object + offsetOf("s"), s);
    // An untyped slot holds a tagged atom, not a bare pointer, yet the string behind it must be
    // released just like the one in s.
    TVgc::GC::writeBarrierRC(gc, object, object + offsetOf("a"), reinterpret_cast<void*>(a->toAtom()));
    const int32_t seven = 7;
    std::memcpy(object + offsetOf("i"), &seven, sizeof seven);
    // Counted after the stores, so that each count includes the slot's reference. With a count of
    // 0, sCount - 1 would wrap around.
    const uint32_t sCount = s->refCount();
    const uint32_t aCount = a->refCount();
    ASSERT_GT(sCount, 0u);

    traits->destroyInstance(reinterpret_cast<VmObject*>(object));

    EXPECT_EQ(s->refCount(), sCount - 1);
    EXPECT_EQ(a->refCount(), aCount - 1);
    // Starts behind the header, and covers the uncounted int 7 and any padding too.
    for (uint32_t i = sizeof(VmObject); i < traits->totalSize(); ++i)
        ASSERT_EQ(object[i], 0) << i;
}

} // namespace
} // namespace razuvez
