// StageText over a native control of the test's own that keeps what it is
// given and writes down the calls that reach the platform: the defaults
// after init, the parsed string properties, the viewport's checks, the
// stage moves, the bitmap size check, dispose, the events of what the
// control tells, and the hidden sprite's handlers.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/StageObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventObject.h"
#include "api/text/StageTextImplObject.h"
#include "api/text/StageTextObject.h"
#include "host/uikit/UIFont.h"
#include "host/uikit/UITextControl.h"
#include "host/uikit/WindowInput.h"
#include "host/window/SdlTouchSource.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/stagetext/CTStageText.h"
#include "platform/ios/textedit/PlayerTextEditHost.h"
#include "platform/ios/textedit/TextEditController.h"
#include "player/display/RichEdit.h"
#include "player/text/field/RichEditField.h"
#include "platform/ios/CTStageView.h"
#include "host/view/HeadlessView.h"
#include "host/ime/SoftKeyboardController.h"
#include "vm/gc/SpinLock.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/view/PlatformStageText.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/SandboxedTreeFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using vyr::CTUtilities;

// Keeps every property; writes down what would reach the platform view.
class NotedStageText final : public PlatformStageText {
public:
    // Both references belong to the fixture, by way of the factory, so the notes and the pointer
    // must outlive the control. The control writes into them up to its last moment, in its
    // destructor.
    NotedStageText(StageTextClient* client, std::vector<std::string>& notes, NotedStageText*& live)
        : m_client(client), m_notes(notes), m_live(live)
    {
        // Tests reach the control through this pointer. It names the control made last, so after a
        // second StageText is constructed it no longer points at the first one.
        m_live = this;
    }
    ~NotedStageText() override
    {
        // The note fixes the moment of destruction among the other calls: the dispose test expects
        // "removeFromStage, destroy", in that order. Clearing the pointer lets the test see that
        // the control is gone without touching freed memory.
        m_notes.push_back("destroy");
        m_live = nullptr;
    }
    StageTextClient* client() const { return m_client; }

    void setDisableInteraction(bool disable) override { note("disableInteraction", disable); }
    bool drawViewPortToBitmapData(BitmapDataCore& bitmap) override
    {
        // Only the size is noted and no pixel is written, so a test sees which bitmaps passed the
        // script object's size check and came this far.
        m_notes.push_back("draw " + std::to_string(bitmap.getWidth()) + "x" + std::to_string(bitmap.getHeight()));
        return true;
    }
    // Most setters keep their value without a note. The notes then hold just the calls whose
    // number and order the tests compare, and plain properties are checked by reading them back.
    void setText(const std::u16string& text) override { m_text = text; }
    std::u16string getText() override { return m_text; }
    void setClearButtonMode(const std::string& mode) override { m_notes.push_back("clearButton " + mode); }
    void setFontFamily(std::optional<std::string> family) override { m_family = std::move(family); }
    const std::optional<std::string>& getFontFamily() override { return m_family; }
    void setFontSize(int32_t size) override { m_fontSize = size; }
    int32_t getFontSize() override { return m_fontSize; }
    void setColor(uint32_t color) override
    {
        // The whole word is noted in decimal, alpha included, so the test can see that a script's
        // 0x7f123456 arrives as 0xff123456. Reading the property back would not show the alpha.
        m_color = color;
        m_notes.push_back("color " + std::to_string(color));
    }
    uint32_t getColor() override { return m_color; }
    void setBold(bool bold) override { m_bold = bold; }
    bool getBold() override { return m_bold; }
    void setItalic(bool italic) override { m_italic = italic; }
    bool getItalic() override { return m_italic; }
    void setDisplayAsPassword(bool on) override { m_password = on; }
    bool getDisplayAsPassword() override { return m_password; }
    void setMaxChars(int32_t maxChars) override { m_maxChars = maxChars; }
    int32_t getMaxChars() override { return m_maxChars; }
    void setRestrict(std::optional<std::u16string> restrict) override { m_restrict = std::move(restrict); }
    const std::optional<std::u16string>& getRestrict() override { return m_restrict; }
    void setReturnKeyLabel(int32_t code) override { m_returnKey = code; }
    int32_t getReturnKeyLabel() override { return m_returnKey; }
    void setTextAlign(int32_t code) override { m_align = code; }
    int32_t getTextAlign() override { return m_align; }
    void setSoftKeyboardType(int32_t code) override { m_keyboard = code; }
    int32_t getSoftKeyboardType() override { return m_keyboard; }
    void setAutoCapitalize(int32_t code) override { m_capitalize = code; }
    int32_t getAutoCapitalize() override { return m_capitalize; }
    void setLocale(const std::string& locale) override { m_locale = locale; }
    const std::string& getLocale() override { return m_locale; }
    void setMouseFocusChangePrevented(bool prevented) override { m_focusPrevented = prevented; }
    bool getMouseFocusChangePrevented() override { return m_focusPrevented; }
    void setStage(DisplayList&) override
    {
        m_notes.push_back("setStage");
        // With a null rectangle this adds no note and changes nothing, so a move onto the stage
        // reads as "setStage" alone.
        setViewPort(nullptr, nullptr);
    }
    bool removeFromStage(DisplayList*) override
    {
        m_notes.push_back("removeFromStage");
        // The answer is a switch of the test's. True makes the control say that it emptied the
        // stage's keyboard rectangle as it left.
        return clearsKeyboardOnRemoval;
    }
    bool getEditable() override { return m_editable; }
    void setEditable(bool editable) override { m_editable = editable; }
    bool getAutoCorrect() override { return m_autoCorrect; }
    void setAutoCorrect(bool on) override { m_autoCorrect = on; }
    bool getVisible() override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }
    void setViewPort(DisplayList*, const SRECT* port) override
    {
        // The note gives the four edges, not a position and a size: a 3 by 4 rectangle at 1, 2
        // would read "1 2 4 6". A null rectangle leaves both the kept port and the notes alone.
        if (port) {
            m_port = *port;
            m_notes.push_back("viewPort " + std::to_string(port->xmin) + " " + std::to_string(port->ymin) + " "
                              + std::to_string(port->xmax) + " " + std::to_string(port->ymax));
        }
    }
    void assignFocus() override { m_notes.push_back("assignFocus"); }
    void endEditing() override { m_notes.push_back("endEditing"); }
    void setSelection(int32_t anchor, int32_t active) override
    {
        // The indices are kept as given and not measured against the text, so a range of 2 to 4
        // reads back even while the text is empty.
        m_anchor = anchor;
        m_active = active;
    }
    int32_t selectionAnchorIndex() override { return m_anchor; }
    int32_t selectionActiveIndex() override { return m_active; }

    bool clearsKeyboardOnRemoval = false;

