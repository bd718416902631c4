#include <functional>
#include <map>
#include <string>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/CompiledBlock.h"
#include "vm/builtins/SealedArrayObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

// A movie's block of subclasses of Array: a sealed one, and a dynamic one
// whose length getter answers ten more than the length field.
constexpr const char* kListsDecl = R"(
package {
    public class SealedList extends Array {
        public function SealedList(...rest);
    }
    public dynamic class CountedList extends Array {
        public function CountedList(...rest);
        override public function get length():uint;
    }
}
)";

Atom listConstructor(ArrayObject*, const Atom*, int32_t, MethodEnv*) { return undefinedAtom; }

Atom listClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

uint32_t countedLength(ArrayObject* self, MethodEnv*) { return self->getLength() + 10; }

Multiname publicMember(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

Atom listsScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const Atom array = frame.getLex(publicMember(frame, "Array"));
    frame.initProperty(publicMember(frame, "SealedList"), global->toAtom(), frame.newClass(0, array));
    frame.initProperty(publicMember(frame, "CountedList"), global->toAtom(), frame.newClass(1, array));
    return undefinedAtom;
}

class ArraySubclassBlockTest : public BuiltinCoreFixture {
protected:
    // Loads the block as a movie's DoABC stub into a child domain and runs
    // its script.
    void loadLists()
    {
        std::map<std::string, const void*> code = {
            {"SealedList_iinit", reinterpret_cast<const void*>(&listConstructor)},
            {"SealedList_cinit", reinterpret_cast<const void*>(&listClassInit)},
            {"CountedList_iinit", reinterpret_cast<const void*>(&listConstructor)},
            {"CountedList_cinit", reinterpret_cast<const void*>(&listClassInit)},
            {"CountedList_length_get", reinterpret_cast<const void*>(&countedLength)},
            {"Lists_init", reinterpret_cast<const void*>(&listsScriptInit)},
        };
        const std::string failure = raisedText([&] {
            m_global = m_block.load(toplevel, "Lists.decl", kListsDecl, code, PoolObject::kNativeApiVersion);
        });
        ASSERT_EQ(failure, "");
        ASSERT_NE(m_global, nullptr);
    }

    ClassClosure* listClass(const char* name)
    {
        const Multiname multiname = publicName(name);
        const Atom value = toplevel->readProperty(m_global->toAtom(), &multiname, m_global->dispatchTable());
        return static_cast<ClassClosure*>(atomObject(value));
    }

    ArrayObject* newList(const char* name)
    {
        Atom argv[] = {nullObjectAtom};
        return atomObject(listClass(name)->construct(0, argv))->asArrayObject();
    }

    bool raises(const char* id, const std::function<void()>& body)
    {
        return raisedText(body).find(id) != std::string::npos;
    }

    static Atom n(int64_t value) { return intAtom(value); }

private:
    CompiledBlock m_block;
    VmObject* m_global = nullptr;
};

TEST_F(ArraySubclassBlockTest, ASealedSubclassOfModernContentHoldsNoElements)
{
    loadLists();
    ArrayObject* list = newList("SealedList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listBase(), ArrayObject::kNoElements);
    const Atom value = n(1);
    EXPECT_TRUE(raises("1056", [&] { list->push(&value, 1); }));
    EXPECT_TRUE(raises("1056", [&] { list->setByIndex(0, value); }));
}

TEST_F(ArraySubclassBlockTest, AnOverridingLengthIsSeenByInsertAtButNotByPush)
{
    loadLists();
    ArrayObject* list = newList("CountedList");
    ASSERT_NE(list, nullptr);
    const Atom values[] = {n(1), n(2)};
    EXPECT_EQ(list->push(values, 2), 2u);
    EXPECT_EQ(list->getLengthProperty(), 12u);
    list->insertAt(-1, n(7));
    EXPECT_EQ(list->getByIndex(11), n(7)) << "one before the getter's length";
    const uint32_t field = list->getLength();
    const Atom last = n(9);
    list->push(&last, 1);
    EXPECT_EQ(list->getByIndex(field), last) << "push appends at the length field";
}

// Content old enough to give sealed subclasses the legacy instances.
class LegacyArraySubclassBlockTest : public ArraySubclassBlockTest {
protected:
    void configure() override { core->defaultContentVersion = 3; }
};

TEST_F(LegacyArraySubclassBlockTest, ASealedSubclassKeepsItsRunButHidesItsElements)
{
    loadLists();
    ArrayObject* list = newList("SealedList");
    ASSERT_NE(list, nullptr);
    const Atom values[] = {n(1), n(2)};
    EXPECT_EQ(list->push(values, 2), 2u);
    EXPECT_EQ(list->listLength(), 2u);
    EXPECT_TRUE(raises("1069", [&] { list->getByIndex(0); }));
    EXPECT_TRUE(raises("1056", [&] { list->setByIndex(0, n(3)); }));
}

TEST_F(ArraySubclassBlockTest, ASubclassOfARestrictedBaseOfAnotherBlockCannotBeInstantiated)
{
    builtinClass(builtin::classes::Array)->instanceTraits()->setFlag(Traits::kRestrictedInheritance);
    loadLists();
    EXPECT_TRUE(raises("2012", [&] { newList("CountedList"); }));
}

} // namespace
} // namespace razuvez
