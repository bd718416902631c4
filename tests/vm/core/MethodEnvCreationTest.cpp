#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

class MethodEnvCreationTest : public ClassObjectFixture {
protected:
    // Scope types of a class definition in the running method: the class
    // chain captures one value, the instance chain adds the class object.
    void prepareDefinition(std::string_view className)
    {
        Traits* ct = classTraits(className);
        Traits* it = resolved(className);
        ct->resolveTraitsSignatures(toplevel);
        const uintptr_t scopeType = reinterpret_cast<uintptr_t>(core->objectTraits());
        ScopeTypes* classTypes = ScopeTypes::create(gc, ct, envTypes, &scopeType, 1, nullptr, nullptr);
        ct->setDeclaringScope(classTypes);
        it->setDeclaringScope(ScopeTypes::create(gc, it, classTypes, nullptr, 0, ct, nullptr));
        // Resolved first, with a machine entry: the recording invoker stays.
        for (MethodInfo* init : {ct->init(), it->init()}) {
            init->resolveSignature(toplevel);
            init->setEntries(&Entry::record, reinterpret_cast<const void*>(&Entry::record));
        }
    }

    ClassClosure* define(std::string_view className, ClassClosure* base)
    {
        // The definition leaves the base class as the innermost scope.
        Atom scopeValues[1] = {(base ? base : objectClass)->toAtom()};
        return static_cast<ClassClosure*>(hold(env->newClass(classTraits(className), base, env->scope(), scopeValues)));
    }
};

TEST_F(MethodEnvCreationTest, NewObjectStoresEachPairUnderItsInternedName)
{
    Atom values[4] = {stringAtom("a"), intAtom(1), stringAtom("b"), intAtom(2)};
    VmObject* object = hold(env->newObject(&values[3], 2));
    EXPECT_EQ(object->delegate(), objectClass->prototype());
    EXPECT_EQ(object->getByAtom(stringAtom("a")), intAtom(1));
    EXPECT_EQ(object->getByAtom(stringAtom("b")), intAtom(2));
}

TEST_F(MethodEnvCreationTest, NewObjectRefusesANameThatIsNotAString)
{
    for (Atom name : {intAtom(1), nullObjectAtom, undefinedAtom}) {
        Atom values[2] = {name, intAtom(1)};
        EXPECT_EQ(errorOf([&] { env->newObject(&values[1], 1); }), 1009) << name;
    }
}

TEST_F(MethodEnvCreationTest, NewFunctionLinksTheFunctionAndItsOwnPrototype)
{
    MethodInfo* m = pool->methodAt(int32_t(functionMethod));
    m->makeFunction(toplevel, ScopeTypes::create(gc, instance("Function"), envTypes, nullptr, 0, nullptr, nullptr));
    FunctionObject* function = static_cast<FunctionObject*>(hold(env->newFunction(m, nullptr)));
    ClassClosure* functionClass = ClassClosure::builtinClass(toplevel, ClassClosure::kFunctionClassId);

    EXPECT_EQ(function->delegate(), functionClass->prototype());
    VmObject* prototype = function->prototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->delegate(), objectClass->prototype());
    const Atom constructor = stringAtom("constructor");
    EXPECT_EQ(prototype->getByAtom(constructor), function->toAtom());
    EXPECT_FALSE(prototype->isEnumerableByAtom(constructor));
    EXPECT_EQ(function->callEnvironment()->method(), m);
}

TEST_F(MethodEnvCreationTest, NewClassChainsThePrototypesAndRunsTheClassInitialiser)
{
    prepareDefinition("Foo");
    prepareDefinition("Bar");
    ClassClosure* foo = define("Foo", objectClass);
    ClassClosure* bar = define("Bar", foo);
    ClassClosure* classClass = ClassClosure::builtinClass(toplevel, ClassClosure::kClassClassId);

    EXPECT_EQ(Entry::last().calls, 2);
    EXPECT_EQ(Entry::last().receiver, bar->toAtom());
    EXPECT_EQ(Entry::last().argc, 0);
    EXPECT_EQ(bar->delegate(), classClass->prototype());
    EXPECT_EQ(bar->prototype()->delegate(), foo->prototype());
    EXPECT_EQ(foo->prototype()->delegate(), objectClass->prototype());
    EXPECT_EQ(bar->prototype()->getByAtom(stringAtom("constructor")), bar->toAtom());
    EXPECT_FALSE(bar->prototype()->isEnumerableByAtom(stringAtom("constructor")));
    EXPECT_EQ(bar->instanceTraits(), instance("Bar"));

    Atom argv[1] = {0};
    const Atom made = bar->construct(0, argv);
    EXPECT_EQ(atomObject(made)->delegate(), bar->prototype());
    EXPECT_EQ(Entry::last().receiver, made);
}