private:
    void note(const char* what, bool value) { m_notes.push_back(std::string(what) + (value ? " true" : " false")); }

    StageTextClient* m_client;
    std::vector<std::string>& m_notes;
    NotedStageText*& m_live;
    std::u16string m_text;
    std::optional<std::string> m_family;
    std::optional<std::u16string> m_restrict;
    std::string m_locale;
    // These start values differ on purpose-relevant points from what a script must read: the font
    // size is 0 here and 12 there, editable is false here and true there. The defaults test
    // therefore cannot pass on the control's own start values.
    int32_t m_fontSize = 0, m_maxChars = 0, m_returnKey = 0, m_align = PlatformStageText::kAlignStart;
    int32_t m_keyboard = 0, m_capitalize = 0, m_anchor = 0, m_active = 0;
    uint32_t m_color = 0xff000000;
    bool m_bold = false, m_italic = false, m_password = false, m_focusPrevented = false, m_editable = false;
    bool m_autoCorrect = false, m_visible = false;
    SRECT m_port{0, 0, 0, 0};
};

// Hands the fixture's notes and pointer on to each control it makes. It must be installed before a
// StageText is constructed, because the script object asks the player's factory for its control.
class StageTextFactory final : public ComponentFactory {
public:
    StageTextFactory(std::vector<std::string>& notes, NotedStageText*& live) : m_notes(notes), m_live(live) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    std::unique_ptr<PlatformStageText> createStageText(CorePlayer&, StageTextClient* client, bool multiline) override
    {
        // The note is written before the control exists, so "create" comes ahead of anything the
        // control notes itself. The multiline choice is visible only here, since the control is
        // not given it.
        m_notes.push_back(multiline ? "create multiline" : "create");
        return std::make_unique<NotedStageText>(client, m_notes, m_live);
    }

private:
    std::vector<std::string>& m_notes;
    NotedStageText*& m_live;
};

