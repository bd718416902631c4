// Two scripts whose initialisers reach each other's class, in a movie of
// interpreted code: a class whose base is read while the base's script is
// still running fails, leaves nothing behind and is made anew by the next
// lookup.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameFixture.h"
#include "tools/abc/AbcBuilder.h"
#include "tools/abc/CodeBuilder.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/core/Opcodes.h"

namespace vyr::game::test {
namespace {

using abcasm::CodeBuilder;

// class Base {}                 in the entry script, which first reads Derived
// class Derived extends Base {} in the other script
class CycleBlock {
public:
    std::vector<uint8_t> bytes()
    {
        const uint32_t base = name("Base");
        const uint32_t derived = name("Derived");
        addClass(base, name("Object"));
        addClass(derived, base);

        CodeBuilder derivedScript;
        beginScript(derivedScript, "Derived's script runs");
        derivedScript.op(razuvez::OP_getlex, {base}).op(razuvez::OP_pushscope);
        derivedScript.op(razuvez::OP_getlex, {base}).op(razuvez::OP_newclass, {1});
        derivedScript.op(razuvez::OP_popscope).op(razuvez::OP_popscope);
        derivedScript.op(razuvez::OP_initproperty, {derived}).op(razuvez::OP_returnvoid);
        m_abc.addScript(method(derivedScript), {abcasm::Trait::classSlot(derived, 1)});

        CodeBuilder baseScript;
        baseScript.op(razuvez::OP_getlocal0).op(razuvez::OP_pushscope);
        traceLine(baseScript, "Base's script runs");
        baseScript.op(razuvez::OP_getlex, {derived}).op(razuvez::OP_pop);
        baseScript.op(razuvez::OP_getscopeobject, {0}).op(razuvez::OP_getlex, {name("Object")}).op(razuvez::OP_pushscope);
        baseScript.op(razuvez::OP_getlex, {name("Object")}).op(razuvez::OP_newclass, {0}).op(razuvez::OP_popscope);
        baseScript.op(razuvez::OP_initproperty, {base}).op(razuvez::OP_returnvoid);
        m_abc.addScript(method(baseScript), {abcasm::Trait::classSlot(base, 0)});
        return m_abc.bytes();
    }

private:
    uint32_t name(const char* text) { return m_abc.qname(m_public, text); }

    uint32_t method(const CodeBuilder& code)
    {
        const uint32_t index = m_abc.addMethod(abcasm::MethodSpec{});
        m_abc.addBody(code.finish(index));
        return index;
    }

    void traceLine(CodeBuilder& code, const char* line)
    {
        code.op(razuvez::OP_findpropstrict, {name("trace")}).op(razuvez::OP_pushstring, {m_abc.string(line)});
        code.op(razuvez::OP_callpropvoid, {name("trace"), 1});
    }

    // Traces the line, then stands with the global and Object's scope
    // pushed, ready to make a class.
    void beginScript(CodeBuilder& code, const char* line)
    {
        code.op(razuvez::OP_getlocal0).op(razuvez::OP_pushscope);
        traceLine(code, line);
        code.op(razuvez::OP_getscopeobject, {0}).op(razuvez::OP_getlex, {name("Object")}).op(razuvez::OP_pushscope);
    }

    void addClass(uint32_t className, uint32_t baseName)
    {
        CodeBuilder constructor;
        constructor.op(razuvez::OP_getlocal0).op(razuvez::OP_constructsuper, {0}).op(razuvez::OP_returnvoid);
        CodeBuilder classInit;
        classInit.op(razuvez::OP_returnvoid);
        abcasm::InstanceInfo instance;
        instance.name = className;
        instance.superName = baseName;
        instance.flags = abcasm::InstanceFlag::Sealed;
        instance.iinit = method(constructor);
        abcasm::ClassInfo classInfo;
        classInfo.cinit = method(classInit);
        m_abc.addClass(instance, classInfo);
    }

    abcasm::AbcBuilder m_abc;
    const uint32_t m_public = m_abc.ns(abcasm::NamespaceKind::Package, "");
};

class InitialiserCycleTest : public GameFixture {
protected:
    // The block in a movie of its own, its entry script left for the first
    // lookup. Movies carry only stubs of blocks the program knows: this one's
    // record has no compiled code, so its methods are interpreted.
    std::string cycleMovie()
    {
        block = CycleBlock().bytes();
        const auto identity = abcasm::CompiledCodeStub::identityOf(block);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = block.data();
        record.abcLength = block.size();
        records.push_back(&record);
        razuvez::kCompiledAbcRecords = {records.data(), records.size()};
        const auto stub = abcasm::CompiledCodeStub::forBlock(block);
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("cycle.swfd",
                                              "movie version 38\nfile_attributes 0x08\nabc lazy data "
                                                  + swfbuild::hexOperand({stub.begin(), stub.end()}) + "\nframe\n",
                                              ".")
                .movie);
        const std::string path = (folder / "cycle.swf").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }

    // The class by name, or the error its lookup raised.
    std::string classNamed(const char* name)
    {
        std::string answer;
        return inCore([&] { answer = text(lookUp(name)); }) ? answer : raisedText;
    }

    std::vector<uint8_t> block;
    razuvez::CompiledAbcRecord record{};
};

TEST_F(InitialiserCycleTest, ABaseReadAsNullFailsAndTheNextLookupRunsTheScriptsAnew)
{
    std::string error;
    ASSERT_TRUE(stage->load(cycleMovie(), error)) << error;
    runFrames(1);
    EXPECT_EQ(takeTraces(), "") << "a lazy block runs nothing at its load";

    EXPECT_EQ(classNamed("Base"), "TypeError: Error #1009");
    EXPECT_EQ(takeTraces(), "Base's script runs\nDerived's script runs\n");

    // Both globals went with the failure: each script runs again, and this
    // time Derived's read of Base finds the class.
    EXPECT_EQ(classNamed("Derived"), "[class Derived]");
    EXPECT_EQ(takeTraces(), "Derived's script runs\nBase's script runs\n");
    EXPECT_EQ(classNamed("Base"), "[class Base]");
    EXPECT_EQ(takeTraces(), "") << "made once";
    bool derivesFromBase = false;
    EXPECT_TRUE(inCore([&] {
        const razuvez::Atom derived = lookUp("Derived");
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        const razuvez::Atom instance = razuvez::atomObject(derived)->construct(0, argv);
        derivesFromBase = core->playerToplevel()->instanceOf(instance, lookUp("Base")) == razuvez::trueAtom;
    })) << raisedText;
    EXPECT_TRUE(derivesFromBase);
}

} // namespace
} // namespace vyr::game::test
