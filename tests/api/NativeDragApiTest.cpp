// The drag classes on a player that drags nothing: NativeDragManager's
// answers and argument checks, NativeDragOptions and NativeDragActions,
// and JSClipboard's MIME view of a clipboard with its drag state.

#include <string>

#include "host/clipboard/Clipboard.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Fixture for the drag tests. Each test acts as one application-sandbox caller and compares
// results as text, so a raised error appears as its message and a null as "null". State carries
// over from step to step within a test, so the order of the calls matters.
class NativeDragApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // The board is installed by address and is a member of this fixture, so it has to be
        // uninstalled before the fixture is destroyed. TearDown does that ahead of the base
        // class's own teardown.
        host::Clipboard::install(&board);
        application = sandbox("app:/main.swf", kSandboxApplication);
    }

    void TearDown() override
    {
        host::Clipboard::install(nullptr);
        SandboxCallerFixture::TearDown();
    }

    Atom manager() { return apiClassAtom(classes::zephyl_desktop_NativeDragManager); }

    // The class also accepts a clipboard as a third argument. It is left out here, so the view
    // works on one of its own. AReadOnlyViewStoresNothingButStillClearsAll passes one in.
    Atom jsClipboard(bool writable, bool forDragging)
    {
        return constructAs(application, classes::zephyl_desktop_JSClipboard,
                           {razuvez::booleanAtom(writable), razuvez::booleanAtom(forDragging)});
    }

    // Reads the view's options object and turns it into text, so that one comparison covers all
    // three allow flags.
    std::string options(Atom view) { return callAs(application, get(view, "dragOptions"), "toString", {}); }

    host::InProcessClipboard board;
    SecurityContext* application = nullptr;
};