// Script access goes through run(), which turns both answers and errors into text, so a test
// compares one string either way. What reaches the platform is read with takeNotes(), what reaches
// the script from the heard list.
class StageTextApiTest : public SandboxedTreeFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the steps below use the core, the player and the movie it
        // sets up. TearDown runs the other way round: what hangs on the core is let go before the
        // base ends.
        SandboxedTreeFixture::SetUp();
        texts.emplace(core);
        appHost = std::make_unique<RuntimeHost>("/nonexistent/app", "/nonexistent/storage");
        core->setAppHost(appHost.get());
        // The factory keeps references to notes and live, which are members of the fixture and so
        // are there for as long as a test body runs.
        player->setComponentFactory(new StageTextFactory(notes, live));
        showTree();
        movie->setSecurityContext(sandbox("app:/tree.swf"));
        list = movie->displayList();
        // A stage object the core already has is used as it is. Only when there is none is one
        // made for the movie's display list, and it is held for the length of the test.
        razuvez::VmObject* made = core->stage();
        stage = (made ? made : hold(core->createStageObject(treeCode(), list)))->toAtom();
    }

    void TearDown() override
    {
        // The core keeps a plain pointer to the host, which the fixture owns, so the pointer is
        // cleared before the host is destroyed with the fixture.
        core->setAppHost(nullptr);
        texts.reset();
        SandboxedTreeFixture::TearDown();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // What the body answers as text, or "#id" of what it raised; by the tree's code.
    std::string run(const std::function<Atom()>& body)
    {
        // The scope makes the tree's code the caller for the length of the body, so the calls are
        // judged with that movie's security context and not with whatever ran before.
        CodeContextScope scope(core, treeCode());
        Atom value = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { value = body(); });
        // Overwritten by each run, with the text of the error if there was one. A test that looks
        // into it must do so before its next read, write or invoke.
        lastRaised = error.text;
        if (!error.raised)
            return text(value);
        const size_t at = error.text.find("Error #");
        // "Error #" is 7 characters long and the id is taken as the 4 after it. In "ArgumentError:
        // Error #2007: ..." the match is at 15, since "ArgumentError:" has a colon where the "#"
        // would be, and the id starts at 22: the answer is "#2007". An error without an id comes
        // back as its whole text.
        return at == std::string::npos ? error.text : "#" + error.text.substr(at + 7, 4);
    }
    std::string invoke(Atom target, const char* name, std::initializer_list<Atom> arguments)
    {
        return run([&] { return call(target, name, arguments); });
    }
    std::string read(Atom target, const char* name)
    {
        return run([&] { return get(target, name); });
    }
    std::string write(Atom target, const char* name, Atom value)
    {
        // The body answers undefined whatever was written, so success reads "undefined" and a
        // refused value reads as its id, such as "#2008". What the property became needs a read of
        // its own.
        return run([&] {
            toplevel->setPublicProperty(target, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        // Kept outside the body because run() gives back only text. The object itself leaves the
        // lambda through this captured variable.
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(run([&] {
            razuvez::VmObject* classObject = toplevel->apiClass(classId);
            // Slot 0 holds the class itself and the arguments start at 1, so the six slots take at
            // most five arguments. The soft keyboard events below use all five.
            Atom argv[6] = {classObject->toAtom()};
            int32_t argc = 0;
            // Counts up before storing, which skips slot 0 and leaves argc as the number of
            // arguments without the class.
            for (const Atom argument : arguments)
                argv[++argc] = argument;
            made = classObject->construct(argc, argv);
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        // Held so that the object stays reachable while the test knows it only by its atom.
        return hold(razuvez::atomObject(made))->toAtom();
    }

    Atom stageText(std::initializer_list<Atom> arguments = {})
    {
        return construct(classes::zephyl_text_StageText, arguments);
    }
    // The cast is not checked, so the atom must be that of a StageText.
    StageTextObject* native(Atom text) { return static_cast<StageTextObject*>(razuvez::atomObject(text)); }
    // The hidden sprite that stands in the display list for the StageText. Tests send events to it
    // and read its parent to see whether it is on a stage.
    Atom sprite(Atom text) { return native(text)->view()->toAtom(); }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom rectangle(double x, double y, double width, double height)
    {
        // A new object on each call. Two calls with the same numbers give rectangles that are
        // equal in value but not the same object, which the tests of a repeated viewport depend
        // on.
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(width), number(height)});
    }
    Atom bitmap(int32_t width, int32_t height)
    {
        return construct(classes::zephyl_display_BitmapData, {razuvez::intAtom(width), razuvez::intAtom(height)});
    }

    std::string takeNotes()
    {
        // Joins the notes with ", " and empties the list, so each call tells what happened since
        // the one before. Tests also call it for the emptying alone, to drop the notes of their
        // preparation.
        std::string joined;
        for (const std::string& note : notes)
            joined += (joined.empty() ? "" : ", ") + note;
        notes.clear();
        return joined;
    }

    // Each event of the types on the target as "type" or "type trigger".
    void hear(Atom target, std::initializer_list<const char*> types)
    {
        // The lines go into heard in the order the events arrive, over all targets and types, so
        // one comparison covers both what was sent and in which order.
        for (const char* type : types)
            add(target, type, listener(type, [this](EventObject* e) {
                std::string line = text(get(e->toAtom(), "type"));
                // rfind with position 0 looks only at the start of the line, so this is a test for
                // a prefix. For the same reason the "key" test below does not take in the
                // softKeyboard types.
                if (line.rfind("softKeyboard", 0) == 0)
                    line += " " + text(get(e->toAtom(), "triggerType"));
                if (line.rfind("key", 0) == 0)
                    line += " " + text(get(e->toAtom(), "keyCode")) + "/" + text(get(e->toAtom(), "charCode"));
                // The whole line is compared, with its trigger or key codes: "keyDown 13/13"
                // prevents that key only, and a bare "keyDown" would prevent nothing. The event is
                // recorded below whether or not it was prevented.
                if (preventing == line)
                    EventObject::preventDefault(e, nullptr);
                heard.push_back(line);
            }));
    }

    std::optional<MessageTexts> texts;
    std::unique_ptr<RuntimeHost> appHost;
    std::vector<std::string> notes;
    std::vector<std::string> heard;
    // The line of the event that the listeners of hear() prevent. It stays in force until the test
    // sets another, and while empty it matches no event.
    std::string preventing;
    std::string lastRaised;
    NotedStageText* live = nullptr;
    DisplayList* list = nullptr;
    Atom stage = razuvez::undefinedAtom;
};

TEST_F(StageTextApiTest, ANewStageTextHasTheDefaults)
{
    const Atom st = stageText();
    // "create" alone also shows that the initial values are set without a colour or a viewport
    // call to the control.
    EXPECT_EQ(takeNotes(), "create");
    const struct {
        const char* property;
        const char* value;
    } defaults[] = {
        {"multiline", "false"},     {"locale", "en"},           {"fontSize", "12"},
        {"editable", "true"},       {"fontFamily", "null"},     {"color", "0"},
        {"textAlign", "start"},     {"returnKeyLabel", "default"}, {"softKeyboardType", "default"},
        {"autoCapitalize", "none"}, {"maxChars", "0"},          {"restrict", "null"},
        {"viewPort", "(x=0, y=0, w=0, h=0)"}, {"fontWeight", "normal"}, {"fontPosture", "normal"},
        {"text", ""},               {"stage", "null"},
    };
    // All defaults are read from the one untouched object, and the property's name goes into the
    // message because the loop would otherwise not tell which row failed.
    for (const auto& d : defaults)
        EXPECT_EQ(read(st, d.property), d.value) << d.property;
    // The view stands in the display list without size, and wants the keyboard.
    EXPECT_EQ(read(sprite(st), "width"), "0");
    EXPECT_EQ(read(sprite(st), "needsSoftKeyboard"), "true");
    // The link back from the sprite is there before the StageText has been on a stage. It is gone
    // once the StageText has left one, as the stage setter's test shows.
    EXPECT_EQ(native(st)->view()->stageText(), native(st));

    // The single argument of the options is the multiline flag. It has to be there at
    // construction, since the factory is told of it only when the control is made.
    const Atom multiline = stageText({construct(classes::zephyl_text_StageTextInitOptions, {razuvez::trueAtom})});
    EXPECT_EQ(takeNotes(), "create multiline");
    EXPECT_EQ(read(multiline, "multiline"), "true");
}

TEST_F(StageTextApiTest, StringPropertiesTakeOnlyTheirTextsAndKeepTheOldValueOtherwise)
{
    const Atom st = stageText();
    // The default stands last in each list. By then the property holds another value, so reading
    // the default back proves that writing it had an effect.
    const struct {
        const char* property;
        std::vector<const char*> accepted;
    } tables[] = {
        {"fontWeight", {"bold", "normal"}},
        {"fontPosture", {"italic", "normal"}},
        {"returnKeyLabel", {"done", "go", "next", "search", "default"}},
        {"textAlign", {"left", "right", "center", "justify", "end", "start"}},
        {"softKeyboardType", {"punctuation", "url", "number", "contact", "email", "default"}},
        {"autoCapitalize", {"word", "sentence", "all", "none"}},
    };
    for (const auto& t : tables) {
        for (const char* value : t.accepted) {
            EXPECT_EQ(write(st, t.property, str(value)), "undefined") << t.property << " " << value;
            EXPECT_EQ(read(st, t.property), value) << t.property;
        }
        // Goes back to the first text, which is no property's default. A refused write that reset
        // the property to its default would then show up in the read below.
        EXPECT_EQ(write(st, t.property, str(t.accepted[0])), "undefined");
        // An unknown word, a word that differs from an accepted one only in its capital, and null:
        // all three are refused, so the comparison minds upper and lower case.
        for (const Atom wrong : {str("middle"), str("Bold"), razuvez::nullStringAtom}) {
            EXPECT_EQ(write(st, t.property, wrong), "#2008") << t.property;
            // Looked at before the read that follows, because that read is a run of its own and
            // replaces the text.
            EXPECT_NE(lastRaised.find(std::string("Parameter ") + t.property + " must be one of the accepted values"),
                      std::string::npos)
               ;
            EXPECT_EQ(read(st, t.property), t.accepted[0]) << t.property;
        }
    }
}

TEST_F(StageTextApiTest, PlainPropertiesGoThroughAndColoursAreOpaque)
{
    const Atom st = stageText();
    takeNotes();
    // The alpha given by the script, 0x7f, is replaced by 0xff on the way to the control, and the
    // script reads back only the lower 24 bits: 0x123456.
    EXPECT_EQ(write(st, "color", number(0x7f123456)), "undefined");
    EXPECT_EQ(takeNotes(), "color " + std::to_string(0xff123456u));
    EXPECT_EQ(read(st, "color"), std::to_string(0x123456));
    // The rows work on the same object one after another, so their order counts: a null follows a
    // value to show that it takes the value away. For text a null reads back as empty; for
    // restrict a null and an empty string stay two different answers.
    const struct {
        const char* property;
        Atom value;
        const char* readBack;
    } rows[] = {
        {"text", str("typed"), "typed"},
        {"text", razuvez::nullStringAtom, ""},
        {"fontFamily", str("_sans"), "_sans"},
        {"fontFamily", razuvez::nullStringAtom, "null"},
        {"fontSize", razuvez::intAtom(-3), "-3"},
        {"maxChars", razuvez::intAtom(5), "5"},
        {"restrict", str("a-z"), "a-z"},
        {"restrict", razuvez::nullStringAtom, "null"},
        {"restrict", str(""), ""},
        {"displayAsPassword", razuvez::trueAtom, "true"},
        {"autoCorrect", razuvez::trueAtom, "true"},
        {"locale", str("fr"), "fr"},
        {"visible", razuvez::trueAtom, "true"},
        {"editable", razuvez::falseAtom, "false"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(write(st, r.property, r.value), "undefined") << r.property;
        EXPECT_EQ(read(st, r.property), r.readBack) << r.property;
    }
    // editable follows into the view's wish for the keyboard.
    EXPECT_EQ(read(sprite(st), "needsSoftKeyboard"), "false");
    // The text was last set to null, so it is empty here and the range lies beyond it. The indices
    // still pass through to the control as given.
    EXPECT_EQ(invoke(st, "selectRange", {razuvez::intAtom(2), razuvez::intAtom(4)}), "undefined");
    EXPECT_EQ(read(st, "selectionAnchorIndex"), "2");
    EXPECT_EQ(read(st, "selectionActiveIndex"), "4");
}

TEST_F(StageTextApiTest, TheViewportIsCheckedInOrderAndTheSameOneIsNotSentAgain)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "viewPort", razuvez::nullObjectAtom), "#2007");
    EXPECT_NE(lastRaised.find("Parameter rect must be non-null"), std::string::npos) << lastRaised;
    // A negative, NaN or infinite size answers 2004, and edges outside -8192 to 8191 answer 2006.
    // The far edge counts too: 8000 + 500 is refused, 8000 + 191 = 8191 is accepted. Fractions are
    // compared uncut, since 8191.5 cut to 8191 would have passed. A size of zero is allowed.
    const struct {
        double x, y, width, height;
        const char* answer;
    } rows[] = {
        {0, 0, -1, 10, "#2004"},          {8000, 0, 500, 10, "#2006"}, {-9000, 0, 10, 10, "#2006"},
        {0, 0, std::nan(""), 5, "#2004"}, {0, 0, 5, INFINITY, "#2004"}, {0, 8191.5, 1, 0, "#2006"},
        {0, -8192.5, 1, 1, "#2006"},      {-8192, -100, 0, 0, "undefined"}, {8000, 8000, 191, 191, "undefined"},
        {-10, -10, 8201, 8201, "undefined"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(write(st, "viewPort", rectangle(r.x, r.y, r.width, r.height)), r.answer)
            << r.x << " " << r.y << " " << r.width << " " << r.height;
    // The last accepted row is still there. Its far edges are -10 + 8201 = 8191, just on the
    // limit.
    EXPECT_EQ(read(st, "viewPort"), "(x=-10, y=-10, w=8201, h=8201)");
    // Off stage the rectangle is only kept; the control maps it later.
    takeNotes();
    // The script gets its fractions back, while the control gets whole edges cut toward zero: 1.7
    // becomes 1 and -2.7 becomes -2. The far edges are added up first and cut afterwards: 1.7 +
    // 10.5 = 12.2 gives 12, where cutting first would give 11, and -2.7 + 5 = 2.3 gives 2.
    EXPECT_EQ(write(st, "viewPort", rectangle(1.7, -2.7, 10.5, 5)), "undefined");
    EXPECT_EQ(read(st, "viewPort"), "(x=1.7, y=-2.7, w=10.5, h=5)");
    // Another rectangle object with the same numbers. The single note below shows that viewports
    // are compared by value.
    EXPECT_EQ(write(st, "viewPort", rectangle(1.7, -2.7, 10.5, 5)), "undefined");
    EXPECT_EQ(takeNotes(), "viewPort 1 -2 12 2");
}

TEST_F(StageTextApiTest, TheStageSetterMovesTheViewAndTheControl)
{
    const Atom st = stageText();
    hear(st, {"complete"});
    takeNotes();
    // The StageText has no stage yet, so null changes nothing and the control must not be told to
    // leave.
    EXPECT_EQ(write(st, "stage", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(takeNotes(), "");
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(takeNotes(), "setStage");
    EXPECT_EQ(read(st, "stage"), text(stage));
    // The sprite becomes a child of the stage itself, which is how the StageText takes part in
    // focus and events there.
    EXPECT_EQ(read(sprite(st), "parent"), text(stage));
    // Setting the stage it is already on must not take the control off and put it on again.
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(takeNotes(), "");
    // On the stage the control reports each new viewport once.
    EXPECT_EQ(write(st, "viewPort", rectangle(0, 0, 20, 10)), "undefined");
    EXPECT_EQ(write(st, "viewPort", rectangle(0, 0, 20, 10)), "undefined");
    EXPECT_EQ(takeNotes(), "viewPort 0 0 20 10");
    // Called as the native side would call it. The client is the script object's side of the
    // control, and the event arrives on the StageText and not on its sprite.
    live->client()->onComplete();
    EXPECT_EQ(heard, (std::vector<std::string>{"complete"}));
    // A control that empties the stage's keyboard rectangle as it leaves.
    live->clearsKeyboardOnRemoval = true;
    EXPECT_EQ(write(st, "stage", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(takeNotes(), "removeFromStage");
    EXPECT_EQ(read(st, "stage"), "null");
    EXPECT_EQ(read(stage, "softKeyboardRect"), "(x=0, y=0, w=0, h=0)");
    // The sprite lets go of the StageText when it leaves the stage, so an event that still reaches
    // the sprite has nowhere to be passed on.
    EXPECT_EQ(native(st)->view()->stageText(), nullptr);
}

TEST_F(StageTextApiTest, DisposeEndsTheControlAndEveryMemberButThreeGetters)
{
    const Atom st = stageText({construct(classes::zephyl_text_StageTextInitOptions, {razuvez::trueAtom})});
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(write(st, "viewPort", rectangle(1, 2, 3, 4)), "undefined");
    // Fetched while the StageText still works, so that the sprite's parent can be looked at after
    // the dispose.
    const Atom view = sprite(st);
    takeNotes();
    EXPECT_EQ(invoke(st, "dispose", {}), "undefined");
    // The control has to leave the stage before it is destroyed, as the removal is a call on the
    // control itself.
    EXPECT_EQ(takeNotes(), "removeFromStage, destroy");
    EXPECT_EQ(live, nullptr);
    EXPECT_EQ(read(view, "parent"), "null");
    EXPECT_EQ(invoke(st, "dispose", {}), "#3694");
    EXPECT_NE(lastRaised.find("The object was disposed by an earlier call of dispose() on it."), std::string::npos);
    // The control is already destroyed here, so the viewport and the multiline flag must come from
    // the script object's own copies.
    EXPECT_EQ(read(st, "viewPort"), "(x=1, y=2, w=3, h=4)");
    EXPECT_EQ(read(st, "multiline"), "true");
    EXPECT_EQ(read(st, "stage"), "null");
    for (const char* property : {"text", "editable", "fontSize", "color", "textAlign", "locale", "visible",
                                 "selectionAnchorIndex"})
        EXPECT_EQ(read(st, property), "#3694") << property;
    EXPECT_EQ(write(st, "stage", stage), "#3694");
    // A null viewport answers 2007 on a living object but 3694 here: the setter looks for the
    // control before it looks at its argument. The bitmap call below does it the other way round.
    EXPECT_EQ(write(st, "viewPort", razuvez::nullObjectAtom), "#3694");
    EXPECT_EQ(invoke(st, "assignFocus", {}), "#3694");
    // The null bitmap is named before the control is missed.
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {razuvez::nullObjectAtom}), "#2007");
    EXPECT_NE(lastRaised.find("Parameter bitmap must be non-null"), std::string::npos);
    // The bitmap is 3 by 4, exactly the viewport's size, so the error can only come from the
    // missing control and not from the size check.
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(3, 4)}), "#3694");
    // From version 56 on a clear button mode is heard, and checked.
    EXPECT_EQ(write(st, "clearButtonMode", str("always")), "#3694");
}

TEST_F(StageTextApiTest, AClearButtonModeBelowVersion56IsNotHeardAtAll)
{
    VyrRuntime& runtime = VyrRuntime::instance();
    // The runtime is one instance shared by the whole process, so the ceiling is remembered here
    // and put back at the end. Otherwise later tests would run with 55.
    const int32_t ceiling = runtime.maxSwfVersion();
    const Atom st = stageText();
    takeNotes();
    // The mode is not held against a list of accepted texts, unlike the other string properties:
    // any word goes to the control as it stands.
    EXPECT_EQ(write(st, "clearButtonMode", str("Whatever")), "undefined");
    EXPECT_EQ(takeNotes(), "clearButton Whatever");
    runtime.setMaxSwfVersion(55);
    EXPECT_EQ(write(st, "clearButtonMode", str("always")), "undefined");
    EXPECT_EQ(invoke(st, "dispose", {}), "undefined");
    // Even on a disposed object the write is silent under the lower version, where the higher one
    // raises 3694. The version is looked at before the control is.
    EXPECT_EQ(write(st, "clearButtonMode", str("always")), "undefined");
    runtime.setMaxSwfVersion(ceiling);
    // Neither of the two writes under version 55 left a note. There is no "removeFromStage"
    // either, because this StageText was never on a stage.
    EXPECT_EQ(takeNotes(), "destroy");
}

TEST_F(StageTextApiTest, TheBitmapIsTheViewportsSizeOrThatTimesTheContentScale)
{
    const Atom st = stageText();
    // The viewport is still the default 0 by 0, so a 1 by 1 bitmap does not fit it.
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(1, 1)}), "#2004");
    EXPECT_EQ(write(st, "viewPort", rectangle(5, 5, 4, 3)), "undefined");
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    takeNotes();
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(8, 6)}), "#2004");
    // With a scale of 2 the 4 by 3 viewport also accepts 4 * 2 = 8 by 3 * 2 = 6, the bitmap that
    // was refused a moment ago at scale 1.
    list->stageSettings().contentScaleRecord[0] = 2;
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(8, 6)}), "undefined");
    // Width at twice the size, height at the plain size: each would do by itself, but both sides
    // must follow the same factor.
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(8, 3)}), "#2004");
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {bitmap(4, 3)}), "undefined");
    list->stageSettings().contentScaleRecord[0] = 1;
    // The three refused bitmaps left no note, so the size is checked before the control is asked
    // to draw.
    EXPECT_EQ(takeNotes(), "draw 8x6, draw 4x3");
}

