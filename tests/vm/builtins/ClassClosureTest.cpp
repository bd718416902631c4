/*
 * Exercises the behaviour that class objects share: making prototypes, constructing, calling as a
 * conversion, and testing instances. Much of it turns on the instance factory stored in the
 * instance table. While a class has no prototype, that slot holds a lazy factory; the first
 * construct sets Object's prototype and puts the saved factory back. The fixture supplies a block
 * with the classes Foo, Bar and Other, and errors are checked by their numbers.
 */
#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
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

    // Makes an object of the named class without a class object or a constructor call. It gets a
    // dispatch table of its own, so the type checks in the tests have to go by traits and not by
    // table.
    VmObject* instanceOf(std::string_view className)
    {
        auto* table = DispatchTable::create(core, resolved(className), nullptr, toplevel);
        hold(table);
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

    // A separate step after createPrototype, as it writes to the prototype made there. The
    // property refers back to the class but is kept out of enumeration.
    foo->initPrototypeConstructor();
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
    // No method was entered, so making an instance this way skips the initialiser that construct
    // would run.
    EXPECT_EQ(Entry::last().calls, 0);
}

TEST_F(ClassClosureTest, ConstructGivesAClassWithoutPrototypeObjectsPrototype)
{
    DispatchTable* instances = foo->instanceTable();
    // Foo has no prototype yet, so its table still holds the lazy factory.
    EXPECT_EQ(instances->instanceFactory(), &ClassClosure::lazyPrototypeFactory);
    Atom argv[1] = {0};
    Atom made = foo->construct(0, argv);
    // The first construct has replaced the lazy factory with the saved one, so later instances do
    // not go through it again.
    EXPECT_EQ(instances->instanceFactory(), foo->savedInstanceFactory());
    // The new object is also written to slot 0, the receiver's place in the argument array.
    EXPECT_EQ(argv[0], made);
    EXPECT_EQ(foo->prototype(), objectClass->prototype());
    EXPECT_EQ(atomObject(made)->delegate(), objectClass->prototype());

    VmObject* own = hold(objectClass->createInstance());
    foo->setPrototype(own);
    made = foo->construct(0, argv);
    EXPECT_EQ(atomObject(made)->delegate(), own);

    // Clearing the prototype brings the lazy factory back, and the next construct falls back to
    // Object's prototype as the first one did.
    foo->setPrototype(nullptr);
    EXPECT_EQ(instances->instanceFactory(), &ClassClosure::lazyPrototypeFactory);
    made = foo->construct(0, argv);
    EXPECT_EQ(atomObject(made)->delegate(), objectClass->prototype());
}

// Calling a class converts and never constructs: a fitting object comes back as the same atom,
// undefined becomes null, and any other value tried here raises error 1034.
TEST_F(ClassClosureTest, CallCoercesItsOneArgumentToTheInstanceType)
{
    const Atom fooValue = instanceOf("Foo")->toAtom();
    const Atom barValue = instanceOf("Bar")->toAtom();
    const Atom otherValue = instanceOf("Other")->toAtom();
    const struct {
        const char* what;
        Atom value;
        Atom expected;
        // Zero means that nothing is raised; otherwise the expected result is not looked at.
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
        // Slot 0 is the receiver, so three slots are enough for the larger count of two arguments.
        Atom argv[3] = {0, nullObjectAtom, nullObjectAtom};
        EXPECT_EQ(errorOf([&] { foo->call(argc, argv); }), 1112) << argc;
        EXPECT_NE(IdErrorClass::lastMessage().find("Expected 1, got " + std::to_string(argc)), std::string::npos)
            << IdErrorClass::lastMessage();
    }
}

TEST_F(ClassClosureTest, ToStringNamesTheClassAndDebugOutputTheClassTraits)
{
    // The two texts come from different traits: the script's form uses the instance type's name,
    // Foo, and the debug form the class type's name, Foo$.
    EXPECT_EQ(text(foo->toObjectString()), "[class Foo]");
    StringOutputBuffer buffer(gc);
    TextWriter writer(&buffer);
    foo->debugFormat(writer);
    EXPECT_STREQ(buffer.text(), "Foo$");
}

TEST_F(ClassClosureTest, FactoriesOfClassesWithoutInstancesRefuseToMakeOne)
{
    attachDebugger();
    const struct {
        const char* what;
        InstanceFactory factory;
        int32_t error;
        const char* argument;
    } cases[] = {
        {"a class that makes its instances itself", &ClassClosure::impossibleInstanceFactory, 1107, ""},
        {"a class that is not instantiable", &ClassClosure::refuseInstanceFactory, 2012, "Foo$ class"},
    };
    for (const auto& c : cases) {
        Atom argv[1] = {0};
        // The factory is passed in directly, so Foo stands in for classes that would have it
        // installed.
        EXPECT_EQ(errorOf([&] { foo->constructWithCreator(c.factory, 0, argv); }), c.error) << c.what;
        EXPECT_NE(IdErrorClass::lastMessage().find(c.argument), std::string::npos) << IdErrorClass::lastMessage();
    }
}

// A class object whose construct answers a value of its choosing. It adds no
// field of its own: the class traits lay out what follows ClassClosure.
class AnsweringClass : public ClassClosure {
public:
    explicit AnsweringClass(DispatchTable* table) : ClassClosure(table, &plainObjectFactory) {}
    Atom construct(int32_t, Atom*) override { return answer; }

    // An object answered is held by the test.
    static inline Atom answer = 0;
};

