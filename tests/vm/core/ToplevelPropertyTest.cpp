#include <gtest/gtest.h>

#include "ToplevelFixture.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

using ToplevelPropertyTest = ToplevelFixture;

TEST_F(ToplevelPropertyTest, ReadFollowsTheBindingKind)
{
    VmObject* w = newWidget();
    const Atom self = w->toAtom();
    w->writeSlot(slotIndexOf(bindingOf("Widget", "v")), intAtom(7));
    w->writeSlot(slotIndexOf(bindingOf("Widget", "k")), intAtom(9));
    Invocations::current().answers[widgetMethod("g")] = intAtom(11);
    Invocations::current().answers[widgetMethod("gs")] = intAtom(12);

    struct Case {
        const char* member;
        Atom value;
        const char* error;
    };
    const Case cases[] = {
        {"v", intAtom(7), ""},
        {"k", intAtom(9), ""},
        {"g", intAtom(11), ""},
        {"gs", intAtom(12), ""},
        {"s", 0, "ReferenceError 1077"},
        {"absent", 0, "ReferenceError 1069"},
    };
    for (const Case& c : cases) {
        const Multiname name = publicName(c.member);
        Atom value = 0;
        EXPECT_EQ(raised([&] { value = toplevel->readProperty(self, &name, widgetTable); }), c.error) << c.member;
        if (!*c.error) {
            EXPECT_EQ(value, c.value) << c.member;
        }
    }
    // Getters run on the object read from, with no arguments.
    ASSERT_EQ(Invocations::current().calls.size(), 2u);
    EXPECT_EQ(Invocations::current().calls[0].receiver, self);
    EXPECT_EQ(Invocations::current().calls[0].argc, 0);
}

TEST_F(ToplevelPropertyTest, ReadingAMethodGivesItsClosureOverTheObjectOncePerObject)
{
    VmObject* w = newWidget();
    const Multiname name = publicName("m");
    const Atom first = toplevel->readProperty(w->toAtom(), &name, widgetTable);
    ASSERT_TRUE(isObjectAtom(first));
    hold(atomObject(first));
    MethodClosure* closure = atomObject(first)->asMethodClosure();
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->effectiveReceiver(), w->toAtom());
    EXPECT_EQ(toplevel->readProperty(w->toAtom(), &name, widgetTable), first);
    EXPECT_NE(toplevel->readProperty(newWidget()->toAtom(), &name, widgetTable), first);
}

TEST_F(ToplevelPropertyTest, WriteFollowsTheBindingKind)
{
    VmObject* w = newWidget();
    const Atom self = w->toAtom();
    struct Case {
        const char* member;
        const char* error;
    };
    const Case cases[] = {
        {"v", ""},
        {"k", "ReferenceError 1074"},
        {"g", "ReferenceError 1074"},
        {"m", "ReferenceError 1037"},
        {"s", ""},
        {"gs", ""},
        {"absent", "ReferenceError 1056"},
    };
    for (const Case& c : cases) {
        const Multiname name = publicName(c.member);
        EXPECT_EQ(raised([&] { toplevel->writeProperty(self, &name, intAtom(5), widgetTable); }), c.error)
            << c.member;
    }
    EXPECT_EQ(w->readSlot(slotIndexOf(bindingOf("Widget", "v"))), intAtom(5));
    // Setters (the accessor's second method) run with the value as their one argument.
    const auto& calls = Invocations::current().calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, widgetMethod("s", true));
    EXPECT_EQ(calls[1].method, widgetMethod("gs", true));
    for (const auto& call : calls) {
        EXPECT_EQ(call.receiver, self);
        EXPECT_EQ(call.argc, 1);
        EXPECT_EQ(call.firstArgument, intAtom(5));
    }
}

TEST_F(ToplevelPropertyTest, UndeclaredPropertiesOfANumberAreLookedUpOnItsClassPrototypes)
{
    VmObject* numberPrototype = builtin(Toplevel::kNumberClassId)->prototype();
    numberPrototype->setByAtom(str("answer"), intAtom(42));
    objectClass->prototype()->setByAtom(intAtom(7), str("seven"));
    const Atom five = intAtom(5);
    DispatchTable* numbers = toplevel->toDispatchTable(five);

    const Multiname answer = publicName("answer");
    const Multiname seven = publicName("7");
    const Multiname absent = publicName("absent");
    EXPECT_EQ(toplevel->readProperty(five, &answer, numbers), intAtom(42));
    EXPECT_EQ(toplevel->readProperty(five, &seven, numbers), str("seven"));
    EXPECT_EQ(raised([&] { toplevel->readProperty(five, &absent, numbers); }), "ReferenceError 1069");
    EXPECT_EQ(raised([&] { toplevel->writeProperty(five, &answer, intAtom(1), numbers); }), "ReferenceError 1056");
}