TEST_F(StageTextApiTest, WhatTheControlTellsArrivesAsEventsOnTheStageText)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(write(st, "viewPort", rectangle(10, 20, 100, 30)), "undefined");
    hear(st, {"focusIn", "change", "softKeyboardActivating", "softKeyboardActivate", "softKeyboardDeactivate",
                "keyDown", "keyUp"});
    // The test plays the native control from here on: what it calls on the client is what a device
    // would report.
    StageTextClient* client = live->client();
    client->onFocusIn(true);
    // The view took the stage's focus, wanting its viewport above the keyboard.
    EXPECT_EQ(list->focusNode(), native(st)->view()->displayNode());
    EXPECT_EQ(read(sprite(st), "softKeyboardInputAreaOfInterest"), "(x=10, y=20, w=100, h=30)");
    // With false no event is sent, so the list at the end has a single focusIn for the two calls.
    client->onFocusIn(false);
    client->onChange();
    // The answer tells the control whether the script prevented the keyboard: false lets it come
    // up, true keeps it down. The event is sent both times.
    EXPECT_FALSE(client->onSoftKeyboardActivating());
    preventing = "softKeyboardActivating contentTriggered";
    EXPECT_TRUE(client->onSoftKeyboardActivating());
    // SRECT takes its edges as xmin, xmax, ymin, ymax. This one runs from 0 to 640 across and from
    // 500 to 960 down, hence w=640 and h=960-500=460 in the script's rectangle.
    client->onSoftKeyboardActivate(SRECT{0, 640, 500, 960});
    EXPECT_EQ(read(stage, "softKeyboardRect"), "(x=0, y=500, w=640, h=460)");
    client->onSoftKeyboardDeactivate("userTriggered");
    EXPECT_EQ(read(stage, "softKeyboardRect"), "(x=0, y=0, w=0, h=0)");
    // Without a trigger name the event says contentTriggered, as the last softKeyboardDeactivate
    // in the list shows.
    client->onSoftKeyboardDeactivate(nullptr);
    preventing = "keyUp 13/13";
    // The second argument is true for a key going down and false for one coming up. The answer is
    // whether the script prevented the key, which needs the exact line in preventing, so keyDown
    // passes here.
    EXPECT_FALSE(client->onKeyEvent(13, true));
    EXPECT_FALSE(client->onKeyEvent(13, false)) << "keyUp cannot be prevented";
    preventing = "keyDown 13/13";
    EXPECT_TRUE(client->onKeyEvent(13, true));
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "focusIn", "change", "softKeyboardActivating contentTriggered",
                         "softKeyboardActivating contentTriggered", "softKeyboardActivate contentTriggered",
                         "softKeyboardDeactivate userTriggered", "softKeyboardDeactivate contentTriggered",
                         "keyDown 13/13", "keyUp 13/13", "keyDown 13/13"}));
}

