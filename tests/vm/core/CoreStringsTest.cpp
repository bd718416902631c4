/*
 * Checks the table of constant strings the core keeps, indexed by CoreStrings::Name. A sample of
 * entries is compared with the expected text, and every entry is checked for being present and
 * interned. Further tests make sure the strings outlive collections and that typeOf answers with
 * these same objects, so a type name can be compared by pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "VmCoreFixture.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

// The constant names the core interns at construction and compares by pointer.
class CoreStringsTest : public VmCoreFixture {
protected:
    const CoreStrings& strings() const { return core->coreStrings(); }
    // Cuts each character code to one char, which is enough for the ASCII names here.
    static std::string text(const String* s)
    {
        std::string out;
        for (int32_t i = 0; i < s->length(); ++i)
            out += char(s->charCodeAtIndex(i));
        return out;
    }
};

TEST_F(CoreStringsTest, NamesAreTheInternedStringsOfTheirTexts)
{
    const struct {
        CoreStrings::Name name;
        const char* text;
    } cases[] = {
        {CoreStrings::kConstructor, "constructor"},
        {CoreStrings::kToLocaleString, "toLocaleString"},
        {CoreStrings::kProcessingInstruction, "processing-instruction"},
        {CoreStrings::kNumberClass, "Number"},
        {CoreStrings::kAsterisk, "*"},
        {CoreStrings::kXmlNamespaceUri, "http://www.w3.org/XML/1998/namespace"},
        {CoreStrings::kClassSuffix, "Class$"},
        {CoreStrings::kVectorAny, "Vector.<*>"},
        {CoreStrings::kOsr, "OSR"},
        {CoreStrings::kWorkerNone, "none"},
        {CoreStrings::kWorkerCanStart, "canstart"},
        {CoreStrings::kWorkerException, "exception"},
    };
    for (const auto& c : cases) {
        String* s = strings().get(c.name);
        EXPECT_EQ(text(s), c.text);
        // Interning the same text again must return the very same object; comparing names by
        // pointer would fail otherwise.
        EXPECT_EQ(core->internCString(c.text), s) << c.text;
    }
}

TEST_F(CoreStringsTest, EveryNameButAnonymousIsInterned)
{
    // Visits every value from 0 up to kCount, so a name added without a string shows up as null
    // here.
    for (int32_t name = 0; name < CoreStrings::kCount; ++name) {
        String* s = strings().get(CoreStrings::Name(name));
        ASSERT_NE(s, nullptr) << name;
        // kAnonymous is the one exception and must not be interned, so an equal text cannot be
        // assumed to be this object.
        EXPECT_EQ(s->isInterned(), name != CoreStrings::kAnonymous) << text(s);
    }
    EXPECT_EQ(text(strings().get(CoreStrings::kAnonymous)), "<anonymous>");
}

TEST_F(CoreStringsTest, ConstantsSurviveCollections)
{
    // The uninterned string cannot be found again by its text, so its contents are read through
    // the old pointer, while "OSR" is looked up afresh and must give the old object.
    String* anonymous = strings().get(CoreStrings::kAnonymous);
    String* osr = strings().get(CoreStrings::kOsr);
    gc->collect();
    gc->collect();
    EXPECT_EQ(text(anonymous), "<anonymous>");
    EXPECT_EQ(core->internCString("OSR"), osr);
}

TEST_F(CoreStringsTest, TypeNamesAreTheConstants)
{
    EXPECT_EQ(core->typeOf(undefinedAtom), strings().get(CoreStrings::kUndefined));
    // Null reports "object", unlike undefined, which has a type name of its own.
    EXPECT_EQ(core->typeOf(nullObjectAtom), strings().get(CoreStrings::kObject));
    EXPECT_EQ(core->typeOf(intAtom(1)), strings().get(CoreStrings::kNumber));
    EXPECT_EQ(core->typeOf(core->emptyString()->toAtom()), strings().get(CoreStrings::kString));
    EXPECT_EQ(core->typeOf(trueAtom), strings().get(CoreStrings::kBoolean));
}

} // namespace
} // namespace razuvez
