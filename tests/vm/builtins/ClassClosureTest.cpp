#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

class ClassClosureTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        foo = classObject("Foo", objectClass->instanceTable());
    }

    VmObject* instanceOf(std::string_view className)
    {
        auto* table = DispatchTable::create(core, resolved(className), nullptr, toplevel);
        held.at(heldCount++) = table;
        return hold(VmObject::create(gc, table, nullptr));
    }

    ClassClosure* foo = nullptr;
};

TEST_F(ClassClosureTest, PrototypeIsAPlainObjectWithAHiddenConstructor)
{
    foo->createPrototype();
    VmObject* prototype = foo->prototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->delegate(), objectClass->prototype());
    EXPECT_EQ(prototype->traits(), core->objectTraits());

    foo->setupPrototypeConstructor();
    const Atom constructor = stringAtom("constructor");
    EXPECT_EQ(prototype->getByAtom(constructor), foo->toAtom());
    EXPECT_FALSE(prototype->isEnumerableByAtom(constructor));
}

TEST_F(ClassClosureTest, CreateInstanceDelegatesToThePrototypeAndRunsNothing)
{
    foo->createPrototype();
    VmObject* instance = foo->createInstance();
    EXPECT_EQ(instance->dispatchTable(), foo->instanceTable());
    EXPECT_EQ(instance->delegate(), foo->prototype());
    EXPECT_EQ(Entry::last().calls, 0);
}

TEST_F(ClassClosureTest, ConstructGivesAClassWithoutPrototypeObjectsPrototype)
{
    Atom argv[1] = {0};
    Atom made = foo->construct(0, argv);
    EXPECT_EQ(argv[0], made);
    EXPECT_EQ(foo->prototype(), objectClass->prototype());
    EXPECT_EQ(atomObject(made)->delegate(), objectClass->prototype());

    VmObject* own = hold(objectClass->createInstance());
    foo->setPrototype(own);
    made = foo->construct(0, argv);
    EXPECT_EQ(atomObject(made)->delegate(), own);

    foo->setPrototype(nullptr);
    made = foo->construct(0, argv);
    EXPECT_EQ(atomObject(made)->delegate(), objectClass->prototype());
}

TEST_F(ClassClosureTest, CallCoercesItsOneArgumentToTheInstanceType)
{
    const Atom fooValue = instanceOf("Foo")->toAtom();
    const Atom barValue = instanceOf("Bar")->toAtom();
    const Atom otherValue = instanceOf("Other")->toAtom();
    const struct {
        const char* what;
        Atom value;
        Atom expected;
        int32_t error;
    } cases[] = {
        {"an instance", fooValue, fooValue, 0},
        {"an instance of a subclass", barValue, barValue, 0},
        {"null", nullObjectAtom, nullObjectAtom, 0},
        {"undefined", undefinedAtom, nullObjectAtom, 0},
        {"an unrelated object", otherValue, 0, 1034},
        {"a string", stringAtom("x"), 0, 1034},
    };
    for (const auto& c : cases) {
        Atom argv[2] = {0, c.value};
        Atom result = 0;
        EXPECT_EQ(errorOf([&] { result = foo->call(1, argv); }), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(result, c.expected) << c.what;
        }
    }
}

TEST_F(ClassClosureTest, CallWithOtherThanOneArgumentIsRefused)
{
    attachDebugger();
    for (int32_t argc : {0, 2}) {
        Atom argv[3] = {0, nullObjectAtom, nullObjectAtom};
        EXPECT_EQ(errorOf([&] { foo->call(argc, argv); }), 1112) << argc;
        EXPECT_NE(IdErrorClass::lastMessage().find("Expected 1, got " + std::to_string(argc)), std::string::npos)
            << IdErrorClass::lastMessage();
    }
}

TEST_F(ClassClosureTest, ToStringNamesTheClass)
{
    EXPECT_EQ(text(foo->toString()), "[class Foo]");
}

} // namespace
} // namespace razuvez