TEST_F(StageTextApiTest, FocusGoesToTheControlOnlyWhenEditableAndOnAStage)
{
    const Atom st = stageText();
    takeNotes();
    EXPECT_EQ(invoke(st, "assignFocus", {}), "undefined");
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(write(st, "editable", razuvez::falseAtom), "undefined");
    EXPECT_EQ(invoke(st, "assignFocus", {}), "undefined");
    // Two calls of assignFocus came before this, one without a stage and one while not editable.
    // Neither raised an error and neither reached the control.
    EXPECT_EQ(takeNotes(), "setStage");
    EXPECT_EQ(write(st, "editable", razuvez::trueAtom), "undefined");
    EXPECT_EQ(invoke(st, "assignFocus", {}), "undefined");
    EXPECT_EQ(takeNotes(), "assignFocus");
    // Focus is kept in two places, the native control and the stage's display list, and a
    // successful call has to move both.
    EXPECT_EQ(list->focusNode(), native(st)->view()->displayNode());
}

TEST_F(StageTextApiTest, ThePointerTakingTheFocusAsksTheStageTextAndTellsTheControl)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    // The stage asks about a change of focus only on behalf of the node that has it, so the sprite
    // must be focused first. The listener is added afterwards and hears only the pointer's
    // attempts.
    EXPECT_EQ(invoke(st, "assignFocus", {}), "undefined");
    hear(st, {"mouseFocusChange"});
    ASSERT_EQ(list->focusNode(), native(st)->view()->displayNode());
    EXPECT_FALSE(list->dispatchMouseFocusChange(a));
    // The control is told the outcome each time, not only when the change was prevented. The
    // native side needs that to know whether to give up its own focus.
    EXPECT_FALSE(live->getMouseFocusChangePrevented());
    preventing = "mouseFocusChange";
    EXPECT_TRUE(list->dispatchMouseFocusChange(a));
    EXPECT_TRUE(live->getMouseFocusChangePrevented());
    EXPECT_EQ(heard, (std::vector<std::string>{"mouseFocusChange", "mouseFocusChange"}));
}

