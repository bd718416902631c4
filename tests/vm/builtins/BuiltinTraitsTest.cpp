/*
 * Checks the table that maps builtin type codes to traits, using a small block in place of the
 * full library. SetUp declares a few classes, loads the block and then fills the table from the
 * pool, instance types first and class types after. The tests look up entries by code, compare
 * them with the fixture's traits, and expect null for types that the block does not declare.
 */
#include <gtest/gtest.h>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {
namespace {

// A block with a few of the builtin classes' names, entered in the table as
// the builtin block's are.
class BuiltinTraitsTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // The classes have to be declared before loadBlock, which builds the pool that the table
        // reads. The two Vector names are the block's spelling; entering them in the table changes
        // how they read.
        for (const char* className : {"Array", "Class", "Vector$int", "Vector$object", "XML", "XMLList"})
            addClass(className, "Object", {}, 0);
        loadBlock();
        // Drops the entries the table already had, so that what the tests find comes from this
        // block.
        table().clear();
        table().initInstanceTypes(pool);
        table().initClassTypes(pool);
    }

    BuiltinTraits& table() { return core->builtinTraits(); }
};

TEST_F(BuiltinTraitsTest, TypesOfTheBlockAreEnteredWithTheirCodes)
{
    const struct {
        const char* name;
        BuiltinType type;
    } cases[] = {
        {"Array", BuiltinType::Array},
        {"Class", BuiltinType::Class},
        {"XML", BuiltinType::XML},
        {"XMLList", BuiltinType::XMLList},
    };
    for (const auto& c : cases) {
        Traits* entered = table().instanceTraits(c.type);
        // The link is checked both ways: the code leads to the traits, and the traits carry the
        // code.
        EXPECT_EQ(entered, instance(c.name)) << c.name;
        EXPECT_EQ(instance(c.name)->builtinType(), c.type) << c.name;
    }
    // Object comes from the core and not from the list in SetUp. Date is a valid code whose class
    // was not declared, so its slot is null.
    EXPECT_EQ(table().instanceTraits(BuiltinType::Object), core->objectTraits());
    EXPECT_EQ(table().instanceTraits(BuiltinType::Date), nullptr);
    EXPECT_EQ(table().instanceTraits(BuiltinType::Any), nullptr);
}

TEST_F(BuiltinTraitsTest, NullAndVoidAreFinalSingletonsAndVoidIsADefinition)
{
    const struct {
        BuiltinType type;
        const char* name;
    } cases[] = {{BuiltinType::Null, "null"}, {BuiltinType::Void, "void"}};
    for (const auto& c : cases) {
        // Neither type has a class in the block; the table supplies their traits itself, without a
        // base.
        Traits* t = table().instanceTraits(c.type);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(text(t->name()), c.name);
        EXPECT_EQ(t->kind(), TraitsPosType::Singleton) << c.name;
        EXPECT_EQ(t->builtinType(), c.type) << c.name;
        EXPECT_TRUE(t->isFinal()) << c.name;
        EXPECT_EQ(t->base(), nullptr) << c.name;
    }
    // The void type can also be found by its name through the pool, like a class that the block
    // defines.
    EXPECT_EQ(DomainLookup::lookupClassByNameOnly(pool, intern("void")), table().instanceTraits(BuiltinType::Void));
}

TEST_F(BuiltinTraitsTest, XmlTypesAreNotDynamicAndVectorSpecialisationsReadAsScriptWritesThem)
{
    EXPECT_FALSE(table().instanceTraits(BuiltinType::XML)->isDynamic());
    EXPECT_FALSE(table().instanceTraits(BuiltinType::XMLList)->isDynamic());
    EXPECT_TRUE(table().instanceTraits(BuiltinType::Array)->isDynamic());
    // The block declares this class as Vector$int; the traits answer with the form that script
    // uses.
    EXPECT_EQ(text(table().instanceTraits(BuiltinType::VectorInt)->name()), "Vector.<int>");
    EXPECT_EQ(text(table().instanceTraits(BuiltinType::VectorObject)->name()), "Vector.<*>");
}

TEST_F(BuiltinTraitsTest, ClassTypesAreFoundByTheirDollarNames)
{
    // A class object's type is named after its instance type with a dollar sign added: Class gives
    // Class$. The search by the plain name at the end of this test finds nothing.
    Traits* classType = BuiltinTraits::findClassTraits(pool, intern("Class$"));
    ASSERT_NE(classType, nullptr);
    EXPECT_EQ(classType->instanceTraits(), instance("Class"));
    EXPECT_EQ(table().classTraits(BuiltinTraits::ClassType::Class), classType);
    EXPECT_EQ(table().classTraits(BuiltinTraits::ClassType::Object)->instanceTraits(), core->objectTraits());
    EXPECT_EQ(table().classTraits(BuiltinTraits::ClassType::Math), nullptr);
    EXPECT_EQ(BuiltinTraits::findClassTraits(pool, intern("Class")), nullptr);
}

} // namespace
} // namespace razuvez
