#include <map>
#include <string>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/CompiledBlock.h"
#include "vm/exec/BlockClasses.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {
// Its own namespace, as the folder's tests are compiled together.
namespace blockclasses {

// Two scripts: the first defines Later, which nothing needs until First
// reaches it by its index; the second, the entry script, defines First.
constexpr const char* kBlockDecl = R"(
[Index(0)] script LaterScript {
    package {
        [Index(0)] public class Later {
            public function Later();
        }
    }
}
[Index(1)] script FirstScript {
    package {
        [Index(1)] public class First {
            public function First();
            public static function reach(index:int):Object;
        }
    }
}
)";

int laterScriptRuns = 0;

Multiname publicMember(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

Atom defineIn(VmObject* global, MethodEnv* env, int32_t classIndex, const char* name)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const Atom object = frame.getLex(publicMember(frame, "Object"));
    frame.initProperty(publicMember(frame, name), global->toAtom(), frame.newClass(classIndex, object));
    return undefinedAtom;
}

Atom laterScriptInit(VmObject* global, MethodEnv* env)
{
    ++laterScriptRuns;
    return defineIn(global, env, 0, "Later");
}

Atom firstScriptInit(VmObject* global, MethodEnv* env) { return defineIn(global, env, 1, "First"); }

Atom nothing(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom reach(VmObject*, int32_t index, MethodEnv* env)
{
    CompiledFrame frame(env);
    return blockClass(frame, index)->toAtom();
}

class BlockClassesTest : public BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        BuiltinCoreFixture::SetUp();
        laterScriptRuns = 0;
        const std::map<std::string, const void*> code = {
            {"LaterScript_init", reinterpret_cast<const void*>(&laterScriptInit)},
            {"FirstScript_init", reinterpret_cast<const void*>(&firstScriptInit)},
            {"Later_iinit", reinterpret_cast<const void*>(&nothing)},
            {"Later_cinit", reinterpret_cast<const void*>(&nothing)},
            {"First_iinit", reinterpret_cast<const void*>(&nothing)},
            {"First_cinit", reinterpret_cast<const void*>(&nothing)},
            {"First_static_reach", reinterpret_cast<const void*>(&reach)},
        };
        const std::string failure = raisedText([&] {
            global = block.load(toplevel, "Block.decl", kBlockDecl, code, PoolObject::kNativeApiVersion);
        });
        ASSERT_EQ(failure, "");
        ASSERT_NE(global, nullptr);
    }

    // First.reach(index), or the text of what it raised.
    std::string reachText(int32_t index, Atom& reached)
    {
        return raisedText([&] {
            const Multiname first = publicName("First");
            const Atom firstClass = toplevel->readProperty(global->toAtom(), &first, global->dispatchTable());
            const Multiname reachName = publicName("reach");
            const Atom function = toplevel->readProperty(firstClass, &reachName, atomObject(firstClass)->dispatchTable());
            Atom argv[2] = {firstClass, intAtom(index)};
            reached = atomObject(function)->call(1, argv);
        });
    }

    CompiledBlock block;
    VmObject* global = nullptr;
};

TEST_F(BlockClassesTest, AClassIsReachedByItsIndexAfterItsScriptRanOnce)
{
    EXPECT_EQ(laterScriptRuns, 0);
    Atom first = undefinedAtom;
    ASSERT_EQ(reachText(0, first), "");
    EXPECT_EQ(laterScriptRuns, 1) << "the first reach runs the defining script";
    Atom again = undefinedAtom;
    ASSERT_EQ(reachText(0, again), "");
    EXPECT_EQ(again, first);
    EXPECT_EQ(laterScriptRuns, 1);
    EXPECT_EQ(static_cast<ClassClosure*>(atomObject(first))->instanceTraits()->name(), core->internCString("Later"));

    Atom outside = undefinedAtom;
    EXPECT_NE(reachText(2, outside).find("1107"), std::string::npos) << "an index beyond the block";
}

} // namespace blockclasses
} // namespace
} // namespace razuvez