// The sprite follows the stage's full-screen changes while on it: native
// editing is off only in a full screen without keys, which a window that
// is not full screen never is.
TEST_F(StageTextApiTest, TheStagesFullScreenChangesReachTheControlWhileOnIt)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    takeNotes();
    // Makes a fresh event for each dispatch, so the second one does not carry over anything from
    // the first.
    const auto fullScreen = [&] {
        return construct(classes::zephyl_events_FullScreenEvent, {str("fullScreen")});
    };
    EXPECT_EQ(invoke(stage, "dispatchEvent", {fullScreen()}), "true");
    EXPECT_EQ(takeNotes(), "disableInteraction false");
    EXPECT_EQ(write(st, "stage", razuvez::nullObjectAtom), "undefined");
    // Drops the "removeFromStage" of the line above, so the check after the dispatch is about the
    // full-screen change alone.
    takeNotes();
    EXPECT_EQ(invoke(stage, "dispatchEvent", {fullScreen()}), "true");
    EXPECT_EQ(takeNotes(), "") << "the listener left with the sprite";
    // Without a stage the sprite's listener methods raise 1009.
    EXPECT_EQ(invoke(sprite(st), "addFullScreenListeners", {}), "#1009");
}

// The hidden sprite's own listeners: the focus leaving and the soft
// keyboard's events stop at it and reach the control; tab keeps the focus.
TEST_F(StageTextApiTest, TheSpritesEventsStopAtItAndReachTheControl)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    const Atom view = sprite(st);
    hear(st, {"focusOut", "softKeyboardActivate"});
    // Collects what gets past the sprite's own listeners. It must stay empty through all the
    // dispatches below.
    std::vector<std::string> after;
    for (const char* type : {"focusOut", "softKeyboardActivate", "softKeyboardActivating", "softKeyboardDeactivate"}) {
        // Added after the sprite's own listener and on the same object, so it would run next. That
        // it stays silent shows that the event is stopped at once, not merely kept from travelling
        // on.
        add(view, type, listener(std::string("late ") + type, [&, type](EventObject*) { after.push_back(type); }));
        add(stage, type, listener(std::string("stage ") + type, [&, type](EventObject*) { after.push_back(type); }),
            true);
    }
    takeNotes();
    const auto event = [&](uint32_t classId, std::initializer_list<Atom> arguments) {
        return construct(classId, arguments);
    };
    // The event bubbles, so nothing but the sprite's own handling keeps it from the stage.
    const Atom focusOut = event(classes::zephyl_events_FocusEvent, {str("focusOut"), razuvez::trueAtom});
    EXPECT_EQ(invoke(view, "dispatchEvent", {focusOut}), "true");
    EXPECT_EQ(takeNotes(), "endEditing");
    // The script prevents the keyboard: the sprite's event is prevented too.
    preventing = "softKeyboardActivating contentTriggered";
    // Added after the focusOut was sent, once preventing is set. The dispatch below is the first
    // that this listener sees.
    hear(st, {"softKeyboardActivating"});
    // The second true makes the event one that can be prevented. Without it dispatchEvent could
    // not answer false. It is sent as userTriggered, yet the StageText's own event says
    // contentTriggered: that one is made anew and not passed along.
    const Atom activating = event(classes::zephyl_events_SoftKeyboardEvent,
                                  {str("softKeyboardActivating"), razuvez::trueAtom, razuvez::trueAtom,
                                   razuvez::nullObjectAtom, str("userTriggered")});
    EXPECT_EQ(invoke(view, "dispatchEvent", {activating}), "false");
    // No listener on the StageText waits for this type, so it is missing from the heard list. The
    // dispatch serves to show that this event, too, goes no further than the sprite.
    const Atom deactivate = event(classes::zephyl_events_SoftKeyboardEvent,
                                  {str("softKeyboardDeactivate"), razuvez::trueAtom, razuvez::falseAtom,
                                   razuvez::nullObjectAtom, str("userTriggered")});
    EXPECT_EQ(invoke(view, "dispatchEvent", {deactivate}), "true");
    const Atom activate = event(classes::zephyl_events_SoftKeyboardEvent,
                                {str("softKeyboardActivate"), razuvez::trueAtom, razuvez::falseAtom,
                                 razuvez::nullObjectAtom, str("userTriggered")});
    EXPECT_EQ(invoke(view, "dispatchEvent", {activate}), "true");
    EXPECT_EQ(heard, (std::vector<std::string>{"focusOut", "softKeyboardActivating contentTriggered",
                                               "softKeyboardActivate contentTriggered"}));
    // The first type in the list is read only when the check fails, which means that the list is
    // not empty then.
    EXPECT_TRUE(after.empty()) << after.front();
    // Tab never moves the focus away.
    const Atom tab = event(classes::zephyl_events_FocusEvent,
                           {str("keyFocusChange"), razuvez::trueAtom, razuvez::trueAtom});
    EXPECT_EQ(invoke(view, "dispatchEvent", {tab}), "false");
}

