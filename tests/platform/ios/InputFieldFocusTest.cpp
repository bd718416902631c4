// A finger on a text field of the stage gives the field the focus, and the
// keys the shell types then edit the focused field; a finger elsewhere
// keeps or drops the focus by the content's version.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/uikit/UITouch.h"
#include "platform/ios/ShellStageInput.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/Matrix.h"
#include "player/text/field/RichEditField.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace vyr {
namespace {

using coreplayer::RichEditField;
using coreplayer::SObject;

// An input field, a selectable read-only field, a read-only field that
// cannot be selected, one above another, and a square beside them; device
// fonts, as a movie without its own fonts has.
std::string fieldsMovie(int32_t version)
{
    // Coordinates without a px suffix are twips, 20 to a pixel: bounds of 2000 by 400 make each
    // field 100 by 20 px. Placed at x 10, the fields cover x 10 to 110 and the rows 10 to 30, 40
    // to 60 and 70 to 90, while the square covers 150 to 170 by 10 to 30. The tap points in the
    // tests depend on these places.
    return "movie version " + std::to_string(version) + R"( size 200px 120px rate 30
font 1 version 2 name "_sans"
end
edit_text 2 bounds 0 2000 0 400 font 1 height 240 text ""
edit_text 3 bounds 0 2000 0 400 font 1 height 240 read_only text "fixed"
edit_text 4 bounds 0 2000 0 400 font 1 height 240 read_only no_select text "plain"
shape 5 version 3
  fill solid #ff0000
  move 0 0
  fill0 1
  to 20px 0
  to 20px 20px
  to 0 20px
  to 0 0
end
place 2 depth 1 matrix translate 10px 10px
place 3 depth 2 matrix translate 10px 40px
place 4 depth 3 matrix translate 10px 70px
place 5 depth 4 matrix translate 150px 10px
frame
)";
}

// Each test calls play() first, which loads the movie and fills stage, input and placed; the
// accessors below read those and must not be used earlier.
class InputFieldFocusTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // The movie's text fields get their engine, as the program's globals give it.
        coreplayer::RichEdit::installFactory(RichEditField::createFor);
        player->attachStageView(&*stageView);
    }

    // Teardown runs against the order of building: the input goes before the stage it was built
    // after, and the view is detached once the stage is gone. The factory is process-wide, so it
    // is cleared here or it would reach into later tests.
    void TearDown() override
    {
        input.reset();
        stage.reset();
        player->detachStageView();
        coreplayer::RichEdit::installFactory(nullptr);
        StageFixture::TearDown();
    }

    // The ASSERT macros return from this helper only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well. A second call in one test needs placed emptied
    // first, since the loop appends and the count of 4 would fail.
    void play(int32_t version)
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("fields.swfd", fieldsMovie(version), ".").movie);
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's movie.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("input-focus-" + std::to_string(getpid()) + ".swf");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before load() opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        stage.emplace(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage->load(path.string(), error)) << error;
        std::filesystem::remove(path);
        input.emplace(*player, window, loop, nullptr);
        // The walk starts at the first child of the root's first child and follows the siblings.
        // The accessors below index the result, so it has to come in the order of the place lines,
        // which is also depth order.
        for (SObject* node = stage->displayList()->rootNode()->firstChild()->firstChild(); node;
             node = node->nextSibling())
            placed.push_back(node);
        ASSERT_EQ(placed.size(), 4u);
    }

    SObject* inputField() const { return placed[0]; }
    SObject* selectableField() const { return placed[1]; }
    SObject* plainField() const { return placed[2]; }

    // The cast holds because SetUp installs RichEditField::createFor as the factory; the node must
    // be one of the three fields, not the square.
    static std::string textOf(SObject* node)
    {
        return static_cast<RichEditField*>(node->aux().textField)->getHtmlOrPlainText();
    }

    SObject* focus() const { return stage->displayList()->textFocusNode(); }

    // A tap of a finger at the stage point, through the shell's touches.
    void tap(double stageX, double stageY)
    {
        // The point goes from stage pixels to twips, through the stage's matrix to device pixels,
        // and then to points, the unit touches carry. tap(100, 15) starts as (2000, 300) twips.
        coreplayer::MATRIX toDevice;
        stage->displayList()->deviceMatrixFromStage(toDevice);
        coreplayer::SPOINT device;
        coreplayer::MATRIX::transformPoint(
            toDevice, coreplayer::SPOINT{int32_t(std::lround(stageX * 20)), int32_t(std::lround(stageY * 20))},
            device);
        auto finger = std::make_shared<host::UITouch>();
        finger->x = device.x / ShellStageInput::pixelsPerPoint();
        finger->y = device.y / ShellStageInput::pixelsPerPoint();
        // One touch object serves both calls, so its phase has to be changed before each is
        // delivered.
        finger->phase = host::UITouch::kBegan;
        input->windowInput().touchesBegan({finger}, 1);
        finger->phase = host::UITouch::kEnded;
        input->windowInput().touchesEnded({finger});
    }

    void type(const std::string& characters)
    {
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a huge
        // key code.
        for (char c : characters)
            input->windowInput().keyPress(uint32_t(static_cast<unsigned char>(c)));
    }

    // Declared before input, so that even without TearDown the input would be destroyed first.
    std::optional<MovieStage> stage;
    std::optional<ShellStageInput> input;
    std::vector<SObject*> placed;
};