TEST_F(ClassClosureTest, ConstructObjectRefusesAnAnswerThatIsNotAnObject)
{
    VmObject* object = hold(objectClass->createInstance());
    // Null is refused as well as the primitives; of the four answers just the real object is
    // passed on by constructObject.
    for (Atom answer : {intAtom(3), nullObjectAtom, undefinedAtom, object->toAtom()}) {
        AnsweringClass::answer = answer;
        // The size is reckoned from ClassClosure, which holds because AnsweringClass adds no
        // field. Foo's dispatch table is reused, so the new object has Foo's class traits.
        auto* answering = static_cast<AnsweringClass*>(
            hold(new (gc, foo->traits()->totalSize() - sizeof(ClassClosure)) AnsweringClass(foo->dispatchTable())));
        VmObject* made = nullptr;
        EXPECT_EQ(errorOf([&] { made = answering->constructObject(); }), answer == object->toAtom() ? 0 : 2012)
            << answer;
        if (answer == object->toAtom()) {
            EXPECT_EQ(made, object);
        }
    }
    // The answer is static and outlives the test, so it is reset to keep no reference to an object
    // of this core.
    AnsweringClass::answer = 0;
}

TEST_F(ClassClosureTest, ASubclassOfARestrictedClassOfTheSameBlockKeepsItsFactory)
{
    // Set before Bar's class object is made, since its factory is chosen at that time. Foo and Bar
    // come from the same block, so the restriction does not apply to Bar.
    instance("Foo")->setFlag(Traits::kRestrictedInheritance);
    ClassClosure* bar = classObject("Bar", foo->instanceTable());
    EXPECT_EQ(bar->savedInstanceFactory(), &ClassClosure::plainObjectFactory);
    // With a null first argument the factory passed in comes back unchanged.
    EXPECT_EQ(ClassClosure::chooseInstanceFactory(nullptr, &ClassClosure::plainObjectFactory),
              &ClassClosure::plainObjectFactory);
}

TEST_F(ClassClosureTest, AClassFactoryThatStoredNoFactoryGetsPlainObjects)
{
    // Bar's instance table starts with the slot of Foo's, which holds the
    // lazy factory now that Foo's class object exists.
    Traits* ct = classTraits("Bar");
    // Done before the dispatch table is created from these traits.
    ct->resolveTraitsSignatures(toplevel);
    DispatchTable* classes = DispatchTable::create(core, ct, nullptr, toplevel);
    classes->setInstanceTable(DispatchTable::create(core, resolved("Bar"), foo->instanceTable(), toplevel));
    // The precondition of the test: the slot copied from Foo is already filled, though no factory
    // was ever chosen for Bar.
    ASSERT_EQ(classes->instanceTable()->instanceFactory(), &ClassClosure::lazyPrototypeFactory);
    auto* bar =
        static_cast<ClassClosure*>(hold(new (gc, ct->totalSize() - sizeof(ClassClosure)) ClassClosure(classes)));

    // The copied lazy factory must not be taken for Bar's own. The first construct puts the saved
    // factory back into the table, so it has to be one that makes objects.
    EXPECT_EQ(bar->savedInstanceFactory(), &ClassClosure::plainObjectFactory);
    Atom argv[1] = {0};
    // The object has Bar's traits although the slot was copied from Foo: the plain factory builds
    // from the table of the class being constructed.
    EXPECT_EQ(atomObject(bar->construct(0, argv))->traits(), instance("Bar"));
}

TEST_F(ClassClosureTest, PrototypeAccessorsOfScript)
{
    // A missing prototype reads as undefined in script, and reading it does not create one.
    EXPECT_EQ(ClassClosure::getPrototypeAtom(foo, env), undefinedAtom);
    VmObject* own = hold(objectClass->createInstance());
    ClassClosure::setPrototypeAtom(foo, own->toAtom(), env);
    EXPECT_EQ(ClassClosure::getPrototypeAtom(foo, env), own->toAtom());

    // A refused value leaves the prototype as it was.
    for (Atom refused : {intAtom(1), stringAtom("p"), trueAtom}) {
        // Primitives are refused with error 1049, whether number, string or boolean.
        EXPECT_EQ(errorOf([&] { ClassClosure::setPrototypeAtom(foo, refused, env); }), 1049) << refused;
        EXPECT_EQ(foo->prototype(), own);
    }
    for (Atom clearing : {nullObjectAtom, undefinedAtom}) {
        // Set again in each round, because the round before left the prototype cleared and the
        // check would then prove nothing.
        ClassClosure::setPrototypeAtom(foo, own->toAtom(), env);
        ClassClosure::setPrototypeAtom(foo, clearing, env);
        EXPECT_EQ(foo->prototype(), nullptr) << clearing;
        // Clearing from script has the same effect on the instance table as setPrototype(nullptr).
        EXPECT_EQ(foo->instanceTable()->instanceFactory(), &ClassClosure::lazyPrototypeFactory) << clearing;
    }
}

TEST_F(ClassClosureTest, IsInstanceAndAsInstanceTestTheInstanceType)
{
    const Atom fooValue = instanceOf("Foo")->toAtom();
    const Atom barValue = instanceOf("Bar")->toAtom();
    const Atom otherValue = instanceOf("Other")->toAtom();
    EXPECT_TRUE(foo->isInstance(fooValue));
    EXPECT_TRUE(foo->isInstance(barValue));
    EXPECT_FALSE(foo->isInstance(otherValue));
    // Null is not an instance of Foo, although calling Foo with null accepts it.
    EXPECT_FALSE(foo->isInstance(nullObjectAtom));
    EXPECT_EQ(foo->asInstance(barValue), barValue);
    // asInstance answers null for an unrelated object, where calling the class raises error 1034.
    EXPECT_EQ(foo->asInstance(otherValue), nullObjectAtom);
}

} // namespace
} // namespace razuvez
