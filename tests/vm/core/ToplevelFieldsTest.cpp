#include <gtest/gtest.h>

#include "ToplevelFixture.h"
#include "vm/core/Toplevel.h"

namespace razuvez {
namespace {

using ToplevelFieldsTest = ToplevelFixture;

TEST_F(ToplevelFieldsTest, AWrapperIsMadeOncePerNativeKey)
{
    VmObject* first = newWidget();
    VmObject* second = newWidget();
    int nativeA = 0;
    int nativeB = 0;
    EXPECT_EQ(toplevel->findWrapper(&nativeA), undefinedAtom);
    EXPECT_EQ(toplevel->wrapperFor(&nativeA, first), first->toAtom());
    EXPECT_EQ(toplevel->wrapperFor(&nativeA, second), first->toAtom());
    EXPECT_EQ(toplevel->findWrapper(&nativeA), first->toAtom());
    EXPECT_EQ(toplevel->findWrapper(&nativeB), undefinedAtom);
    EXPECT_EQ(toplevel->wrapperFor(&nativeB, second), second->toAtom());
}

TEST_F(ToplevelFieldsTest, CoreClassReferencesAreStoredByTheirClasses)
{
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::String), nullptr);
    toplevel->setCoreClass(Toplevel::CoreClass::String, builtin(Toplevel::kStringClassId));
    toplevel->setCoreClass(Toplevel::CoreClass::Object, objectClass);
    gc->collect();
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::String), builtin(Toplevel::kStringClassId));
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::Object), objectClass);
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::Number), nullptr);
}

TEST_F(ToplevelFieldsTest, ReadU30RefusesValuesBeyondThirtyBits)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t value;
        size_t length;
    };
    const Case cases[] = {
        {{0x05}, 5, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x03}, 0x3FFFFFFF, 5},
        // Only five bytes are read, whatever the fifth says.
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, 5},
    };
    for (const Case& c : cases) {
        const uint8_t* position = c.bytes.data();
        EXPECT_EQ(toplevel->readU30(position), c.value);
        EXPECT_EQ(size_t(position - c.bytes.data()), c.length);
    }
    const uint8_t tooLarge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x04};
    const uint8_t* position = tooLarge;
    EXPECT_EQ(verifyErrorOf([&] { toplevel->readU30(position); }), 1107);
}

} // namespace
} // namespace razuvez