// Keys the stage would hear; none while the control edits.
class StageKeys final : public host::WindowInput {
public:
    // Touches are taken and dropped; only keys matter to these tests.
    void touchesBegan(const host::UITouchList&, size_t) override {}
    void touchesMoved(const host::UITouchList&) override {}
    void touchesEnded(const host::UITouchList&) override {}
    void touchesCancelled(const host::UITouchList&) override {}
    // The flag that comes with the code is left out, so a line is just the direction and the code,
    // such as "down 13".
    void keyDown(uint32_t code, bool) override { keys.push_back("down " + std::to_string(code)); }
    void keyUp(uint32_t code, bool) override { keys.push_back("up " + std::to_string(code)); }
    void keyPress(uint32_t character) override { keys.push_back("press " + std::to_string(character)); }
    std::vector<std::string> keys;
};

// The device's own control behind the script object, typed into through
// the window's SDL events.
class StageTextTypingTest : public StageTextApiTest {
protected:
    void SetUp() override
    {
        // The base installs the noting factory first and it is replaced here. Controls made
        // afterwards are the device's own, so notes and live say nothing about them.
        StageTextApiTest::SetUp();
        player->setComponentFactory(new vyr::CTComponentFactory);
    }

    void type(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The text field of an SDL event has a fixed size. At most one byte less than that is
        // copied into the zeroed event, so the text always ends with a zero.
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        EXPECT_TRUE(source.handle(event));
    }
    void press(SDL_Keycode code)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        EXPECT_TRUE(source.handle(event));
        // The same event is sent a second time with only its type changed, so the release carries
        // the same key as the press.
        event.type = SDL_KEYUP;
        EXPECT_TRUE(source.handle(event));
    }

    StageKeys stageKeys;
    // Keeps a reference to stageKeys, which must therefore be declared before it. Events are
    // handed to it directly and do not pass through SDL's queue.
    host::SdlTouchSource source{stageKeys, 2};
    TVgc::SpinLock viewLock;
};

TEST_F(StageTextTypingTest, AMoviesStageTextTakesTypedTextAndReportsIt)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(write(st, "viewPort", rectangle(10, 10, 200, 30)), "undefined");
    hear(st, {"focusIn", "change", "keyDown", "keyUp"});
    EXPECT_EQ(invoke(st, "assignFocus", {}), "undefined");
    // Typing goes to whichever control is the first responder, so without one the rest of the test
    // would mean nothing and it ends here.
    ASSERT_NE(host::UITextControl::firstResponder(), nullptr);
    // One event for each letter, hence the five change events expected below, one after each
    // letter and not one for the word.
    for (const char* letter : {"H", "e", "l", "l", "o"})
        type(letter);
    press(SDLK_RETURN);
    // Return has added no line break, as the StageText is a single line.
    EXPECT_EQ(read(st, "text"), "Hello");
    EXPECT_EQ(heard, (std::vector<std::string>{"focusIn", "change", "change", "change", "change", "change",
                                               "keyDown 13/13", "keyUp 13/13"}));
    // Return ended the editing of the single line: the stage hears only
    // the key's release, which came after.
    EXPECT_EQ(host::UITextControl::firstResponder(), nullptr);
    // The press is missing because the control was still editing when it came and took it for
    // itself.
    EXPECT_EQ(stageKeys.keys, (std::vector<std::string>{"up 13"}));
    EXPECT_EQ(invoke(st, "dispose", {}), "undefined");
}

