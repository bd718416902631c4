/*
 * Tests the native dictionary class and its objects without the builtin library, by giving the
 * fixture's class Foo the dictionary class object. The class object is made first, because its
 * instance table and prototype are what each dictionary is built from.
 */
#include <gtest/gtest.h>

#include "ClassObjectFixture.h"
#include "vm/builtins/DictionaryClass.h"
#include "vm/builtins/DictionaryObject.h"

namespace razuvez {

class DictionaryTest : public ClassObjectFixture {
protected:
    // The dynamic class Foo set up as Dictionary is.
    DictionaryClass* dictionaryClass()
    {
        // Qualified because the local variable hides the fixture method of the same name.
        Traits* classTraits = ClassObjectFixture::classTraits("Foo");
        classTraits->resolveTraitsSignatures(toplevel);
        DispatchTable* instances = DispatchTable::create(core, resolved("Foo"), objectClass->instanceTable(), toplevel);
        DispatchTable* classes = DispatchTable::create(core, classTraits, nullptr, toplevel);
        classes->setInstanceTable(instances);
        return static_cast<DictionaryClass*>(hold(DictionaryClass::createClass(classes)));
    }

    // Allocates the object directly, without running a constructor. The extra bytes cover what the
    // instance traits need beyond the C++ object.
    DictionaryObject* dictionary(DictionaryClass* dictionaryClass)
    {
        DispatchTable* table = dictionaryClass->instanceTable();
        auto* object = new (gc, table->traits()->totalSize() - sizeof(DictionaryObject))
            DictionaryObject(table, dictionaryClass->prototype());
        return static_cast<DictionaryObject*>(hold(object));
    }
};

namespace {

// The layout flag is set on the instance traits by making the class object, and a dictionary built
// afterwards must agree with it.
TEST_F(DictionaryTest, ClassObjectMakesItsInstancesKeepTheirTableOutOfLine)
{
    DictionaryClass* dictionaryClass = this->dictionaryClass();
    EXPECT_TRUE(dictionaryClass->instanceTraits()->hasOutOfLineDynamicTable());
    ASSERT_NE(dictionaryClass->prototype(), nullptr);
    EXPECT_TRUE(dictionary(dictionaryClass)->keepsTableOutOfLine());
}

// The test holds the object but not its table, so the entries last through the collection only if
// the object keeps the table alive. The keys are built anew for the lookup and match by text.
TEST_F(DictionaryTest, TableSurvivesACollectionThroughItsObject)
{
    DictionaryObject* object = dictionary(dictionaryClass());
    for (int32_t i = 0; i < 20; ++i)
        object->setByAtom(stringAtom("key" + std::to_string(i)), VmCore::atomFromInt32(i));
    gc->collect();
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(object->getByAtom(stringAtom("key" + std::to_string(i))), VmCore::atomFromInt32(i));
}

} // namespace
} // namespace razuvez
