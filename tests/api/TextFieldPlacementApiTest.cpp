// Text fields a timeline places get a TextField of their own, and a
// TextField class over a record that is no edit text stops the player
// without changing that record, which other placements share.

#include <string>

#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "player/display/SCharacter.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "vm/abc/PoolObject.h"

namespace coreplayer::api::text_field_test {
namespace {

using razuvez::Atom;

Atom labelClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

constexpr const char* kLabelClasses = R"(
    script movie {
        import zephyl.text.TextField;
        package {
            public class Label extends TextField { public function Label(); }
        }
    })";

class TextFieldPlacementApiTest : public BlockMovieFixture {
protected:
    // The shell installs the field engine for edit texts; the tests do as it does.
    void SetUp() override
    {
        RichEdit::installFactory(RichEditField::createFor);
        BlockMovieFixture::SetUp();
    }
    void TearDown() override
    {
        BlockMovieFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    const test::DeclaredBlock& movieBlock() const override { return block; }

    const test::DeclaredBlock block{
        abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kLabelClasses)}), &labelClassesScript};
};

TEST_F(TextFieldPlacementApiTest, APlacedEditTextGetsATextFieldThatReadsItsText)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("edit_text 2 bounds 0 2000 0 400 html text \"<p>hi</p>\"\n"
                                      "place 2 depth 1 name \"label\"\n"));
    EXPECT_EQ(runQueuedActions(), "");
    SObject* label = childNamed(movie->displayNode(), "label");
    ASSERT_NE(label, nullptr);
    auto* object = static_cast<razuvez::VmObject*>(label->getScriptObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(outcome([&] { return object->toAtom(); }), "[object TextField]");
    EXPECT_EQ(outcome([&] { return get(object->toAtom(), "text"); }), "hi");
    EXPECT_NE(static_cast<TextFieldObject*>(object)->field(), nullptr);
}

// The record's kind stays a sprite's: marking it an edit text would make
// every later placement of it a broken field.
TEST_F(TextFieldPlacementApiTest, ATextFieldClassOverASpriteIsInvalidSwfError2136AndLeavesTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(loadMovie("sprite 5\n  frame\nend\nsymbol 5 \"Label\"\nplace 5 depth 1 name \"label\"\n"));
    EXPECT_NE(runQueuedActions().find("InvalidSWFError: Error #2136"), std::string::npos);
    EXPECT_TRUE(player->life().aborting);
    SObject* label = childNamed(movie->displayNode(), "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->character()->kind, SCharacter::kSprite);
    EXPECT_EQ(label->kind(), SCharacter::kSprite);
}

} // namespace
} // namespace coreplayer::api::text_field_test
