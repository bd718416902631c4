// A block's declared Vector.<T> types resolve to the types that
// instantiating the Vector class gives: member types, signatures and
// coercions all name one type per element class.

#include <array>
#include <string>
#include <vector>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/HeroClassScript.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/ScopeChain.h"

namespace razuvez {
namespace {

// One class that mentions three vector types: a vector of itself, a vector of a builtin element,
// and a vector nested in a vector. The test counts on exactly these three, so a new Vector member
// here needs a matching branch there.
constexpr const char* kRosterDeclarations = R"(
    package game {
        public class Hero {
            public function Hero();
            public var allies:Vector.<Hero>;
            public var scores:Vector.<int>;
            public var squads:Vector.<Vector.<Hero>>;
        }
    })";

// Empty bodies for Hero's instance and class initialisers; they exist so that the code table has
// addresses to offer.
Atom rosterHeroInit(VmObject*, MethodEnv*) { return undefinedAtom; }
Atom rosterHeroClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

class VectorTypeResolutionTest : public BuiltinCoreFixture {
protected:
    void TearDown() override
    {
        // The global view points into this fixture's records array, so it is emptied before the
        // fixture goes away and leaves the pointer dangling.
        kCompiledAbcRecords = {};
        BuiltinCoreFixture::TearDown();
    }

    // The roster block loaded and its entry script run; answers its pool.
    PoolObject* loadRoster()
    {
        const abcasm::FileDecl file = abcasm::DeclParser::parse("roster.decl", kRosterDeclarations);
        // Kept in a member because the record below stores a bare pointer into these bytes, which
        // must stay valid and unmoved while the block is in use.
        bytes = abcasm::AbcWriter::write(abcasm::DeclAssembler::assemble({file}).block);
        const auto identity = abcasm::CompiledCodeStub::identityOf(bytes);
        std::copy(identity.begin(), identity.end(), record.identity);
        record.abcBytes = bytes.data();
        record.abcLength = bytes.size();
        record.compiledMethods = code.data();
        record.methodCount = code.size();
        records[0] = &record;
        kCompiledAbcRecords = {records.data(), 1};
        // The source that gets loaded is made from this stub, while the record points at the full
        // block. Identity and stub are both derived from the same bytes, so they have to be
        // produced from one unchanged block.
        const auto stub = abcasm::CompiledCodeStub::forBlock(bytes);
        stubBytes.assign(stub.begin(), stub.end());
        DomainEnv* builtin = toplevel->abcEnv()->domainEnv();
        // The fixture's fields are no roots: what the test reads later is held.
        DomainEnv* domainEnv =
            hold(DomainEnv::create(core, hold(Domain::create(core, core->builtinDomain())), builtin));
        AbcByteSource* source = hold(AbcByteSource::create(gc, stubBytes.data(), uint32_t(stubBytes.size())));
        // The record is registered before this call, so it is in place when the block is loaded
        // and its entry script is initialised.
        ScriptEnv* script =
            hold(core->loadAbcAndInitEntryScript(source, toplevel, domainEnv, PoolObject::kNativeApiVersion));
        VmObject* global = hold(script->initGlobal());
        PoolObject* pool = hold(script->scope()->abcEnv()->pool());
        // Hero is the only class declared, hence index 0. Its namespace and name from the traits
        // form the multiname used to read the class object from the script's global.
        Traits* heroTraits = pool->classAt(0)->instanceTraits();
        const Multiname heroName(heroTraits->ns(), heroTraits->name());
        heroClass = hold(static_cast<ClassClosure*>(
            atomObject(toplevel->readProperty(global->toAtom(), &heroName, global->dispatchTable()))));
        return pool;
    }

    // Every parameterized type name of the pool, resolved, by the printed
    // name of its traits.
    std::vector<std::pair<std::string, Traits*>> resolvedVectorTypes(PoolObject* pool)
    {
        std::vector<std::pair<std::string, Traits*>> types;
        // Entry 0 of an ABC multiname pool is reserved, so the scan starts at 1.
        for (int32_t i = 1; i < pool->multinameCount(); ++i) {
            Multiname name;
            pool->parseMultiname(i, name);
            if (!name.isParameterized())
                continue;
            Traits* traits = pool->resolveTypeName(i, toplevel);
            // Entries are not merged: two multinames that resolve to one type would appear twice
            // and raise the test's count.
            types.emplace_back(StringUtf8View(traits->name()).c_str(), traits);
        }
        return types;
    }

    std::vector<uint8_t> bytes;
    std::vector<uint8_t> stubBytes;
    // The record takes its method count from this array's size, so the entries must keep matching
    // the methods that the roster declarations assemble to.
    std::array<const void*, 3> code{{reinterpret_cast<const void*>(&rosterHeroInit),
                                     reinterpret_cast<const void*>(&rosterHeroClassInit),
                                     reinterpret_cast<const void*>(&heroClassScriptInit)}};
    CompiledAbcRecord record{};
    std::array<const CompiledAbcRecord*, 1> records{};
    // Null until loadRoster has run to its end; the test needs it to instantiate the vector types
    // by hand.
    ClassClosure* heroClass = nullptr;
};

TEST_F(VectorTypeResolutionTest, DeclaredVectorTypesAreTheInstantiatedClassesTypes)
{
    std::vector<std::pair<std::string, Traits*>> types;
    // Loading and resolving run inside raisedText so that a script error fails here with its
    // message. It also fills heroClass, so the check below has to follow it.
    ASSERT_EQ(raisedText([&] { types = resolvedVectorTypes(loadRoster()); }), "");
    ASSERT_NE(heroClass, nullptr);
    VectorClass* vectorClass = VectorClass::of(toplevel);
    Traits* heroes = vectorClass->applyType(heroClass)->instanceTraits();
    // Applies Vector to Hero a second time; the nested type can match the declared one only if
    // both applications lead to the same element type.
    Traits* squads = vectorClass->applyType(vectorClass->applyType(heroClass))->instanceTraits();
    int32_t seen = 0;
    for (const auto& [name, traits] : types) {
        if (name == "Vector.<game::Hero>") {
            EXPECT_EQ(traits, heroes);
            ++seen;
        } else if (name == "Vector.<int>") {
            // The int vector is compared with a builtin type, not with the result of applyType.
            EXPECT_EQ(traits, core->builtinTraits().instanceTraits(BuiltinType::VectorInt));
            ++seen;
        } else if (name == "Vector.<__AS3__.vec::Vector.<game::Hero>>") {
            EXPECT_EQ(traits, squads);
            ++seen;
        } else {
            ADD_FAILURE() << "unexpected " << name;
        }
    }
    // The loop checks only the types it finds, so this count is what catches a declared type that
    // is absent or listed twice.
    EXPECT_EQ(seen, 3);
    // Vectors of a script class share the object vector as a supertype, so a Vector.<Hero> is
    // accepted where that builtin type is expected.
    EXPECT_TRUE(heroes->isSubtypeOf(core->builtinTraits().instanceTraits(BuiltinType::VectorObject)));
}

} // namespace
} // namespace razuvez
