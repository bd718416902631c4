// What a field hands to and takes from its surroundings: the view's
// pointer in surface pixels, the native text input's questions on focus
// and select-all, and rich text on the clipboard through the script field.

#include <gtest/gtest.h>

#include "FieldEditDoubles.h"
#include "FieldTestSupport.h"
#include "host/clipboard/Clipboard.h"
#include "player/render/raster/RasterContext.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer::test {
namespace {

// Keeps each kind of notice in its own list, so a test can tell "told false" (one entry) from "not
// told" (no entry). The two flags are the answers the field gets back and have to be set before
// the field acts.
class RecordingInput : public TextInputController {
public:
    bool isEditing(const RichEditField*) override { return false; }
    void setFieldBounds(const RichEditField*, const SRECT&) override {}
    void passwordKey(bool) override {}
    // The return value matters to the caller: SelectAll carries it over into the field's pointer
    // state as "selecting".
    bool selectionChanged(const RichEditField*, int64_t start, int64_t end) override
    {
        selections.push_back({start, end});
        return gestureInProgress;
    }
    bool formatsChanged(int32_t reason) override
    {
        formatQuestions.push_back(reason);
        return remeasure;
    }
    void setLegacyContent(bool older) override { legacy.push_back(older); }
    void setFieldFocus(bool focused) override { focus.push_back(focused); }

    bool gestureInProgress = false;
    bool remeasure = false;
    std::vector<std::pair<int64_t, int64_t>> selections;
    std::vector<int32_t> formatQuestions;
    std::vector<bool> legacy;
    std::vector<bool> focus;
};

class FieldHandoffTest : public FieldFixture {
protected:
    // Places a new field on each call, so loops below start every pass with fresh text. The text
    // is eleven characters with the space at index 6, the numbers that the expected selections and
    // lengths rest on. The selection goes back to 0 after the insertion so that tests share one
    // starting point.
    RichEditField& monoField(const std::string& options = "multiline", int32_t version = 10)
    {
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 4000 0 2000 font 1 height 240 outlines " + options, version);
        field.insertText(u"abcdef ghij", false);
        field.setSelection(0, 0);
        return field;
    }

    // The surface pixel the view reports for a point of the field's twips.
    SPOINT surfacePixel(RichEditField& field, int32_t x, int32_t y)
    {
        SPOINT device{};
        MATRIX::transformPoint(field.deviceMatrix(), SPOINT{x, y}, device);
        // The device matrix yields raster coordinates, which are factor times finer than surface
        // pixels. The integer division drops the remainder, so test points should lie clear of a
        // cell's edge.
        const int32_t factor = list->rasterContext().factor();
        return {device.x / factor, device.y / factor};
    }

