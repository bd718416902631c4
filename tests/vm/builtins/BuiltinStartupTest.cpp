/*
 * Checks the state of the builtin library once its start-up is over: the counts and kinds of
 * methods in the pool, the constants and class objects on the global object, and the classes made
 * later on request. Most tests only read what the fixture's SetUp has built. Two derived fixtures
 * change the core's configuration before the library loads, to show when the initialisers run if
 * verification is asked for. Method, class and script ids from the builtin index header are used
 * as positions in the pool, so header and block have to agree.
 */
#include <cmath>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/Namespace.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

using BuiltinStartupTest = BuiltinCoreFixture;

TEST_F(BuiltinStartupTest, TheBuiltinPoolHasTheBlocksCountsAndEveryMethodIsBuiltin)
{
    EXPECT_EQ(core->builtinPool(), pool);
    EXPECT_EQ(pool->classCount(), 57);
    EXPECT_EQ(pool->scriptCount(), 22);
    EXPECT_EQ(pool->methodCount(), 1104);
    // The header's constant has to match the loaded pool, since the ids declared beside it are
    // used as indices into that pool.
    EXPECT_EQ(builtin::kMethodCount, 1104u);
    for (int32_t i = 0; i < pool->methodCount(); ++i)
        EXPECT_TRUE(pool->methodAt(i)->flags() & MethodInfo::kBuiltinPool) << "method " << i;
}

// Every method of the block is native, compiled, or without a body (the
// methods and instance initialisers of interfaces): none is left to the
// verifier or the interpreter.
TEST_F(BuiltinStartupTest, EveryMethodIsNativeCompiledOrWithoutBody)
{
    // The three counters add up to the whole pool: 429 + 46 + 629 = 1104. A method that moves from
    // one kind to another therefore changes two of the expected numbers.
    int32_t natives = 0;
    int32_t compiled = 0;
    int32_t withoutBody = 0;
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        const MethodInfo* method = pool->methodAt(i);
        // Compiled methods carry the native flag too.
        if (method->isCompiled())
            ++compiled;
        else if (method->isNative())
            ++natives;
        else if (!method->abcBody())
            ++withoutBody;
        else
            ADD_FAILURE() << "method " << i << " has a body but no compiled code";
    }
    EXPECT_EQ(natives, 429);
    EXPECT_EQ(withoutBody, 46);
    EXPECT_EQ(compiled, 629);
    // An interface has no body for its instance initialiser, yet its class initialiser is compiled
    // like that of a class.
    for (uint32_t init : {builtin::methods::zephyl_utils_IDataInput_cinit, builtin::methods::zephyl_utils_IDataInput2_cinit})
        EXPECT_TRUE(pool->methodAt(int32_t(init))->isCompiled()) << "method " << init;
    EXPECT_EQ(pool->methodAt(builtin::methods::zephyl_utils_IDataInput_iinit)->abcBody(), nullptr);
}

TEST_F(BuiltinStartupTest, NativesAndCompiledMethodsAreBoundByIndex)
{
    // Two methods of each kind are looked up by id. An index table out of step with the block
    // would be likely to land on a method of another kind.
    EXPECT_TRUE(pool->methodAt(builtin::methods::String_AS3_indexOf)->isNative());
    EXPECT_TRUE(pool->methodAt(builtin::methods::isNaN)->isNative());
    EXPECT_TRUE(pool->methodAt(builtin::methods::builtin_as_0_init)->isCompiled());
    EXPECT_TRUE(pool->methodAt(builtin::methods::Error_as_3_init)->isCompiled());
}