TEST_F(InputFieldFocusTest, ATapOnAnInputFieldFocusesItAndTheShellsKeysTypeIntoIt)
{
    ASSERT_NO_FATAL_FAILURE(play(10));
    // Typed with nothing focused, this x must vanish rather than wait for a field: the text after
    // the first tap is "ab", not "xab".
    type("x");
    EXPECT_EQ(focus(), nullptr);
    EXPECT_EQ(textOf(inputField()), "") << "keys reach no field before a tap";

    // The point lies near the right end of the input field, x 10 to 110 and y 10 to 30.
    tap(100, 15);
    ASSERT_EQ(focus(), inputField());
    EXPECT_TRUE(stage->displayList()->nativeInputFocus());
    type("ab");
    EXPECT_EQ(textOf(inputField()), "ab");
    tap(100, 15);
    type("c");
    EXPECT_EQ(textOf(inputField()), "abc") << "a second tap keeps the focus and places the caret at the end";
}

TEST_F(InputFieldFocusTest, TheFocusGoesToTheTappedFieldWhichTakesKeysOnlyWhenItIsInput)
{
    ASSERT_NO_FATAL_FAILURE(play(10));
    tap(100, 15);
    type("ab");
    // The rows build on each other: the field starts with "ab" and every row types a q. The first
    // two go to read-only fields and change nothing, and the third is added to the input field,
    // which gives "abq" at the end.
    const struct {
        const char* what;
        double x;
        double y;
        size_t focused;  // of the placed fields
        const char* selectableText;
        const char* plainText;
    } cases[] = {
        {"a read-only field that selects", 20, 45, 1, "fixed", "plain"},
        {"a read-only field that does not select", 20, 75, 2, "fixed", "plain"},
        {"the input field again", 100, 15, 0, "fixed", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.x, c.y);
        EXPECT_EQ(focus(), placed[c.focused]);
        // Focus is set in every row, so native input focus is expected even on the read-only
        // fields that take no keys.
        EXPECT_EQ(stage->displayList()->nativeInputFocus(), focus() != nullptr);
        type("q");
        EXPECT_EQ(textOf(selectableField()), c.selectableText);
        EXPECT_EQ(textOf(plainField()), c.plainText);
    }
    EXPECT_EQ(textOf(inputField()), "abq") << "only the input field took the last key";
}

TEST_F(InputFieldFocusTest, ATapBesideTheFieldsDropsTheFocusOnlyInOlderContent)
{
    // The change lies between versions 8 and 9: up to 8 the focus is dropped, from 9 it stays.
    const struct {
        int32_t version;
        bool kept;
    } cases[] = {{8, false}, {9, true}, {10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each round plays a new movie on the same player, so the last round's nodes, input and
        // stage are cleared first, in TearDown's order.
        placed.clear();
        input.reset();
        stage.reset();
        ASSERT_NO_FATAL_FAILURE(play(c.version));
        tap(100, 15);
        ASSERT_EQ(focus(), inputField());
        // The middle of the square, which is a shape and no text field.
        tap(160, 20);
        EXPECT_EQ(focus() == inputField(), c.kept);
        EXPECT_EQ(stage->displayList()->nativeInputFocus(), c.kept);
        type("z");
        // The key shows where the focus really is: it lands in the field when kept and is lost
        // when dropped.
        EXPECT_EQ(textOf(inputField()), c.kept ? "z" : "");
    }
}

} // namespace
} // namespace vyr
