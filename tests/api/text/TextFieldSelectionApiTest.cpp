// The selection script sets on a TextField: shown at once by a field that
// has the focus, always shows its selection or sits in a window other than
// the player's main one; otherwise made live and also remembered, even when
// empty, for when the field gets the focus. And the "scroll" a change that
// scrolls a field sends, under its own pseudo-frame.

#include <string>

#include "platform/ios/text/DeviceFonts.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EFont.h"
#include "player/view/Window.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/text/TextFieldScriptFixture.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Sampler.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The shell's device fonts, which measure text in the test program, for
// the life of a test.
struct DeviceFonts {
    DeviceFonts() { vyr::installDeviceFonts(); }
    ~DeviceFonts()
    {
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
    }
};

class TextFieldSelectionApiTest : public TextFieldScriptFixture {
protected:
    Atom placedField(const char* text)
    {
        const Atom field = newField(text);
        EXPECT_EQ(invoke(atomOf(root), "addChild", {field}), "[object TextField]");
        return field;
    }
    std::string selection(Atom field)
    {
        const RichEditField& shown = engine(field);
        return std::to_string(shown.selStart()) + ".." + std::to_string(shown.selEnd()) + " remembered " +
               std::to_string(shown.lastSelStart()) + ".." + std::to_string(shown.lastSelEnd());
    }
    // The pseudo frames on the call stack, innermost first.
    std::string pseudoFrames() const
    {
        std::string frames;
        for (const razuvez::CallStackEntry* entry = core->callStackTop(); entry; entry = entry->caller()) {
            if (entry->pseudoName())
                frames += razuvez::StringUtf8View(entry->pseudoName()).c_str();
        }
        return frames;
    }
};

TEST_F(TextFieldSelectionApiTest, AnEmptySelectionIsRememberedOnlyByAFieldThatDoesNotShowItLive)
{
    DisplayList* list = root->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    struct Case {
        const char* where;
        const char* after;
    };
    const Case cases[] = {
        {"unfocused", "0..0 remembered 0..0"},
        {"focused", "0..0 remembered 2..4"},
        {"always showing its selection", "0..0 remembered 2..4"},
        {"in another window", "0..0 remembered 2..4"},
        {"in the main window", "0..0 remembered 0..0"},
    };
    for (const Case& c : cases) {
        const std::string where = c.where;
        const Atom field = placedField("abcdef");
        Window* window = nullptr;
        DisplayList* main = player->mainDisplayList();
        if (where == "focused")
            list->applyFocus(object(field)->displayNode(), true);
        if (where == "always showing its selection")
            set(field, "alwaysShowSelection", razuvez::trueAtom);
        if (where == "in another window" || where == "in the main window") {
            window = new (player->gc()) Window(player, nullptr, nullptr);
            list->setWindow(window);
            player->setMainDisplayList(where == "in another window" ? DisplayList::create(player) : list);
        }
        invoke(field, "setSelection", {i(2), i(4)});
        EXPECT_EQ(selection(field), "2..4 remembered 2..4") << where;
        invoke(field, "setSelection", {i(0), i(0)});
        EXPECT_EQ(selection(field), c.after) << where;
        list->applyFocus(nullptr, true);
        list->setWindow(nullptr);
        player->setMainDisplayList(main);
        invoke(atomOf(root), "removeChild", {field});
    }
}

TEST_F(TextFieldSelectionApiTest, AChangeThatScrollsTheFieldSendsScrollUnderItsPseudoFrame)
{
    // Lines have a height only in a font the device measures.
    const DeviceFonts deviceFonts;
    std::string lines;
    for (int32_t n = 0; n < 40; ++n)
        lines += "line\n";
    const Atom field = placedField(lines.c_str());
    std::string frames;
    int32_t scrolls = 0;
    add(field, "scroll", listener("scroll", [&](EventObject*) {
        ++scrolls;
        frames = pseudoFrames();
    }));
    razuvez::Sampler sampler(core);
    razuvez::Sampler* previous = core->sampler();
    core->setSampler(&sampler);
    set(field, "scrollV", i(5));
    core->setSampler(previous);

    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(frames, "[textScrollEvent]");
    set(field, "scrollV", i(5));
    EXPECT_EQ(scrolls, 1) << "nothing scrolled";
    set(field, "text", str("one line"));
    EXPECT_EQ(scrolls, 2) << "the text no longer scrolls";
}

// The input method asks the focused field where a character lies: in a
// device font the box is the one script reads from getCharBoundaries, in
// whole pixels; past the text, or without the focus, there is none.
TEST_F(TextFieldSelectionApiTest, TheInputMethodFindsACharacterOfADeviceFontFieldWhereScriptDoes)
{
    const DeviceFonts deviceFonts;
    const Atom field = placedField("abcdef");
    DisplayList* list = root->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    SRECT bounds;
    EXPECT_FALSE(object(field)->imeGetTextBounds(2, 3, bounds)) << "not focused";
    list->applyFocus(object(field)->displayNode(), true);
    const auto pixels = [&](int32_t index, const char* side) {
        const std::string value = outcome([&] { return get(call(field, "getCharBoundaries", {i(index)}), side); });
        return int32_t(std::stod(value));
    };
    for (int32_t index : {0, 2, 5}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(object(field)->imeGetTextBounds(index, index + 1, bounds));
        EXPECT_EQ(bounds.xmin, pixels(index, "left"));
        EXPECT_EQ(bounds.xmax, pixels(index, "right"));
        EXPECT_EQ(bounds.ymin, pixels(index, "top"));
        EXPECT_EQ(bounds.ymax, pixels(index, "bottom"));
        EXPECT_LT(bounds.xmin, bounds.xmax) << "the device measured the character";
    }
    EXPECT_FALSE(object(field)->imeGetTextBounds(6, 7, bounds)) << "past the text";
    list->applyFocus(nullptr, true);
}

TEST_F(TextFieldSelectionApiTest, LineMetricsTakeOneArgument)
{
    const MessageTexts messages(core);
    const Atom field = newField("one\ntwo");
    EXPECT_EQ(invoke(field, "getLineMetrics", {i(0)}), "[object TextLineMetrics]");
    const std::string five = invoke(field, "getLineMetrics", {i(0), i(0), i(0), i(0), i(0)});
    EXPECT_EQ(five.substr(0, 28), "ArgumentError: Error #1063: ") << five;
}

} // namespace
} // namespace coreplayer::api