TEST_F(ToplevelPropertyTest, PrimitivesUseTheInstanceTablesOfTheirClasses)
{
    struct Case {
        Atom value;
        uint32_t classId;
    };
    const Case cases[] = {
        {intAtom(3), Toplevel::kNumberClassId},
        {core->atomFromDouble(0.5), Toplevel::kNumberClassId},
        {str("s"), Toplevel::kStringClassId},
        {trueAtom, Toplevel::kBooleanClassId},
        {core->publicNamespace()->toAtom(), Toplevel::kNamespaceClassId},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toplevel->toDispatchTable(c.value), builtin(c.classId)->instanceTable()) << c.classId;
        EXPECT_EQ(toplevel->protoOf(c.value), builtin(c.classId)->prototype()) << c.classId;
    }
    VmObject* w = newWidget();
    EXPECT_EQ(toplevel->toDispatchTable(w->toAtom()), widgetTable);
    EXPECT_EQ(raised([&] { toplevel->toDispatchTable(undefinedAtom); }), "TypeError 1010");
    EXPECT_EQ(raised([&] { toplevel->toDispatchTable(nullObjectAtom); }), "TypeError 1009");
    EXPECT_EQ(raised([&] { toplevel->protoOf(nullStringAtom); }), "TypeError 1009");
}

// An object that notes the has-by-index questions it is asked.
class IndexProbe : public VmObject {
public:
    using VmObject::VmObject;

    bool hasByIndex(uint32_t index) override
    {
        asked.push_back(index);
        return index == 3;
    }

    std::vector<uint32_t> asked;
};