TEST_F(NativeDragApiTest, TheManagerDragsNothingButChecksItsArguments)
{
    const struct {
        const char* member;
        const char* answer;
    } getters[] = {{"isSupported", "false"}, {"dropAction", "none"}, {"isDragging", "false"}, {"dragInitiator", "null"}};
    for (const auto& g : getters)
        EXPECT_EQ(getAs(application, manager(), g.member), g.answer) << g.member;
    // The assignment raises nothing, yet the next read still gives "none": the value is dropped.
    EXPECT_EQ(setAs(application, manager(), "dropAction", str("copy")), "undefined");
    EXPECT_EQ(getAs(application, manager(), "dropAction"), "none");

    // The target is checked even though no drag can be under way. A null raises, while a sprite is
    // accepted and nothing happens.
    EXPECT_EQ(callAs(application, manager(), "acceptDragDrop", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter target must be non-null.");
    const Atom sprite = constructAs(application, classes::zephyl_display_Sprite, {});
    EXPECT_EQ(callAs(application, manager(), "acceptDragDrop", {sprite}), "undefined");

    // The first argument is valid here, so the error must come from the check on the second, which
    // it names.
    EXPECT_EQ(callAs(application, manager(), "doDrag", {sprite, razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter clipboard must be non-null.");
    const Atom clipboard = constructAs(application, classes::zephyl_desktop_Clipboard, {});
    // With both arguments valid the call returns normally but starts nothing. The clipboard handed
    // over can still be queried afterwards: hasFormat answers "false" because no data was ever
    // stored, rather than raising.
    EXPECT_EQ(callAs(application, manager(), "doDrag", {sprite, clipboard}), "undefined");
    EXPECT_EQ(getAs(application, manager(), "isDragging"), "false");
    EXPECT_EQ(callAs(application, clipboard, "hasFormat", {str("vyr:text")}), "false") << "the clipboard stays alive";
}

TEST_F(NativeDragApiTest, DragOptionsAllowEverythingAndActionsHaveTheirNames)
{
    const Atom made = constructAs(application, classes::zephyl_desktop_NativeDragOptions, {});
    EXPECT_EQ(callAs(application, made, "toString", {}),
              "[NativeDragOptions allowCopy=true,allowMove=true,allowLink=true]");
    // Only one of the three flags is changed, so the second text also shows that the other two
    // keep their initial true.
    setAs(application, made, "allowMove", razuvez::falseAtom);
    EXPECT_EQ(callAs(application, made, "toString", {}),
              "[NativeDragOptions allowCopy=true,allowMove=false,allowLink=true]");
    // The names are read from the class object itself, not from an instance.
    const Atom actions = apiClassAtom(classes::zephyl_desktop_NativeDragActions);
    const std::pair<const char*, const char*> names[] = {
        {"COPY", "copy"}, {"MOVE", "move"}, {"LINK", "link"}, {"NONE", "none"}};
    for (const auto& [name, value] : names)
        EXPECT_EQ(getAs(application, actions, name), value);
}

TEST_F(NativeDragApiTest, AViewForDraggingKeepsTheEffectsItIsGiven)
{
    // A writable view that is not for dragging. Being writable is not enough to set dropEffect:
    // "copy" is a valid effect, yet the property stays null.
    const Atom plain = jsClipboard(true, false);
    EXPECT_EQ(getAs(application, plain, "dropEffect"), "null");
    setAs(application, plain, "dropEffect", str("copy"));
    EXPECT_EQ(getAs(application, plain, "dropEffect"), "null") << "not for dragging";
    EXPECT_EQ(getAs(application, plain, "effectAllowed"), "all") << "no drag options";
    EXPECT_EQ(getAs(application, plain, "dragOptions"), "null");

    const Atom dragging = jsClipboard(true, true);
    EXPECT_EQ(getAs(application, dragging, "dropEffect"), "none");
    // The rows run in order on the same view, and each expects what the earlier ones left behind.
    // "sideways" is no known effect, so dropEffect keeps the "move" of the first row; likewise
    // "everything" leaves the "copyLink" set just before it. Moving a row changes what the later
    // ones should expect.
    const struct {
        const char* property;
        const char* value;
        const char* dropEffect;
        const char* effectAllowed;
    } steps[] = {
        {"dropEffect", "move", "move", "all"},
        {"dropEffect", "sideways", "move", "all"},
        {"effectAllowed", "copyLink", "move", "copyLink"},
        {"effectAllowed", "everything", "move", "copyLink"},
        {"effectAllowed", "none", "move", "none"},
        {"effectAllowed", "linkMove", "move", "linkMove"},
    };
    // Both properties are read after each assignment, which shows that setting one leaves the
    // other alone.
    for (const auto& s : steps) {
        setAs(application, dragging, s.property, str(s.value));
        EXPECT_EQ(getAs(application, dragging, "dropEffect"), s.dropEffect) << s.property << "=" << s.value;
        EXPECT_EQ(getAs(application, dragging, "effectAllowed"), s.effectAllowed) << s.property << "=" << s.value;
    }
    // The last row left "linkMove", so the value is set again. "copyLink" names copy and link but
    // not move, which gives true, false, true in the options.
    setAs(application, dragging, "effectAllowed", str("copyLink"));
    EXPECT_EQ(options(dragging), "[NativeDragOptions allowCopy=true,allowMove=false,allowLink=true]");

    // This view differs from the dragging one only in not being writable. "copy" would be accepted
    // there, but here effectAllowed stays "all".
    const Atom readOnly = jsClipboard(false, true);
    setAs(application, readOnly, "effectAllowed", str("copy"));
    EXPECT_EQ(getAs(application, readOnly, "effectAllowed"), "all") << "not writable";
}

TEST_F(NativeDragApiTest, TheViewSpeaksMimeTypes)
{
    const Atom view = jsClipboard(true, false);
    // All rows write to one view, so what an earlier row stored is still there for the later ones
    // and for the checks after the loop. For the URI list, a leading comment line is dropped and
    // the single address left is accepted. For the file list, an array holding a string is
    // refused, while an empty array passes since it has no element of the wrong type.
    const struct {
        const char* type;
        Atom data;
        const char* answer;
    } cases[] = {
        {"text/plain", str("typed"), "true"},
        {"text/plain", razuvez::intAtom(5), "TypeError: Data for text/plain must be of type String"},
        {"text/html", razuvez::intAtom(5), "TypeError: Data for text/html must be of type String"},
        {"text/uri-list", str("http://a.example/one\nhttp://a.example/two"), "false"},
        {"text/uri-list", str("#links\nhttp://a.example/one"), "true"},
        {"image/x-vnd.kelvane.vyr.bitmap", str("x"),
         "TypeError: Data for image/x-vnd.kelvane.vyr.bitmap must be of type zephyl.display.BitmapData"},
        {"application/x-vnd.kelvane.vyr.file-list", razuvez::intAtom(5),
         "TypeError: Data for application/x-vnd.kelvane.vyr.file-list must be an array containing objects of type "
         "zephyl.filesystem.File"},
        {"application/x-vnd.kelvane.vyr.file-list", array({str("a.txt")}),
         "TypeError: Data for application/x-vnd.kelvane.vyr.file-list must be an array containing objects of type "
         "zephyl.filesystem.File"},
        {"application/x-vnd.kelvane.vyr.file-list", array({}), "true"},
        {"application/x-custom", str("x"), "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callAs(application, view, "setData", {str(c.type), c.data}), c.answer) << c.type;
    // The second row's refused number did not disturb the text stored by the first row.
    EXPECT_EQ(callAs(application, view, "getData", {str("text/plain")}), "typed");
    EXPECT_EQ(getAs(application, view, "types"), "text/plain");
    // The view and its clipboard name the same data differently: what was set as text/plain is
    // found here as vyr:text.
    const Atom clipboard = get(view, "clipboard");
    EXPECT_EQ(callAs(application, clipboard, "getData", {str("vyr:text")}), "typed") << "under the clipboard's format";
    EXPECT_EQ(board.plainText(10), std::nullopt) << "a view's own clipboard is private";
    EXPECT_EQ(callAs(application, view, "clearData", {str("text/plain")}), "undefined");
    EXPECT_EQ(callAs(application, view, "getData", {str("text/plain")}), "null");
}

TEST_F(NativeDragApiTest, AReadOnlyViewStoresNothingButStillClearsAll)
{
    const Atom clipboard = constructAs(application, classes::zephyl_desktop_Clipboard, {});
    // The text is stored through the clipboard itself, because the view made next is not writable.
    callAs(application, clipboard, "setData", {str("vyr:text"), str("kept")});
    const Atom view = constructAs(application, classes::zephyl_desktop_JSClipboard,
                                  {razuvez::falseAtom, razuvez::falseAtom, clipboard});
    // A refused write answers "false" instead of raising. Clearing a single type returns normally
    // but removes nothing, so "kept" is still readable; clearAllData does not depend on the
    // writable flag and empties the clipboard.
    EXPECT_EQ(callAs(application, view, "setData", {str("text/plain"), str("new")}), "false");
    EXPECT_EQ(callAs(application, view, "clearData", {str("text/plain")}), "undefined");
    EXPECT_EQ(callAs(application, view, "getData", {str("text/plain")}), "kept");
    EXPECT_EQ(callAs(application, view, "clearAllData", {}), "undefined");
    EXPECT_EQ(callAs(application, view, "getData", {str("text/plain")}), "null");
}

TEST_F(NativeDragApiTest, AnUriListSplitsAtLineBreaksAndDropsALeadingComment)
{
    // The method is called on the class, without an instance. Its result is compared as text, in
    // which a comma separates the parts.
    const Atom jsClipboardClass = apiClassAtom(classes::zephyl_desktop_JSClipboard);
    // A carriage return with newline splits the list in two. A bare newline between two addresses
    // does not, so they stay one part with the newline inside. A comment is dropped only at the
    // start: in "one\n#two" the second line is kept.
    const struct {
        const char* list;
        const char* parts;
    } cases[] = {
        {"http://a.example/one", "http://a.example/one"},
        {"http://a.example/one\r\nhttp://a.example/two", "http://a.example/one,http://a.example/two"},
        {"#comment\nhttp://a.example/one", "http://a.example/one"},
        {"http://a.example/\nhttp://b.example/", "http://a.example/\nhttp://b.example/"},
        {"one\n#two", "one\n#two"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callAs(application, jsClipboardClass, "urisFromURIList", {str(c.list)}), c.parts) << c.list;
}

} // namespace
} // namespace coreplayer::api
