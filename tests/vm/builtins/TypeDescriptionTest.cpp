/*
 * Calls the package functions that name and describe types, and checks the names and the XML they
 * return. A function is read as a property of the global object and called with that object as
 * receiver, as a script call would do. describe turns the result into an XmlObject, which
 * attributeOf and childrenNamed then query by property name in the E4X way, where a leading "@"
 * selects attributes. Results made along the way go through keep, so a test can hold several
 * descriptions at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "e4x/LibxmlJudge.h"
#include "e4x/XmlFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/core/Namespace.h"

namespace razuvez {
namespace {

// 1535 is 1024 + 511: bits 0 to 8 and bit 10 are set and bit 9 is clear. Both flags below are
// therefore contained in it, and a test switches one off with & ~.
constexpr uint32_t kZephyl10Flags = 1535;
constexpr uint32_t kHideNsUriMethods = 1;
constexpr uint32_t kIncludeTraits = 256;

// The describe-type functions of the builtin package in a started core.
class TypeDescriptionTest : public XmlFixture {
protected:
    Atom packageFunction(const char* name)
    {
        // The lookup names the package's own public namespace, so a function of the same name
        // declared in another namespace is not picked up instead.
        Namespace* package = core->internNamespace(core->newNamespace(core->internCString("razuvez"), Namespace::kPublic, 0));
        const Multiname multiname(package, core->internCString(name));
        return toplevel->readProperty(global()->toAtom(), &multiname, global()->dispatchTable());
    }
    Atom callPackage(const char* name, std::initializer_list<Atom> args)
    {
        // There is room for the receiver and up to three arguments. std::copy checks no bound, so
        // a call with more arguments needs a larger array first.
        std::array<Atom, 4> argv = {global()->toAtom()};
        std::copy(args.begin(), args.end(), argv.begin() + 1);
        return atomObject(packageFunction(name))->call(int32_t(args.size()), argv.data());
    }
    std::string className(Atom value) { return text(atomString(callPackage("getQualifiedClassName", {value}))); }
    std::string superclassName(Atom value)
    {
        const Atom name = callPackage("getQualifiedSuperclassName", {value});
        // The parentheses keep a missing superclass apart from the text "null", which className
        // gives for the null value.
        return isNull(name) ? "(null)" : text(atomString(name));
    }
    XmlObject* describe(Atom value, uint32_t flags)
    {
        return keep(XmlObject::fromAtom(callPackage("describeType", {value, core->atomFromDouble(flags)})));
    }
    std::string attributeOf(XmlObject* x, const char* name)
    {
        // The lookup gives a list even for one attribute; its toString is the attribute's value
        // when exactly one matches.
        return text(keep(XmlListObject::fromAtom(x->getByAtom(str(std::string("@") + name)->toAtom())))->toString());
    }
    XmlListObject* childrenNamed(XmlObject* x, const char* name)
    {
        return keep(XmlListObject::fromAtom(x->getByAtom(str(name)->toAtom())));
    }
    Atom arrayValue() { return keep(ArrayClass::of(toplevel)->newArray(0))->toAtom(); }
    Atom classValue(uint32_t id) { return builtinClass(id)->toAtom(); }
};

TEST_F(TypeDescriptionTest, QualifiedNamesOfValuesAndClasses)
{
    struct Case {
        const char* what;
        Atom value;
        const char* name;
        const char* superclass;
    };
    // A class object and an instance of it give the same names, as the two Array rows show. 2^40
    // is a whole number but lies outside the int range, so it counts as Number like 5.5. Object,
    // null and undefined have no superclass to name.
    const Case cases[] = {
        {"5", intAtom(5), "int", "Object"},
        {"5.5", core->atomFromDouble(5.5), "Number", "Object"},
        {"2^40", core->atomFromDouble(std::ldexp(1.0, 40)), "Number", "Object"},
        {"null", nullObjectAtom, "null", "(null)"},
        {"undefined", undefinedAtom, "void", "(null)"},
        {"Array", classValue(builtin::classes::Array), "Array", "Object"},
        {"[]", arrayValue(), "Array", "Object"},
        {"Object", classValue(builtin::classes::Object), "Object", "(null)"},
        {"a string", str("s")->toAtom(), "String", "Object"},
        {"an XML value", parse("<a/>")->toAtom(), "XML", "Object"},
        {"Proxy", classValue(builtin::classes::zephyl_utils_Proxy), "zephyl.utils::Proxy", "Object"},
        {"RangeError", classValue(builtin::classes::RangeError), "RangeError", "Error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(className(c.value), c.name) << c.what;
        EXPECT_EQ(superclassName(c.value), c.superclass) << c.what;
    }
}

TEST_F(TypeDescriptionTest, AnArrayValueAndTheArrayClass)
{
    // An instance is described directly by its own traits, so there is no factory element; that
    // element belongs to the description of a class object, checked further down.
    XmlObject* instance = describe(arrayValue(), kZephyl10Flags);
    EXPECT_EQ(attributeOf(instance, "name"), "Array");
    EXPECT_EQ(attributeOf(instance, "base"), "Object");
    EXPECT_EQ(attributeOf(instance, "isDynamic"), "true");
    EXPECT_EQ(attributeOf(instance, "isFinal"), "false");
    EXPECT_EQ(attributeOf(instance, "isStatic"), "false");
    EXPECT_EQ(attributeOf(childrenNamed(instance, "extendsClass")->xmlAt(0), "type"), "Object");
    EXPECT_EQ(childrenNamed(instance, "factory")->length(), 0u);

    XmlObject* arrayClass = describe(classValue(builtin::classes::Array), kZephyl10Flags);
    EXPECT_EQ(attributeOf(arrayClass, "isStatic"), "true");
    // The "*" name selects the child elements whatever their names, which lets the test check
    // position: the factory has to be the last one.
    XmlListObject* all = childrenNamed(arrayClass, "*");
    XmlObject* last = all->xmlAt(all->length() - 1);
    EXPECT_EQ(text(last->getNode()->localName()), "factory");
    EXPECT_EQ(attributeOf(last, "type"), "Array");
    for (XmlObject* x : {instance, arrayClass}) {
        const std::string written = text(x->toXMLString());
        // An empty difference means that libxml read the written text back to the same tree as the
        // node it was written from.
        EXPECT_EQ(LibxmlJudge::readBackDifference(x->getNode(), written), "") << written;
    }
}

TEST_F(TypeDescriptionTest, ConstantsVariablesAndNumberedParameters)
{
    // Math keeps its constants on the class object, so they are direct children of the
    // description. Error's variables belong to its instances and are found one level down, inside
    // the factory element.
    XmlObject* math = describe(classValue(builtin::classes::Math), kZephyl10Flags);
    EXPECT_GT(childrenNamed(math, "constant")->length(), 0u);
    EXPECT_EQ(childrenNamed(math, "variable")->length(), 0u);
    XmlObject* error = describe(classValue(builtin::classes::Error), kZephyl10Flags);
    XmlListObject* factory = childrenNamed(error, "factory");
    ASSERT_EQ(factory->length(), 1u);
    EXPECT_GT(childrenNamed(factory->xmlAt(0), "variable")->length(), 0u);

    // Clearing kHideNsUriMethods keeps methods that carry a namespace URI in the description;
    // charAt is one of them.
    XmlObject* string = describe(str("s")->toAtom(), kZephyl10Flags & ~kHideNsUriMethods);
    XmlListObject* methods = childrenNamed(string, "method");
    XmlObject* charAt = nullptr;
    // Lists are searched by attribute because the position of a method is not fixed here. charAt
    // stays null if no name matches, hence the fatal check before its parameters are read.
    for (uint32_t i = 0; i < methods->length(); ++i) {
        if (attributeOf(methods->xmlAt(i), "name") == "charAt")
            charAt = methods->xmlAt(i);
    }
    ASSERT_NE(charAt, nullptr);
    XmlListObject* parameters = childrenNamed(charAt, "parameter");
    ASSERT_EQ(parameters->length(), 1u);
    // Parameters are numbered from 1, although the list itself is indexed from 0.
    EXPECT_EQ(attributeOf(parameters->xmlAt(0), "index"), "1");
    EXPECT_EQ(attributeOf(parameters->xmlAt(0), "type"), "Number");
    EXPECT_EQ(attributeOf(parameters->xmlAt(0), "optional"), "true");
    EXPECT_NE(attributeOf(charAt, "uri"), "");
}

TEST_F(TypeDescriptionTest, WithoutTraitsThereIsNothingToDescribe)
{
    // 1535 without 256 is 1279, so the other flags stay as they were. The call then has to raise
    // error 1009 and not return an empty description.
    EXPECT_EQ(errorId([&] { describe(arrayValue(), kZephyl10Flags & ~kIncludeTraits); }), "1009");
}

} // namespace
} // namespace razuvez
