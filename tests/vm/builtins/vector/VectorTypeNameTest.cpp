/*
 * Checks the text that makeVectorTypeName builds for a vector from its element's traits. SetUp
 * declares element classes in different namespaces and loads them as one block; typeName then
 * looks up the instance traits by class name and returns the built name as a std::string.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/abc/TraitsFixture.h"
#include "vm/builtins/vector/VectorTypeName.h"

namespace razuvez {
namespace {

class VectorTypeNameTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addClass("String", "Object", {});
        addClassIn(abc.ns(abcasm::NamespaceKind::Package, "zephyl.display"), "Sprite");
        // An ordinary class that merely has this name, enough to test a nested name without
        // instantiating a vector.
        addClassIn(abc.ns(abcasm::NamespaceKind::Package, "__AS3__.vec"), "Vector.<int>");
        addClassIn(abc.ns(abcasm::NamespaceKind::Private, "hidden"), "Secret");
        loadBlock();
    }

    // Declares a sealed subclass of Object in the given namespace. It must run before loadBlock,
    // which loads what has been declared.
    void addClassIn(uint32_t ns, std::string_view className)
    {
        abcasm::InstanceInfo instance;
        instance.name = abc.qname(ns, className);
        instance.superName = name("Object");
        instance.flags = abcasm::InstanceFlag::Sealed;
        instance.iinit = method();
        abcasm::ClassInfo classInfo;
        classInfo.cinit = method();
        abc.addClass(std::move(instance), std::move(classInfo));
    }

    std::string typeName(std::string_view className) { return text(makeVectorTypeName(core, instance(className))); }
};

TEST_F(VectorTypeNameTest, NamesTheElementByItsQualifiedName)
{
    EXPECT_EQ(typeName("String"), "Vector.<String>");
    EXPECT_EQ(typeName("Sprite"), "Vector.<zephyl.display::Sprite>");
    EXPECT_EQ(typeName("Vector.<int>"), "Vector.<__AS3__.vec::Vector.<int>>");
}

TEST_F(VectorTypeNameTest, PrivateElementTypesCarryTheirNamespacePosition)
{
    const std::string name = typeName("Secret");
    // The number in the name comes from the traits, so the test reads it instead of fixing it:
    // position 5 would give Vector.<_PrivateNS_5Secret>.
    const int32_t position = instance("Secret")->namespaceIndex();
    ASSERT_GT(position, 0);
    EXPECT_EQ(name, "Vector.<_PrivateNS_" + std::to_string(position) + "Secret>");
}

TEST_F(VectorTypeNameTest, NameIsInterned)
{
    String* name = makeVectorTypeName(core, instance("String"));
    // These compare pointers, not text: building the name twice and interning equal text must all
    // give the same String.
    EXPECT_EQ(makeVectorTypeName(core, instance("String")), name);
    EXPECT_EQ(intern("Vector.<String>"), name);
}

} // namespace
} // namespace razuvez