TEST_F(BuiltinStartupTest, TheEntryScriptDefinesItsConstants)
{
    // NaN is unequal to itself, so it needs isnan where the other constants are compared directly.
    EXPECT_TRUE(std::isnan(core->convertToNumber(globalProperty("NaN"))));
    EXPECT_EQ(core->convertToNumber(globalProperty("Infinity")), INFINITY);
    EXPECT_EQ(globalProperty("undefined"), undefinedAtom);
    EXPECT_EQ(core->convertToNumber(globalProperty("INCLUDE_BASES")), 2);
    EXPECT_EQ(core->convertToNumber(globalProperty("USE_ITRAITS")), 512);
    EXPECT_EQ(core->convertToNumber(globalProperty("HIDE_OBJECT")), 1024);
    // 1535 is 1024 + 511: it contains the bit of HIDE_OBJECT but not the 512 of USE_ITRAITS.
    EXPECT_EQ(core->convertToNumber(globalProperty("ZEPHYL10_FLAGS")), 1535);
}

TEST_F(BuiltinStartupTest, TheGlobalObjectHoldsTheCoreClassObjects)
{
    // Equal atoms mean the very same class object, so the global property and the class table must
    // not hold separate copies.
    EXPECT_EQ(globalProperty("Object"), builtinClass(classes::Object)->toAtom());
    EXPECT_EQ(globalProperty("Class"), builtinClass(classes::Class)->toAtom());
    EXPECT_EQ(globalProperty("String"), builtinClass(classes::String)->toAtom());
    // Names that the global object lacks are looked up next on Object's prototype, its delegate.
    EXPECT_EQ(global()->delegate(), builtinClass(classes::Object)->prototype());
}

TEST_F(BuiltinStartupTest, TheErrorClassIsMadeAtStartUp)
{
    // classAt reads the slot without making the class, unlike getOrCreateClass, so a value here
    // proves that the start-up itself filled it.
    EXPECT_NE(toplevel->builtinClasses()->classAt(classes::Error), nullptr);
}

TEST_F(BuiltinStartupTest, AClassIsReadFromItsScriptOnceAndKept)
{
    for (uint32_t id : {classes::TypeError, classes::zephyl_utils_CompressionAlgorithm}) {
        VmObject* first = toplevel->builtinClasses()->getOrCreateClass(id);
        // The second request has to find the class kept by the first; a new class object would
        // have a different address.
        VmObject* second = toplevel->builtinClasses()->getOrCreateClass(id);

        EXPECT_EQ(first, second);
        EXPECT_EQ(static_cast<ClassClosure*>(first)->instanceTraits(), pool->classAt(int32_t(id))->instanceTraits());
    }
}

TEST_F(BuiltinStartupTest, AClassOfAnotherScriptStartsThatScript)
{
    // The class is asked for by id alone. The request itself has to bring in the script that
    // defines it, as nothing in this test runs that script beforehand.
    ClassClosure* dictionary = builtinClass(classes::zephyl_utils_Dictionary);

    EXPECT_EQ(text(dictionary->instanceTraits()->name()), "Dictionary");
    // Both sides are String pointers, so this also shows that the traits carry the interned name.
    EXPECT_EQ(builtinClass(classes::Walker)->instanceTraits()->name(), core->internLatin1("Walker"));
}

TEST_F(BuiltinStartupTest, TheIoErrorsPrototypesCarryTheirNames)
{
    for (uint32_t id : {classes::zephyl_errors_IOError, classes::zephyl_errors_EOFError, classes::zephyl_errors_MemoryError,
                        classes::zephyl_errors_IllegalOperationError}) {
        ClassClosure* errorClass = builtinClass(id);
        // The expected text comes from the class's own traits. A prototype that lacked its own
        // name could answer with an inherited one, which would differ from it.
        EXPECT_EQ(text(core->convertToString(property(errorClass->prototype()->toAtom(), "name"))),
                  text(errorClass->instanceTraits()->name()));
    }
}

