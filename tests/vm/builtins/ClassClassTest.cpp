/*
 * Checks the class object of Class: constructing it raises an error, and making it registers it
 * with the toplevel and gives it a prototype.
 */
#include <gtest/gtest.h>

#include "vm/builtins/ClassClass.h"
#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

class ClassClassTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        // The table is borrowed from another class of the fixture's block; the error message below
        // still names Class$.
        DispatchTable* classes = classTableOf("Other");
        // The traits' total size includes the C++ object, so only the remainder is requested as
        // extra space.
        classClass = static_cast<ClassClass*>(
            hold(new (gc, classes->traits()->totalSize() - sizeof(ClassClass)) ClassClass(classes)));
    }

    ClassClass* classClass = nullptr;
};

TEST_F(ClassClassTest, ConstructingClassIsRefusedNamingTheClassType)
{
    // Without a debugger the message would lack the text searched for below.
    attachDebugger();
    Atom argv[2] = {0, nullObjectAtom};
    for (int32_t argc : {0, 1}) {
        EXPECT_EQ(errorOf([&] { classClass->construct(argc, argv); }), 1115) << argc;
        EXPECT_NE(IdErrorClass::lastMessage().find("Class$ is not a constructor"), std::string::npos)
            << IdErrorClass::lastMessage();
    }
}

TEST_F(ClassClassTest, TheClassObjectIsRegisteredWithAPrototype)
{
    EXPECT_EQ(toplevel->coreClass(Toplevel::CoreClass::Class), classClass);
    ASSERT_NE(classClass->prototype(), nullptr);
    EXPECT_EQ(classClass->prototype()->delegate(), objectClass->prototype());
}

} // namespace
} // namespace razuvez
