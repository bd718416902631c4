#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "VmObjectFixture.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {
namespace {

// The forms in which messages and traces show values, objects, traits and methods.
class TextWriterValueTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        abcasm::MethodSpec spec;
        spec.name = "f";
        f = method(spec);
        addClass("Thing", "", {Trait::method(name("f"), f)});
        loadClasses();
    }

    std::string written(const std::function<void(TextWriter&)>& write)
    {
        StringOutputBuffer buffer(gc);
        TextWriter writer(&buffer);
        write(writer);
        return std::string(buffer.text(), size_t(buffer.length()));
    }

    std::string value(Atom a)
    {
        return written([a](TextWriter& w) { w.writeValue(a); });
    }

    uint32_t f = 0;
};

TEST_F(TextWriterValueTest, WritesEachKindOfAtom)
{
    Namespace* ns = Namespace::create(gc, undefinedAtom, core->internLatin1("http://x"), Namespace::kPublic, 0);
    const char16_t wide[] = {u'\u00e9'};
    const struct {
        const char* name;
        Atom atom;
        const char* expected;
    } cases[] = {
        {"word 0", 0, "null"},
        {"null object", nullObjectAtom, "null"},
        {"null string", nullStringAtom, "null"},
        {"null namespace", nullNsAtom, "null"},
        {"undefined", undefinedAtom, "undefined"},
        {"true", trueAtom, "true"},
        {"false", falseAtom, "false"},
        {"int -5", intAtom(-5), "-5"},
        {"int beyond 32 bits", intAtom(int64_t(1) << 40), "1099511627776"},
        {"double 0.1", core->atomFromDouble(0.1), "0.1"},
        {"NaN", core->nanAtom(), "NaN"},
        {"string", core->newStringLatin1("a b", 3)->toAtom(), "\"a b\""},
        {"empty string", core->emptyString()->toAtom(), "\"\""},
        {"wide string", core->newStringFromUtf16(wide, 1)->toAtom(), "\"\xC3\xA9\""},
        {"namespace", ns->toAtom(), "http://x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.atom), c.expected) << c.name;
}

TEST_F(TextWriterValueTest, ObjectsAreWrittenByTheirDebugFormat)
{
    VmObject* thing = make("Thing");
    char expected[64];
    std::snprintf(expected, sizeof expected, "Thing@%llx", static_cast<unsigned long long>(thing->toAtom()));
    EXPECT_EQ(value(thing->toAtom()), expected);
    EXPECT_EQ(written([&](TextWriter& w) { w.writeObject(thing); }), expected);
}

TEST_F(TextWriterValueTest, NullObjectsTraitsAndMethodsHaveTheirOwnForms)
{
    EXPECT_EQ(written([](TextWriter& w) { w.writeObject(nullptr); }), "null");
    EXPECT_EQ(written([](TextWriter& w) { w.writeTraitsName(nullptr); }), "*");
    EXPECT_EQ(written([](TextWriter& w) { w.writeMethod(nullptr); }), "null");
}

TEST_F(TextWriterValueTest, TraitsAndMethodsAreWrittenByName)
{
    EXPECT_EQ(written([&](TextWriter& w) { w.writeTraitsName(instance("Thing")); }), "Thing");
    EXPECT_EQ(written([&](TextWriter& w) { w.writeMethod(pool->methodAt(int32_t(f))); }), "Thing/f()");
}

} // namespace
} // namespace razuvez