TEST_F(ToplevelPropertyTest, InAsksFixedBindingsThenTheDynamicChain)
{
    VmObject* w = newWidget();
    widgetClass->prototype()->setByAtom(str("shared"), intAtom(1));
    builtin(Toplevel::kStringClassId)->prototype()->setByAtom(str("trim"), intAtom(1));
    struct Case {
        Atom name;
        Atom object;
        bool expected;
    };
    const Case cases[] = {
        {str("m"), w->toAtom(), true},
        {str("v"), w->toAtom(), true},
        {str("shared"), w->toAtom(), true},
        {str("absent"), w->toAtom(), false},
        {str("trim"), str("text"), true},
        {str("absent"), intAtom(1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toplevel->hasProperty(c.name, c.object), c.expected) << describe(c.name);
    EXPECT_EQ(raised([&] { toplevel->hasProperty(str("x"), undefinedAtom); }), "TypeError 1010");
}

TEST_F(ToplevelPropertyTest, InWithAnIndexAsksOnlyTheHasByIndexOperation)
{
    auto* probe = hold(new (gc) IndexProbe(plainTable, nullptr));
    EXPECT_TRUE(toplevel->hasProperty(intAtom(3), probe->toAtom()));
    EXPECT_FALSE(toplevel->hasProperty(intAtom(4), probe->toAtom()));
    EXPECT_EQ(probe->asked, (std::vector<uint32_t>{3, 4}));
}

TEST_F(ToplevelPropertyTest, InstanceOfWalksTheValuesPrototypeChain)
{
    VmObject* w = newWidget();
    const Atom widgets = widgetClass->toAtom();
    const Atom objects = objectClass->toAtom();
    const Atom numbers = builtin(Toplevel::kNumberClassId)->toAtom();
    struct Case {
        Atom value;
        Atom type;
        Atom expected;
    };
    const Case cases[] = {
        {w->toAtom(), widgets, trueAtom},
        {w->toAtom(), objects, trueAtom},
        {w->toAtom(), numbers, falseAtom},
        {intAtom(5), numbers, trueAtom},
        {intAtom(5), objects, trueAtom},
        {str("s"), numbers, falseAtom},
        {nullObjectAtom, objects, falseAtom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toplevel->instanceOf(c.value, c.type), c.expected);
    EXPECT_EQ(raised([&] { toplevel->instanceOf(undefinedAtom, objects); }), "TypeError 1010");
    EXPECT_EQ(raised([&] { toplevel->instanceOf(w->toAtom(), w->toAtom()); }), "TypeError 1040");
    EXPECT_EQ(raised([&] { toplevel->instanceOf(w->toAtom(), intAtom(1)); }), "TypeError 1040");
}

TEST_F(ToplevelPropertyTest, ClassInstanceTraitsAcceptsOnlyClasses)
{
    EXPECT_EQ(toplevel->classInstanceTraits(widgetClass->toAtom()), instance("Widget"));
    EXPECT_EQ(raised([&] { toplevel->classInstanceTraits(undefinedAtom); }), "TypeError 1010");
    EXPECT_EQ(raised([&] { toplevel->classInstanceTraits(intAtom(1)); }), "TypeError 1009");
    EXPECT_EQ(raised([&] { toplevel->classInstanceTraits(newWidget()->toAtom()); }), "TypeError 1041");
}

TEST_F(ToplevelPropertyTest, CallFollowsTheBindingKind)
{
    VmObject* w = newWidget();
    const Atom self = w->toAtom();
    Callable* function = newCallable(intAtom(99));
    Invocations::current().answers[widgetMethod("m")] = intAtom(1);
    Invocations::current().answers[widgetMethod("g")] = function->toAtom();
    Invocations::current().answers[widgetMethod("gs")] = intAtom(3);
    const uint32_t v = slotIndexOf(bindingOf("Widget", "v"));

    struct Case {
        const char* member;
        Atom slotValue;
        Atom result;
        const char* error;
    };
    const Case cases[] = {
        {"m", 0, intAtom(1), ""},
        {"v", function->toAtom(), intAtom(99), ""},
        {"v", intAtom(4), 0, "TypeError 1006"},
        {"g", 0, intAtom(99), ""},
        {"gs", 0, 0, "TypeError 1006"},
        {"s", 0, 0, "ReferenceError 1077"},
    };
    for (const Case& c : cases) {
        if (c.slotValue)
            w->writeSlot(v, c.slotValue);
        const Multiname name = publicName(c.member);
        Atom argv[2] = {nullObjectAtom, intAtom(8)};
        Atom result = 0;
        const Binding binding = toplevel->getBinding(widgetTable->traits(), name);
        EXPECT_EQ(raised([&] { result = toplevel->callByBinding(self, &name, 1, argv, widgetTable, binding); }),
                  c.error)
            << c.member;
        if (!*c.error) {
            EXPECT_EQ(result, c.result) << c.member;
        }
    }
    // The method ran on the base with the argument.
    const auto& first = Invocations::current().calls.front();
    EXPECT_EQ(first.method, widgetMethod("m"));
    EXPECT_EQ(first.receiver, self);
    EXPECT_EQ(first.argc, 1);
    EXPECT_EQ(first.firstArgument, intAtom(8));
    EXPECT_EQ(function->calls, 2);
}

TEST_F(ToplevelPropertyTest, CallingAnUndeclaredNameOfAPrimitiveUsesItsClassPrototype)
{
    Callable* function = newCallable(intAtom(6));
    builtin(Toplevel::kStringClassId)->prototype()->setByAtom(str("shout"), function->toAtom());
    const Atom base = str("abc");
    const Multiname shout = publicName("shout");
    const Multiname absent = publicName("absent");
    Atom argv[1] = {base};
    DispatchTable* strings = toplevel->toDispatchTable(base);
    EXPECT_EQ(toplevel->callByBinding(base, &shout, 0, argv, strings, kBindingNone), intAtom(6));
    EXPECT_EQ(function->receiver, base);
    EXPECT_EQ(raised([&] { toplevel->callByBinding(base, &absent, 0, argv, strings, kBindingNone); }),
              "TypeError 1006");
}

TEST_F(ToplevelPropertyTest, PublicPropertiesUseTheObjectsOwnTable)
{
    VmObject* w = newWidget();
    toplevel->setPublicProperty(w->toAtom(), intern("v"), intAtom(2));
    EXPECT_EQ(toplevel->getPublicProperty(w->toAtom(), intern("v")), intAtom(2));
    EXPECT_EQ(raised([&] { toplevel->setPublicProperty(w->toAtom(), intern("k"), intAtom(2)); }),
              "ReferenceError 1074");
}

} // namespace
} // namespace razuvez