// The entry script's element templates: twelve distinct XML objects, each an
// empty element of its name.
TEST_F(BuiltinStartupTest, TheTypeDescriptionTemplatesAreEmptyElements)
{
    const std::pair<const char*, const char*> templates[] = {
        {"extendsXml", "<extendsClass/>"}, {"implementsXml", "<implementsInterface/>"},
        {"constructorXml", "<constructor/>"}, {"constantXml", "<constant/>"},
        {"variableXml", "<variable/>"},     {"accessorXml", "<accessor/>"},
        {"methodXml", "<method/>"},         {"parameterXml", "<parameter/>"},
        {"metadataXml", "<metadata/>"},     {"argXml", "<arg/>"},
        {"typeXml", "<type/>"},             {"factoryXml", "<factory/>"},
    };
    // The templates are declared package-internal, so the fixture's publicName does not fit them.
    // The namespace is interned to get the core's own instance for the lookup.
    Namespace* internal = core->internNamespace(
        Namespace::create(gc, undefinedAtom, core->emptyString(), Namespace::kPackageInternal, 0));
    // Holds atoms, that is identities and not contents: two variables sharing one XML object would
    // leave fewer than twelve entries.
    std::set<Atom> seen;
    for (const auto& [variable, text] : templates) {
        const Multiname name(internal, core->internCString(variable));
        const Atom xml = toplevel->readProperty(global()->toAtom(), &name, global()->dispatchTable());
        // Ends the test here if the value is not XML, before it is written out as such.
        ASSERT_NE(core->atomToXML(xml), nullptr) << variable;
        EXPECT_EQ(BuiltinCoreFixture::text(core->toXMLString(xml)), text) << variable;
        seen.insert(xml);
    }
    EXPECT_EQ(seen.size(), std::size(templates));
}

class VerifyOnlyStartupTest : public BuiltinCoreFixture {
protected:
    // The setting is in place before the library is loaded, so it governs the whole start-up.
    void configure() override { core->config().verifyOnly = true; }
};

TEST_F(VerifyOnlyStartupTest, NoInitialiserRuns)
{
    // The toplevel and its script environment still exist, as global() goes through both; only the
    // global object is absent. Object's class is made even so, while Error's, which a normal
    // start-up makes, is not.
    EXPECT_EQ(global(), nullptr);
    EXPECT_EQ(toplevel->builtinClasses()->classAt(classes::Error), nullptr);
    EXPECT_NE(toplevel->builtinClasses()->classAt(classes::Object), nullptr);
}

// Verifying everything first still starts the library: the initialisers run
// once the block is complete.
class VerifyAllStartupTest : public BuiltinCoreFixture {
protected:
    void configure() override { core->config().verifyAll = true; }
};

TEST_F(VerifyAllStartupTest, TheInitialisersRunOnceTheBlockIsComplete)
{
    // Same two checks as in the verify-only case with the opposite outcome: verifying everything
    // delays the initialisers but does not suppress them.
    EXPECT_NE(global(), nullptr);
    EXPECT_NE(toplevel->builtinClasses()->classAt(classes::Error), nullptr);
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

TEST_F(BuiltinStartupTest, TheBuiltinDomainDefinesThePublicClassesAndTheScriptsOfTheirNames)
{
    Traits* object = pool->classAt(classes::Object)->instanceTraits();
    EXPECT_EQ(DomainLookup::lookupClassInDomains(core->builtinDomain(), object->name(), object->ns(), false), object);
    // The same name and namespace lead to two things: the class's traits, and the initialiser of
    // the script that defines the class.
    EXPECT_EQ(DomainLookup::lookupScriptInDomains(core->builtinDomain(), object->name(), object->ns(), false),
              pool->scriptAt(builtin::scripts::builtin_as_0)->init());
    Traits* closure = pool->classAt(classes::MethodClosure)->instanceTraits();
    // MethodClosure is in the pool but not public, so the lookup answers null although its own
    // name and namespace are passed.
    EXPECT_EQ(DomainLookup::lookupClassInDomains(core->builtinDomain(), closure->name(), closure->ns(), false), nullptr);
}

} // namespace
} // namespace razuvez
