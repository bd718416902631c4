// The native text input control's option class and the classes naming the
// texts its properties accept, as script sees them.

#include <gtest/gtest.h>

#include <string>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

// Looks up class objects by index, builds option objects through their constructor, and checks
// what script can read, write and add on them. The constant classes are compared with a table,
// both by slot number and by public name. The options object is followed from its default through
// a constructor argument to a later write. Writes that must be refused run inside outcome, whose
// text is then searched for the error number.
class StageTextClassesApiTest : public ApiCallFixture {
protected:
    razuvez::ClassClosure* classOf(uint32_t classId)
    {
        return static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classId));
    }

    // The receiver, here the class itself, sits in argv[0] and is not counted in argc, so
    // newOptions({trueAtom}) passes argc 1 with the flag in argv[1]. The array has room for one
    // argument at most.
    razuvez::Atom newOptions(std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom argv[2] = {classOf(classes::zephyl_text_StageTextInitOptions)->toAtom()};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return classOf(classes::zephyl_text_StageTextInitOptions)->construct(argc, argv);
    }
};

TEST_F(StageTextClassesApiTest, ConstantClassesAreFinalAndHoldTheirTextsInSlotOrder)
{
    // The order within constants is part of the expectation: entry 0 must sit in slot 0, so slot 2
    // of AutoCapitalize reads "sentence". Reordering a row breaks the slot check even though the
    // lookup by name would still pass.
    const struct {
        uint32_t classId;
        std::vector<std::pair<const char*, const char*>> constants;
    } cases[] = {
        {classes::zephyl_text_AutoCapitalize, {{"NONE", "none"}, {"WORD", "word"}, {"SENTENCE", "sentence"},
                                               {"ALL", "all"}}},
        {classes::zephyl_text_ReturnKeyLabel, {{"DEFAULT", "default"}, {"DONE", "done"}, {"GO", "go"},
                                               {"NEXT", "next"}, {"SEARCH", "search"}}},
        {classes::zephyl_text_SoftKeyboardType, {{"DEFAULT", "default"}, {"PUNCTUATION", "punctuation"},
                                                 {"URL", "url"}, {"NUMBER", "number"}, {"CONTACT", "contact"},
                                                 {"EMAIL", "email"}}},
        {classes::zephyl_text_StageTextClearButtonMode, {{"NEVER", "never"}, {"WHILE_EDITING", "whileEditing"},
                                                         {"UNLESS_EDITING", "unlessEditing"}, {"ALWAYS", "always"}}},
    };
    for (const auto& c : cases) {
        razuvez::ClassClosure* classObject = classOf(c.classId);
        const std::string name = text(classObject->toAtom());
        EXPECT_TRUE(classObject->instanceTraits()->isFinal()) << name;
        for (uint32_t slot = 0; slot < c.constants.size(); ++slot) {
            EXPECT_EQ(text(classObject->readSlot(slot)), c.constants[slot].second) << name << " slot " << slot;
            EXPECT_EQ(text(get(classObject->toAtom(), c.constants[slot].first)), c.constants[slot].second) << name;
        }
        // One write per class, to its first constant, must fail with the error; the constant is
        // read again afterwards to show that its text did not change.
        const std::string written = outcome([&] {
            toplevel->setPublicProperty(classObject->toAtom(), core->internLatin1(c.constants[0].first),
                                        core->internLatin1("other")->toAtom());
            return razuvez::undefinedAtom;
        });
        EXPECT_NE(written.find("Error #1074"), std::string::npos) << name << ": " << written;
        EXPECT_EQ(text(get(classObject->toAtom(), c.constants[0].first)), c.constants[0].second) << name;
    }
}

TEST_F(StageTextClassesApiTest, InitOptionsAreSingleLineUnlessAskedAndNotFinal)
{
    EXPECT_FALSE(classOf(classes::zephyl_text_StageTextInitOptions)->instanceTraits()->isFinal());
    const razuvez::Atom plain = newOptions({});
    EXPECT_EQ(text(get(plain, "multiline")), "false");
    const razuvez::Atom multiline = newOptions({razuvez::trueAtom});
    EXPECT_EQ(text(get(multiline, "multiline")), "true");
    // The constructor argument gives only the starting value; the property stays writable on the
    // finished object.
    toplevel->setPublicProperty(multiline, core->internLatin1("multiline"), razuvez::falseAtom);
    EXPECT_EQ(text(get(multiline, "multiline")), "false");
    // Sealed: no property of its own can be added.
    const std::string added = outcome([&] {
        toplevel->setPublicProperty(plain, core->internLatin1("border"), razuvez::trueAtom);
        return razuvez::undefinedAtom;
    });
    EXPECT_NE(added.find("Error #1056"), std::string::npos) << added;
}

} // namespace
} // namespace coreplayer::api
