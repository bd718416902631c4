#include <array>
#include <string>
#include <vector>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/HeroClassScript.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/CompiledFrame.h"
#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"

// A game's block, as a movie names it by its DoABC stub, loaded into a child
// of the builtin domain with every method bound to compiled code.

namespace razuvez {
namespace {

constexpr const char* kGameDeclarations = R"(
    package game {
        public class Hero {
            public function Hero();
            public function run():int;
        }
    })";

// Method indices of the block: Hero's initialisers, run, the script's initialiser.
enum GameMethod { kHeroInit, kHeroClassInit, kRun, kScriptInit, kGameMethodCount };

Atom heroInit(VmObject*, MethodEnv*) { return undefinedAtom; }
Atom heroClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }
int32_t run(VmObject*, MethodEnv*) { return 42; }

std::vector<uint8_t> assemble(const char* declarations)
{
    const abcasm::FileDecl file = abcasm::DeclParser::parse("game.decl", declarations);
    return abcasm::AbcWriter::write(abcasm::DeclAssembler::assemble({file}).block);
}

class BlockLoadingTest : public BuiltinCoreFixture {
protected:
    void TearDown() override
    {
        kCompiledAbcRecords = {};
        BuiltinCoreFixture::TearDown();
    }

    // Names the block's record among those stubs may name.
    void installRecord(const std::vector<uint8_t>& block, const void* const* code, uint32_t methodCount)
    {
        bytes = block;
        record = CompiledAbcRecord{};
        const auto identity = abcasm::CompiledCodeStub::identityOf(bytes);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = bytes.data();
        record.abcLength = bytes.size();
        record.compiledMethods = code;
        record.methodCount = methodCount;
        records[0] = &record;
        kCompiledAbcRecords = {records.data(), 1};
        const auto stub = abcasm::CompiledCodeStub::forBlock(bytes);
        stubBytes.assign(stub.begin(), stub.end());
    }

    DomainEnv* childDomainEnv()
    {
        DomainEnv* builtin = toplevel->abcEnv()->domainEnv();
        return DomainEnv::create(core, Domain::create(core, core->builtinDomain()), builtin);
    }

    ScriptEnv* loadStub(DomainEnv* domainEnv)
    {
        AbcByteSource* source = AbcByteSource::create(gc, stubBytes.data(), uint32_t(stubBytes.size()));
        // The newest API version, the one the builtin library declares its
        // unversioned names in.
        return core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, PoolObject::kNativeApiVersion);
    }

    std::vector<uint8_t> bytes;
    std::vector<uint8_t> stubBytes;
    CompiledAbcRecord record{};
    std::array<const CompiledAbcRecord*, 1> records{};
};

TEST_F(BlockLoadingTest, AStubLoadsTheGameBlockIntoAChildDomainWithEveryMethodCompiled)
{
    static const void* const code[kGameMethodCount] = {
        reinterpret_cast<const void*>(&heroInit), reinterpret_cast<const void*>(&heroClassInit),
        reinterpret_cast<const void*>(&run), reinterpret_cast<const void*>(&heroClassScriptInit)};
    installRecord(assemble(kGameDeclarations), code, kGameMethodCount);
    DomainEnv* domainEnv = childDomainEnv();
    ScriptEnv* entry = nullptr;
    ASSERT_EQ(raisedText([&] { entry = loadStub(domainEnv); }), "");

    PoolObject* game = entry->method()->pool();
    ASSERT_EQ(game->methodCount(), kGameMethodCount);
    for (int32_t i = 0; i < kGameMethodCount; ++i)
        EXPECT_TRUE(game->methodAt(i)->isCompiled()) << "method " << i;
    EXPECT_EQ(record.poolsByCore.poolFor(core), game);
    EXPECT_EQ(domainEnv->findScriptEnv(entry->method()), entry);

    ASSERT_EQ(raisedText([&] { entry->initGlobal(); }), "");
    Traits* heroTraits = game->classAt(0)->instanceTraits();
    const Multiname hero(heroTraits->ns(), heroTraits->name());
    const Atom heroClass = toplevel->readProperty(entry->global()->toAtom(), &hero, entry->global()->dispatchTable());
    ASSERT_TRUE(isObjectAtom(heroClass));
    Atom argv[1] = {nullObjectAtom};
    const Atom instance = atomObject(heroClass)->construct(0, argv);
    EXPECT_EQ(atomObject(instance)->dispatchTable()->traits(), heroTraits);
}

TEST_F(BlockLoadingTest, ABlockWithoutScriptsHasNoEntryPoint)
{
    abcasm::AbcBuilder builder;
    installRecord(builder.bytes(), nullptr, 0);

    EXPECT_EQ(raisedText([&] { loadStub(childDomainEnv()); }), "VerifyError: Error #1047");
}

} // namespace
} // namespace razuvez