// The window's stage view over the player's display list, with the native
// editor of input fields and the device's keyboard: focusing an input field
// brings the editor up over it, and the window's typing edits the field.
TEST_F(StageTextTypingTest, AnInputTextFieldFocusedOnTheStageTakesTypedTextThroughItsNativeEditor)
{
    // The objects build on one another by reference: the view on the window, the editor on its
    // host, the stage view and the keyboard. As locals they are destroyed in reverse order, so
    // none is gone while another still uses it.
    host::HeadlessView window;
    vyr::CTStageView view(window, viewLock);
    host::UIView stageView{host::ViewRect{0, 0, 320, 480}};
    host::SoftKeyboardController keyboard{true};
    vyr::PlayerTextEditHost editing(*player, *list, nullptr);
    vyr::TextEditController editor(editing, stageView, &keyboard, true);
    view.setKeyboard(&keyboard);
    view.setTextEditor(&editor);
    // Remembered because the new view is a local of this test. It is put back before the end so
    // that the display list is not left with a pointer to a view that no longer exists.
    coreplayer::PlatformView* shown = list->view();
    list->attachView(&view);
    // The shell installs the field engine for edit texts; the test does as it does.
    RichEdit::installFactory(RichEditField::createFor);

    const Atom field = construct(classes::zephyl_text_TextField, {});
    // The field has to be of the input type before it gets the focus, since the native editor
    // serves input fields.
    EXPECT_EQ(write(field, "type", str("input")), "undefined") << lastRaised;
    EXPECT_EQ(write(field, "width", number(200)), "undefined");
    EXPECT_EQ(write(field, "height", number(30)), "undefined");
    EXPECT_EQ(invoke(stage, "addChild", {field}), "[object TextField]");
    hear(field, {"change", "keyDown", "keyUp", "softKeyboardActivating", "softKeyboardDeactivate"});
    // Setting the stage's focus is all the script does. The editor, the keyboard and the first
    // responder must follow from that alone.
    EXPECT_EQ(write(stage, "focus", field), "undefined");
    ASSERT_NE(host::UITextControl::firstResponder(), nullptr);
    // Makes sure that the first responder is the editor's own control and not one left over from
    // elsewhere.
    EXPECT_EQ(host::UITextControl::firstResponder(), editor.textField());
    EXPECT_TRUE(keyboard.shown());
    for (const char* letter : {"H", "e", "l", "l", "o"})
        type(letter);
    EXPECT_EQ(read(field, "text"), "Hello");
    press(SDLK_RETURN);
    EXPECT_EQ(read(field, "text"), "Hello");
    // Return let the single line go: the Enter reached the field, the focus
    // left it, and the keyboard went down with the editing.
    EXPECT_EQ(heard, (std::vector<std::string>{"softKeyboardActivating contentTriggered", "change", "change",
                                               "change", "change", "change", "keyDown 13/13", "keyUp 13/13",
                                               "softKeyboardDeactivate userTriggered"}));
    EXPECT_EQ(host::UITextControl::firstResponder(), nullptr);
    EXPECT_FALSE(keyboard.shown());
    EXPECT_EQ(read(stage, "focus"), "null");
    list->attachView(shown);
    // The factory is set for the whole class of edit texts, not for this field, so it is taken out
    // again for the tests that follow.
    RichEdit::installFactory(nullptr);
}

// cairo's own drawing of the text in the control's face, as the bitmap
// would hold it: white, then the text at the control's inset and baseline,
// each of the control's points k pixels.
std::vector<uint32_t> cairoDrawing(const host::UITextControl& control, int32_t width, int32_t height, double k,
                                   const char* text)
{
    // One 32-bit word for each pixel, all opaque white to begin with. cairo draws straight into
    // this memory, so the vector must not grow while the surface exists.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xffffffffu);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    // The face comes from the very file the control uses. Naming the font instead could bring up
    // another one and make the comparison worthless.
    EXPECT_EQ(FT_New_Face(library, control.font()->filePath().c_str(), 0, &face), 0);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // With this scale the font size, the inset and the baseline can all be given in the control's
    // points. At k = 2 a size of 20 would come out as glyphs of 40 pixels.
    cairo_scale(cr, k, k);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, control.font()->pointSize());
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // cairo places text by its baseline, not by its top edge, so the font's ascender is added to
    // the top inset.
    cairo_move_to(cr, control.contentInset().left, control.contentInset().top + control.font()->ascender());
    cairo_show_text(cr, text);
    cairo_destroy(cr);
    // Makes cairo finish its drawing into the vector before the surface is let go and the pixels
    // are read.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return pixels;
}

TEST_F(StageTextTypingTest, TheViewportsBitmapIsCairosDrawingOfTheTextInTheSameFace)
{
    const Atom st = stageText();
    EXPECT_EQ(write(st, "fontFamily", str("DejaVu Sans")), "undefined");
    EXPECT_EQ(write(st, "fontSize", razuvez::intAtom(20)), "undefined");
    EXPECT_EQ(write(st, "text", str("Hello")), "undefined");
    EXPECT_EQ(write(st, "stage", stage), "undefined");
    EXPECT_EQ(write(st, "viewPort", rectangle(0, 0, 120, 40)), "undefined");
    // The cast holds because this fixture's factory makes the device's own control, not the noting
    // one.
    auto* control = static_cast<vyr::CTStageText*>(native(st)->nativeControl());
    const host::UITextControl& view = control->controller().textView();
    ASSERT_TRUE(view.font());
    // An empty path would leave the comparison drawing with no face to load, so the test stops
    // here with a clear reason.
    ASSERT_FALSE(view.font()->filePath().empty());
    // The same size as the viewport, as the size check demands.
    const Atom drawn = bitmap(120, 40);
    EXPECT_EQ(invoke(st, "drawViewPortToBitmapData", {drawn}), "undefined");
    const BitmapDataCore* core = static_cast<BitmapDataObject*>(razuvez::atomObject(drawn))->core();
    ASSERT_NE(core, nullptr);
    // The number of bitmap pixels to one of the control's points, which is the scale the
    // comparison drawing has to use as well.
    const double k = CTUtilities::scale() / control->scale();
    const std::vector<uint32_t> judged = cairoDrawing(view, 120, 40, k, "Hello");
    int32_t differing = 0, inked = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            // A row of the bitmap may be longer than its width, so rows are found by the stride.
            // The comparison drawing is packed and uses 120. Whole words are compared, so a
            // difference in alpha counts too.
            const uint32_t shown = core->pixelWords()[y * core->stride() + x];
            differing += shown != judged[size_t(y) * 120 + size_t(x)];
            inked += shown != 0xffffffffu;
        }
    }
    EXPECT_EQ(differing, 0);
    // Two pictures left entirely white would agree as well. The count shows that something was
    // really drawn.
    EXPECT_GT(inked, 50) << "the text left ink";
}

// A worker's player shows no StageText.
class WorkerStageTextApiTest : public OnWorkerPlayer<SandboxCallerFixture> {};

TEST_F(WorkerStageTextApiTest, AWorkerCannotMakeOne)
{
    // The caller has the application sandbox, so the refusal comes from being on a worker and not
    // from a lack of rights.
    SecurityContext* app = sandbox("app:/worker.swf", kSandboxApplication);
    std::string error;
    constructAs(app, classes::zephyl_text_StageText, {}, &error);
    // The whole text is compared, so the error's class and its wording are checked along with the
    // id.
    EXPECT_EQ(error, "Error: Error #3731: This feature is not available within this context.");
}

} // namespace
} // namespace coreplayer::api