    void TearDown() override
    {
        // The clipboard a test installs is a local of its body and no longer exists here, so the
        // installed pointer is cleared before the fixture's own teardown runs.
        host::Clipboard::install(nullptr);
        FieldFixture::TearDown();
    }
};

TEST_F(FieldHandoffTest, TheViewsPointerInSurfacePixelsSelectsLikeThePointerInTheField)
{
    RichEditField& field = monoField();
    // surfacePixel reads the field's device matrix, so the matrix is brought up to date before any
    // point is converted.
    field.updateDeviceMatrix();
    // Cells are 120 twips wide.
    const SPOINT atCell2 = surfacePixel(field, 120 * 2 + 10, 100);
    const SPOINT atCell5 = surfacePixel(field, 120 * 5 + 10, 100);

    EXPECT_TRUE(field.handlePointer(atCell2.x, atCell2.y, RichEdit::kPress, 1));
    EXPECT_TRUE(field.handlePointer(atCell2.x, atCell2.y, RichEdit::kRelease, 1));
    // The point is at 250 twips, ten into the cell from 240 to 360 and well left of its middle, so
    // the caret goes before character 2 and not after it.
    EXPECT_EQ(field.selStart(), 2);
    EXPECT_EQ(field.selEnd(), 2);

    TestWindow window;
    // The click above came before this test set a host. The drag runs with one left at its
    // defaults: it does not own the selection and it accepts the release.
    field.setInputHost(&window);
    EXPECT_TRUE(field.handlePointer(atCell2.x, atCell2.y, RichEdit::kPress, 1));
    EXPECT_TRUE(field.handlePointer(atCell5.x, atCell5.y, RichEdit::kPress, 0)) << "a move with the button held drags";
    EXPECT_TRUE(field.handlePointer(atCell5.x, atCell5.y, RichEdit::kRelease, 0)) << "a held press ends however it comes";
    EXPECT_FALSE(field.pointer().mouseIsDown);

    // The same arguments as the release just before give the opposite answer, because that one
    // ended a held press and now no press is held.
    EXPECT_FALSE(field.handlePointer(atCell2.x, atCell2.y, RichEdit::kRelease, 0)) << "a move without button takes nothing";
    EXPECT_TRUE(field.handlePointer(atCell2.x, atCell2.y, RichEdit::kDoubleClick, 2));
    field.handlePointer(atCell2.x, atCell2.y, RichEdit::kRelease, 1);
    // Cell 2 lies in "abcdef", so the word runs from 0 to 6 with the end exclusive; the space at
    // index 6 stays out.
    EXPECT_EQ(field.selStart(), 0);
    EXPECT_EQ(field.selEnd(), 6) << "a double click selects the word";
}

TEST_F(FieldHandoffTest, FocusAsksAndTellsTheNativeInput)
{
    // The questions are the reasons expected in formatsChanged, and legacy holds the values
    // expected in setLegacyContent. An empty list means the call must not come at all.
    struct Case {
        const char* name;
        const char* options;
        int32_t version;
        bool focused;
        bool remeasure;
        std::vector<int32_t> questions;
        std::vector<bool> legacy;
    };
    const Case cases[] = {
        {"focused input field", "multiline", 10, true, false, {}, {false}},
        {"focused field of version 5", "multiline", 5, true, false, {}, {true}},
        {"password field", "password", 10, true, true, {1}, {false}},
        {"field without the focus", "multiline", 10, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField(c.options, c.version);
        RecordingInput input;
        input.remeasure = c.remeasure;
        field.setTextInputController(&input);
        // This has to precede setFocus: the native input is told of the focus only when the
        // display list's focus node is the field's. The last row leaves it out and expects
        // silence, although the display list still marks the native focus. The placing in
        // monoField is what sets lastNode.
        if (c.focused)
            list->setTextFocusNode(lastNode);
        field.setFocus(true);
        EXPECT_TRUE(list->nativeInputFocus()) << c.name << ": the display list marks the native input's focus";
        EXPECT_EQ(input.formatQuestions, c.questions) << c.name;
        EXPECT_EQ(input.legacy, c.legacy) << c.name;
        EXPECT_EQ(input.focus, (c.focused ? std::vector<bool>{true} : std::vector<bool>{})) << c.name;
        field.setFocus(false);
        EXPECT_FALSE(list->nativeInputFocus()) << c.name;
        EXPECT_EQ(input.legacy.size(), c.legacy.size()) << c.name << ": the content kind is told on gain only";
        EXPECT_EQ(input.focus, (c.focused ? std::vector<bool>{true, false} : std::vector<bool>{})) << c.name;
        // The next pass places another field, and the row without the focus relies on no node
        // being left over from an earlier row.
        list->setTextFocusNode(nullptr);
    }
}

TEST_F(FieldHandoffTest, SelectAllTellsTheNativeInputWhichMayStartASelection)
{
    // Both answers of the native input are tried, since the selection reported is the same and
    // just the field's selecting state differs.
    for (const bool gesture : {false, true}) {
        RichEditField& field = monoField();
        RecordingInput input;
        input.gestureInProgress = gesture;
        field.setTextInputController(&input);
        EXPECT_TRUE(field.performEditCommand("SelectAll"));
        ASSERT_EQ(input.selections.size(), 1u);
        // The end is exclusive, so all eleven characters give 0 to 11.
        EXPECT_EQ(input.selections[0], (std::pair<int64_t, int64_t>(0, 11)));
        EXPECT_EQ(field.pointer().selecting, gesture);
    }
}

TEST_F(FieldHandoffTest, RichTextGoesThroughTheScriptFieldWithItsFlag)
{
    // One clipboard serves all the rows. The first row leaves rich text on it, so the later rows
    // also show that a plain copy removes rich text from an earlier one.
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    struct Case {
        const char* name;
        bool flag;
        std::optional<std::string> rich;
        std::optional<std::string> clipboardRich;
    };
    const Case cases[] = {
        {"flag and rich text", true, "<zephylrichtext/>", "<zephylrichtext/>"},
        {"flag, no string from script", true, std::nullopt, std::nullopt},
        {"no flag", false, "<zephylrichtext/>", std::nullopt},
    };
    for (const Case& c : cases) {
        RichEditField& field = monoField();
        RecordingScriptEvents events;
        events.richCopy = c.rich;
        field.setScriptEvents(&events);
        // The flag is added to those already set, so the field keeps the options from its record.
        if (c.flag)
            field.setFlags(field.flags() | RichEditField::kRichTextClipboard);
        field.setSelection(0, 3);
        field.copy();
        EXPECT_EQ(clipboard.richText(), c.clipboardRich) << c.name;
        // Plain text "abc", the cells 0 to 3, is expected in every row: a missing rich copy must
        // not stop the plain one.
        EXPECT_EQ(clipboard.plainText(10), std::optional<std::string>("abc")) << c.name;
    }
}

TEST_F(FieldHandoffTest, PastedRichTextReplacesThePlainTextOnlyWhenTheScriptTakesIt)
{
    host::InProcessClipboard clipboard;
    host::Clipboard::install(&clipboard);
    // Filled once for both passes, so the second pass also relies on a paste leaving the
    // clipboard's content in place.
    clipboard.setRichAndPlainText("<zephylrichtext/>", "xy", 10);
    for (const bool takes : {true, false}) {
        RichEditField& field = monoField();
        field.setFlags(field.flags() | RichEditField::kRichTextClipboard);
        RecordingScriptEvents events;
        events.takesRichPaste = takes;
        field.setScriptEvents(&events);
        field.setSelection(0, 0);
        EXPECT_TRUE(field.paste());
        // Script hears textInput first and is offered the rich text second. The order is the same
        // whether it takes the offer or not, because its answer comes last.
        EXPECT_EQ(events.types(), (std::vector<std::string>{"textInput", "pasteRichText"})) << takes;
        EXPECT_EQ(events.pastedRich, std::vector<std::string>{"<zephylrichtext/>"});
        EXPECT_EQ(field.textLength(), takes ? 11 : 13) << "the plain text goes in when script refused the rich";
    }
}

} // namespace
} // namespace coreplayer::test