int madeByBaseFactory = 0;

VmObject* countingFactory(ClassClosure* classObject)
{
    ++madeByBaseFactory;
    return ClassClosure::plainObjectFactory(classObject);
}

TEST_F(MethodEnvCreationTest, NewClassInheritsTheInstanceFactoryOfItsBase)
{
    prepareDefinition("Bar");
    DispatchTable* fooClassTable = classObject("Foo", objectClass->instanceTable())->dispatchTable();
    // The whole layout of the class object, whose traits place its dynamic
    // table after the native part.
    auto* foo = static_cast<ClassClosure*>(hold(new (gc, fooClassTable->traits()->totalSize() - sizeof(ClassClosure))
                                                    ClassClosure(fooClassTable, &countingFactory)));
    foo->createPrototype();
    ClassClosure* bar = define("Bar", foo);
    EXPECT_EQ(bar->savedInstanceFactory(), &countingFactory);

    madeByBaseFactory = 0;
    Atom argv[1] = {0};
    bar->construct(0, argv);
    EXPECT_EQ(madeByBaseFactory, 1);
}

TEST_F(MethodEnvCreationTest, NewClassOfObjectOrClassAnswersTheExistingClassObject)
{
    EXPECT_EQ(env->newClass(classTraits("Object"), nullptr, env->scope(), nullptr), objectClass);
    EXPECT_EQ(env->newClass(classTraits("Class"), objectClass, env->scope(), nullptr),
              ClassClosure::builtinClass(toplevel, ClassClosure::kClassClassId));
}

TEST_F(MethodEnvCreationTest, NewClassRefusesABaseOtherThanTheDeclaredOne)
{
    prepareDefinition("Foo");
    prepareDefinition("Bar");
    prepareDefinition("Other");
    ClassClosure* foo = define("Foo", objectClass);
    ClassClosure* other = define("Other", objectClass);
    const struct {
        const char* what;
        const char* className;
        ClassClosure* base;
        int32_t error;
    } cases[] = {
        {"no base for a class with a base", "Bar", nullptr, 1009},
        {"another base than the declared one", "Bar", other, 1108},
        {"a subclass's base for an Object subclass", "Other", foo, 1108},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { define(c.className, c.base); }), c.error) << c.what;
}

TEST_F(MethodEnvCreationTest, ActivationObjectsShareOneTableAndOnlyNewActivationRunsTheInitialiser)
{
    MethodInfo* m = pool->methodAt(int32_t(activationMethod));
    MethodEnv* activationEnv = MethodEnv::create(gc, m, env->scope());
    hold(activationEnv);
    VmObject* first = hold(activationEnv->newActivationObject());
    // The table's resolution gives the activation Traits their initialiser.
    MethodInfo* init = first->dispatchTable()->initEnv()->method();
    init->setEntries(&Entry::record, reinterpret_cast<const void*>(&Entry::record));
    EXPECT_EQ(Entry::last().calls, 0);
    VmObject* second = hold(activationEnv->newActivation());
    EXPECT_EQ(Entry::last().calls, 1);
    EXPECT_EQ(Entry::last().receiver, second->toAtom());

    EXPECT_EQ(first->traits(), m->activationTraits());
    EXPECT_EQ(first->delegate(), nullptr);
    EXPECT_EQ(second->dispatchTable(), first->dispatchTable());
    EXPECT_NE(first, second);
}

TEST_F(MethodEnvCreationTest, ActivationOfAMethodWithoutActivationTraitsIsRefused)
{
    EXPECT_EQ(errorOf([&] { env->newActivation(); }), 1107);
}

TEST_F(MethodEnvCreationTest, CatchScopeOfObjectIsAPlainObjectElseAnObjectWithoutDelegate)
{
    VmObject* plain = hold(env->newCatchScope(core->objectTraits()));
    EXPECT_EQ(plain->dispatchTable(), objectClass->instanceTable());
    EXPECT_EQ(plain->delegate(), objectClass->prototype());

    VmObject* typed = hold(env->newCatchScope(resolved("Other")));
    EXPECT_EQ(typed->traits(), instance("Other"));
    EXPECT_EQ(typed->delegate(), nullptr);
    EXPECT_TRUE(typed->dispatchTable()->isResolved());
}

} // namespace
} // namespace razuvez
