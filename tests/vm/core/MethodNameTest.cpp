/*
 * Checks the text that qualifiedName and print give for a method, depending on what it is bound
 * to: a class trait, an instance, class or script initialiser, or nothing at all. Each test first
 * describes methods, classes and scripts in an ABC block, then calls loadBlock, and after that
 * looks the methods up in the pool by the ids it kept. Additions therefore have to come before
 * loadBlock. The config switches are flipped after loading, as names are worked out when they are
 * asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

namespace {

class MethodNameTest : public TraitsFixture {
protected:
    uint32_t named(std::string_view methodName, uint8_t flags = 0)
    {
        abcasm::MethodSpec spec;
        spec.name = std::string(methodName);
        spec.flags = flags;
        return method(spec);
    }

    std::string nameOf(uint32_t id, bool withNamespace = false)
    {
        return text(pool->methodAt(int32_t(id))->qualifiedName(withNamespace));
    }
};

TEST_F(MethodNameTest, MembersAreNamedAfterTheirClassAndKind)
{
    const uint32_t f = named("f");
    // Getter and setter carry the same method name, so the "get " and "set " in the results can
    // come just from the kind of trait.
    const uint32_t getter = named("p");
    const uint32_t setter = named("p");
    // The trait that binds this method is called g, yet the result is A/<anonymous>: the name is
    // read from the method, not from the trait.
    const uint32_t anonymous = named("");
    addClass("A", "Object",
             {Trait::method(name("f"), f), Trait::getter(name("p"), getter), Trait::setter(name("p"), setter),
              Trait::method(name("g"), anonymous)});
    loadBlock();
    const struct {
        uint32_t id;
        const char* expected;
    } cases[] = {{f, "A/f"}, {getter, "A/get p"}, {setter, "A/set p"}, {anonymous, "A/<anonymous>"}};
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(c.id), c.expected);
}

TEST_F(MethodNameTest, InitialisersCarryTheirKindOfTraits)
{
    abcasm::InstanceInfo instance;
    instance.name = name("B");
    instance.superName = name("Object");
    // The instance initialiser prints as the bare class name, with no slash or suffix, while the
    // static one gets $cinit and the script one $init.
    instance.iinit = named("B");
    abcasm::ClassInfo classInfo;
    classInfo.cinit = named("");
    abc.addClass(instance, classInfo);
    const uint32_t scriptInit = named("");
    abc.addScript(scriptInit, {});
    loadBlock();
    EXPECT_EQ(nameOf(instance.iinit), "B");
    EXPECT_EQ(nameOf(classInfo.cinit), "B$cinit");
    // The index comes from the count, so the test holds however many scripts the block has, as
    // long as its own is the last.
    Traits* script = pool->scriptAt(pool->scriptCount() - 1);
    EXPECT_EQ(nameOf(scriptInit), text(script->name()) + "$init");
}

TEST_F(MethodNameTest, VectorClassesAreNamedAsScriptsWriteThem)
{
    // Vector$object turns into the any type, and Vector$intx stays as it is, which shows that the
    // whole class name has to match and not just its beginning.
    const struct {
        const char* className;
        const char* expected;
    } cases[] = {{"Vector$double", "Vector.<Number>/f"},
                 {"Vector$int", "Vector.<int>/f"},
                 {"Vector$uint", "Vector.<uint>/f"},
                 {"Vector$object", "Vector.<*>/f"},
                 {"Vector$intx", "Vector$intx/f"}};
    std::vector<uint32_t> ids;
    for (const auto& c : cases) {
        // The ids are kept in the order of the cases, since the check below pairs the two by
        // index.
        ids.push_back(named("f"));
        addClass(c.className, "Object", {Trait::method(name("f"), ids.back())});
    }
    loadBlock();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(nameOf(ids[i]), cases[i].expected);

    // This name was already read once above in its readable form, so the next check also shows
    // that an earlier answer is not reused after the switch changes.
    core->config().readableVectorNames = false;
    EXPECT_EQ(nameOf(ids[1]), "Vector$int/f");
}

TEST_F(MethodNameTest, ANamespaceKeepsTheInternalVectorName)
{
    const uint32_t f = named("f");
    abcasm::InstanceInfo instance;
    instance.name = abc.qname(abc.ns(abcasm::NamespaceKind::Package, "lib"), "Vector$int");
    instance.superName = name("Object");
    instance.iinit = method();
    instance.traits = {Trait::method(name("f"), f)};
    abcasm::ClassInfo classInfo;
    classInfo.cinit = method();
    abc.addClass(instance, classInfo);
    loadBlock();
    EXPECT_EQ(nameOf(f), "Vector.<int>/f");
    // Asking for the namespace turns the rewriting off: the same method gives Vector.<int>/f
    // without it and keeps Vector$int behind lib:: with it.
    EXPECT_EQ(nameOf(f, true), "lib::Vector$int/f");
}

TEST_F(MethodNameTest, UnboundMethodsGoByTheirOwnName)
{
    // No trait or initialiser refers to these two, so there is no owner to put before the slash.
    const uint32_t plain = named("helper");
    const uint32_t anonymous = named("");
    loadBlock();
    EXPECT_EQ(nameOf(plain), "helper");
    EXPECT_EQ(nameOf(anonymous), "<anonymous>");
}

TEST_F(MethodNameTest, WithoutMethodNamesEveryMethodIsNumbered)
{
    const uint32_t f = named("f");
    addClass("A", "Object", {Trait::method(name("f"), f)});
    loadBlock();
    core->config().methodNames = false;
    EXPECT_EQ(nameOf(f), "MethodInfo-" + std::to_string(f));
    // The id is written as a signed number after the dash, so -1 gives two dashes in a row.
    MethodInfo* withoutId = MethodInfo::create(gc, -1, pool, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(text(withoutId->qualifiedName()), "MethodInfo--1");
}

TEST_F(MethodNameTest, PrintAddsTheCallParentheses)
{
    const uint32_t f = named("f");
    addClass("A", "Object", {Trait::method(name("f"), f)});
    loadBlock();
    StringOutputBuffer buffer(gc);
    TextWriter writer(&buffer);
    pool->methodAt(int32_t(f))->print(writer);
    EXPECT_STREQ(buffer.text(), "A/f()");
}

TEST_F(MethodNameTest, ASecondBindingIsRefusedWithAWarning)
{
    const uint32_t f = named("f");
    addClass("A", "Object", {Trait::method(name("f"), f)});
    addClass("B", "Object", {});
    loadBlock();
    MethodInfo* m = pool->methodAt(int32_t(f));
    // The sink may still hold earlier messages, and the comparison below is with the whole
    // captured text.
    CapturingSink::captured().clear();
    // Set after loading, so that nothing the loader might write under this flag gets mixed with
    // the warning.
    core->config().verboseFlags |= VmCore::kVerboseParse;
    EXPECT_FALSE(m->makeMethodOf(instance("B")));
    EXPECT_EQ(m->declaringTraits(), instance("A"));
    EXPECT_EQ(console(), "WARNING: method A/f() was already bound to A\n");
}

} // namespace
} // namespace razuvez
