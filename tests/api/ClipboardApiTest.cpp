// The script Clipboard over an in-process board: its text round trip, the
// general clipboard's access rules by sandbox, paste window and user
// interaction, the script half's argument checks and messages, deferred
// text handlers, and the worker's refusal.

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "api/desktop/ClipboardObject.h"
#include "api/library/ApiScriptSupport.h"
#include "host/clipboard/Clipboard.h"
#include "host/clipboard/SdlClipboard.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ZephylKey.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/view/KeyEventRoutes.h"
#include "player/view/View.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/TestFilePromise.h"
#include "tests/host/Xclip.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Handlers a test hands to setDataHandler.
constexpr const char* kHelpers = R"(
import zephyl.desktop.Clipboard;
package {
    public class Helpers {
        public function Helpers();
        public function lateText():Object;
        public function clearThenNothing():Object;
        public function raise():Object;
    }
}
)";

// What the helpers see and answer.
struct HelperState {
    // The clipboard that clearThenNothing clears; a test sets it before the handler can run.
    Atom clipboard = razuvez::nullObjectAtom;
    // Counts runs of all the handlers together, so 0 after registration shows that none was called
    // early.
    int calls = 0;
};
// The handlers are free functions called by the VM and have no way to the fixture, so they reach
// its state through this pointer. SetUp sets it and TearDown resets it; a handler that ran outside
// that span would dereference null.
HelperState* helperState = nullptr;

// Defines the pool's class 0, the only one the declaration holds.
Atom helpersScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// The plain case: counts the call and answers a string for the clipboard to store.
Atom lateText(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    ++helperState->calls;
    return env->core()->internCString("late")->toAtom();
}

// Null data makes the store raise after the clear.
Atom clearThenNothing(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    // Counted before anything that can raise, so the test can tell a handler that failed from one
    // that never ran.
    ++helperState->calls;
    razuvez::CompiledFrame frame(env);
    // Goes through the script property, so the clear is made from inside the clipboard's own
    // request for data.
    frame.callProperty(frame.publicName("clear"), helperState->clipboard);
    return razuvez::nullObjectAtom;
}

Atom raise(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    ++helperState->calls;
    razuvez::CompiledFrame frame(env);
    // throwError does not come back, which is why no return follows.
    frame.throwError(razuvez::Toplevel::kErrorClass, 1000);
}

// Routes whose only live part is the edit command: a "paste" runs the
// test's body while the view dispatches it.
class PasteRoutes : public KeyEventRoutes {
public:
    explicit PasteRoutes(std::function<void()> body) : m_body(std::move(body)) {}
    bool dispatchKeyboardEvent(SObject*, const char*, bool, uint32_t, int32_t, uint32_t) override { return false; }
    SecurityContext* securityContextOf(SObject*) override { return nullptr; }
    bool broadcastClipEvent(uint32_t) override { return false; }
    bool broadcastKeyListeners(const char*) override { return false; }
    std::vector<SObject*> tabOrderObjects() override { return {}; }
    bool wantsMouseEvents(SObject*) override { return false; }
    bool runKeyPressHandler(SObject*, int32_t) override { return false; }
    std::span<const uint8_t> buttonActionData(SObject*) override { return {}; }
    void queueButtonActions(SObject*, std::span<const uint8_t>) override {}
    SObject* takeEditTarget() override { return nullptr; }
    bool hasTextField(SObject*) override { return false; }
    // The type is a C string, so it is made a std::string first; comparing the pointers would not
    // compare the text. Commands other than "paste" leave the body alone.
    bool dispatchEditCommand(SObject*, const char* type) override
    {
        if (std::string(type) == "paste")
            m_body();
        // False whether or not the body ran, like the other routes that answer a bool.
        return false;
    }
    bool dispatchTextInput(SObject*, const std::u16string&, const ZephylKey&) override { return false; }
    void commitComposition(SObject*, const std::u16string&, int32_t) override {}

private:
    std::function<void()> m_body;
};

// Puts an in-process board in place of the system clipboard and offers callers of differing
// rights: application content, remote content, and remote content of version 9. The helpers run
// each operation as one of these callers and return the outcome as text, so an answer and a raised
// error are checked the same way.
class ClipboardApiTest : public FilePromiseFixture<SandboxCallerFixture> {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // Installed before any test asks for a clipboard, so the general clipboard works on this
        // board from its first use.
        host::Clipboard::install(&board);
        helperState = &state;
        application = sandbox("app:/main.swf", kSandboxApplication);
        remote = sandbox("http://a.example/a.swf", kSandboxRemote);
        // Same sandbox type as remote but older content, for the argument checks that differ by
        // version: a null format answers false here and raises 2007 for the application caller.
        remote9 = sandbox("http://a.example/old.swf", kSandboxRemote, 9);
    }

    void TearDown() override
    {
        helperState = nullptr;
        // The board is a member of this fixture and dies with it, so it must not stay installed.
        // It is taken out before the base fixture is torn down.
        host::Clipboard::install(nullptr);
        SandboxCallerFixture::TearDown();
    }

    // Made, the first time, by application code of version 10.
    Atom general()
    {
        Atom made = razuvez::nullObjectAtom;
        // The lambda both assigns and returns: asCallerIn uses the returned value, while the
        // assignment carries the atom itself out to the test. If the getter raises, made stays
        // null.
        asCallerIn(application, [&] { return made = get(apiClassAtom(classes::zephyl_desktop_Clipboard), "generalClipboard"); });
        return made;
    }

    // Decodes the bytes as UTF-8, so the five bytes of "\xc3\xbcn\xc3\xaf" become three
    // characters.
    Atom utf8(const char* value) { return core->newStringFromUtf8CString(value)->toAtom(); }

    // A clipboard of its own, made by the caller's code.
    Atom privateClipboard(SecurityContext* maker)
    {
        return constructAs(maker, classes::zephyl_desktop_Clipboard, {});
    }

    // The result is text in either case: "true" or "false" when setData answers, and the error's
    // name and message when it raises. Refusals are therefore found by searching the string for
    // their number.
    std::string setText(SecurityContext* caller, Atom clipboard, const char* value)
    {
        return callAs(caller, clipboard, "setData", {str("vyr:text"), utf8(value)});
    }

    // An absent text comes back as the word "null", so these tests cannot tell it from a stored
    // string "null".
    std::string getText(SecurityContext* caller, Atom clipboard)
    {
        return callAs(caller, clipboard, "getData", {str("vyr:text")});
    }

    // The body runs while the view dispatches the "paste" command of the
    // paste key to a focused object of content of version 10.
    void whilePasting(const std::function<void()>& body)
    {
        constexpr uint32_t kPasteKey = 11;
        // Stays at 10 after the helper returns; nothing here puts the earlier version back.
        movie.version = 10;
        DisplayList* list = hold(DisplayList::create(player));
        // The edit command goes to the focused object, so one has to be set before the key is
        // handled.
        list->setFocusNode(hold(SObject::create(player)));
        View view(player, list);
        PasteRoutes routes(body);
        // The view is given the address of a local, so both must last until the key press below
        // has been handled.
        view.setKeyEventRoutes(&routes);
        ZephylKey paste(kPasteKey, true, false, false, false, false, false, false, false, 0);
        // The body runs inside this call and has finished when it returns, so tests read what it
        // captured on the next line. If no paste were dispatched, the captured string would stay
        // empty and the comparison after it would fail.
        view.handleKeyPress(paste, false);
    }

    // Loads the helper class on first use and keeps its global, so several handlers in one test
    // share a single definition. Tests that need no handler never load it. After a failed load the
    // cached pointer is still null, and the next call tries again.
    razuvez::VmObject* helpers()
    {
        if (m_helpers)
            return m_helpers;
        const std::map<std::string, const void*> code = {
            {"Helpers_init", reinterpret_cast<const void*>(&helpersScript)},
            {"Helpers_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Helpers_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Helpers_lateText", reinterpret_cast<const void*>(&lateText)},
            {"Helpers_clearThenNothing", reinterpret_cast<const void*>(&clearThenNothing)},
            {"Helpers_raise", reinterpret_cast<const void*>(&raise)},
        };
        razuvez::VmObject* global = nullptr;
        // The declaration imports an API class, so the block is loaded with the API domain's env.
        const RaisedError error = raised(
            [&] { global = block.load(toplevel, "Helpers.decl", kHelpers, code, 0, core->apiDomainEnv()); });
        EXPECT_FALSE(error.raised) << error.text;
        return m_helpers = global;
    }

    // Makes a new Helpers instance on each call and reads the method from it as a property. That
    // gives a function value bound to the instance, which can be handed to setDataHandler as it
    // is.
    Atom helper(const char* method)
    {
        const Atom helpersClass = get(helpers()->toAtom(), "Helpers");
        // Slot 0 is the class being constructed; the count passed below is 0 because it leaves
        // that slot out.
        Atom argv[1] = {helpersClass};
        const Atom made = hold(razuvez::atomObject(razuvez::atomObject(helpersClass)->construct(0, argv)))->toAtom();
        return get(made, method);
    }

    // The script half's private method of the clipboard, called as the caller.
    std::string callPrivate(SecurityContext* caller, Atom clipboard, uint32_t method, Atom argument)
    {
        return asCallerIn(caller, [&] {
            // The method is private to the class, so it is bound by its index instead of being
            // looked up by name.
            razuvez::VmObject* bound = boundMethod(toplevel, classes::zephyl_desktop_Clipboard, method, clipboard);
            // The bound method already carries its clipboard, so the receiver slot is null and the
            // one argument sits in slot 1.
            Atom argv[2] = {razuvez::nullObjectAtom, argument};
            return bound->call(1, argv);
        });
    }

    // Googletest builds a new fixture object for each test, so the board, the handler state and
    // the loaded block start fresh every time.
    host::InProcessClipboard board;
    HelperState state;
    razuvez::CompiledBlock block;
    SecurityContext* application = nullptr;
    SecurityContext* remote = nullptr;
    SecurityContext* remote9 = nullptr;

private:
    // Null until helpers() has loaded the class.
    razuvez::VmObject* m_helpers = nullptr;
};

TEST_F(ClipboardApiTest, TextGoesToTheSystemBoardAndComesBack)
{
    const Atom clipboard = general();
    ASSERT_TRUE(razuvez::isObjectAtom(clipboard));
    // Compares atoms, not texts: the getter has to answer the same object both times.
    EXPECT_EQ(general(), clipboard) << "one general clipboard";
    EXPECT_EQ(getAs(application, clipboard, "formats"), "");
    EXPECT_EQ(getText(application, clipboard), "null") << "an empty board reads null";
    EXPECT_EQ(setText(application, clipboard, "\xc3\xbcn\xc3\xaf"), "true");
    EXPECT_EQ(board.plainText(10), "\xc3\xbcn\xc3\xaf") << "the board a text field pastes from";
    EXPECT_EQ(getText(application, clipboard), "\xc3\xbcn\xc3\xaf");
    EXPECT_EQ(getAs(application, clipboard, "formats"), "vyr:text");
    EXPECT_EQ(callAs(application, clipboard, "hasFormat", {str("vyr:text")}), "true");

    // Writes to the board directly, without the script clipboard, to leave both a rich and a plain
    // form there.
    board.setRichAndPlainText("<b>copied</b>", "copied", 10);
    EXPECT_EQ(getText(application, clipboard), "copied") << "what a text field copied";
    EXPECT_EQ(setText(application, clipboard, "plain"), "true");
    // Setting text through script has to drop the rich form as well; otherwise "<b>copied</b>"
    // would sit beside the newer "plain".
    EXPECT_EQ(board.richText(), std::nullopt) << "no rich text left from the older copy";

    // Formats the boards do not keep: stored without error, read as null.
    EXPECT_EQ(callAs(application, clipboard, "setData", {str("vyr:html"), str("<p>x</p>")}), "true");
    EXPECT_EQ(callAs(application, clipboard, "getData", {str("vyr:html")}), "null");
    EXPECT_EQ(callAs(application, clipboard, "setData", {str("vyr:url"), str("http://a.example/")}), "true");
    EXPECT_EQ(callAs(application, clipboard, "setData", {str("custom"), str("v")}), "true");
    EXPECT_EQ(callAs(application, clipboard, "setData", {str("custom"), str("v"), razuvez::falseAtom}), "true");
    EXPECT_EQ(callAs(application, clipboard, "getData", {str("custom")}), "null");
    // A name that starts with "vyr:" but is not a known format is refused with false, while
    // "custom", which lacks the prefix, was accepted above.
    EXPECT_EQ(callAs(application, clipboard, "setData", {str("vyr:unknown"), str("v")}), "false");
    // The html, url and custom stores all answered true, yet only the text is listed.
    EXPECT_EQ(getAs(application, clipboard, "formats"), "vyr:text");

    // Clearing one format must leave the others, so the text is read again after html is cleared
    // and only disappears when its own format is named.
    EXPECT_EQ(callAs(application, clipboard, "clearData", {str("vyr:html")}), "undefined");
    EXPECT_EQ(getText(application, clipboard), "plain");
    EXPECT_EQ(callAs(application, clipboard, "clearData", {str("vyr:text")}), "undefined");
    EXPECT_EQ(getText(application, clipboard), "null");
    // Text is put back first, so the clear that follows has something to remove.
    EXPECT_EQ(setText(application, clipboard, "again"), "true");
    EXPECT_EQ(callAs(application, clipboard, "clear", {}), "undefined");
    EXPECT_EQ(getAs(application, clipboard, "formats"), "");
}

TEST_F(ClipboardApiTest, TheFormatAndTransferModeClassesHoldTheirNames)
{
    const struct {
        uint32_t classId;
        const char* name;
        const char* value;
    } cases[] = {
        {classes::zephyl_desktop_ClipboardFormats, "VYR_PREFIX", "vyr:"},
        {classes::zephyl_desktop_ClipboardFormats, "REFERENCE_PREFIX", "vyr:reference:"},
        {classes::zephyl_desktop_ClipboardFormats, "TEXT_FORMAT", "vyr:text"},
        {classes::zephyl_desktop_ClipboardFormats, "FILE_PROMISE_LIST_FORMAT", "vyr:file promise list"},
        {classes::zephyl_desktop_ClipboardTransferMode, "ORIGINAL_PREFERRED", "originalPreferred"},
        {classes::zephyl_desktop_ClipboardTransferMode, "CLONE_ONLY", "cloneOnly"},
    };
    // The constants are read through the class objects as script would read them, and the name in
    // the message tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(getAs(application, apiClassAtom(c.classId), c.name), c.value) << c.name;
}

TEST_F(ClipboardApiTest, OtherContentReadsOnlyWhilePastingAndWritesOnlyFromUserInteraction)
{
    const Atom clipboard = general();
    // Put on the board directly, past the access rules, so that there is something to protect
    // before the first refused call.
    board.setPlainText("user's", 10);
    // Reads and writes are refused with different numbers, 2179 and 2191, so each check below
    // shows which rule stopped the call.
    const std::string readRefused = getText(remote, clipboard);
    EXPECT_NE(readRefused.find("SecurityError: Error #2179"), std::string::npos) << readRefused;
    const std::string writeRefused = setText(remote, clipboard, "x");
    EXPECT_NE(writeRefused.find("SecurityError: Error #2191"), std::string::npos) << writeRefused;
    EXPECT_NE(callAs(remote, clipboard, "clear", {}).find("Error #2191"), std::string::npos);
    EXPECT_EQ(callAs(remote, clipboard, "hasFormat", {str("vyr:text")}), "true") << "asking is no read";
    // Neither the refused write nor the refused clear may have touched the board before raising.
    EXPECT_EQ(board.plainText(10), "user's");

    std::string pasted;
    // The paste window opens reading alone: the same caller, inside the same dispatch, is still
    // refused a write.
    whilePasting([&] {
        pasted = getText(remote, clipboard);
        EXPECT_NE(setText(remote, clipboard, "x").find("Error #2191"), std::string::npos) << "pasting allows no write";
    });
    EXPECT_EQ(pasted, "user's");
    EXPECT_NE(getText(remote, clipboard).find("Error #2179"), std::string::npos) << "the window closed";

    // Set by hand to stand for a click in progress. It opens writing alone, the mirror image of
    // the paste window.
    player->userActions().userEventActive = true;
    EXPECT_EQ(setText(remote, clipboard, "clicked"), "true");
    EXPECT_NE(getText(remote, clipboard).find("Error #2179"), std::string::npos) << "a click allows no read";
    // Switched off again, because the clearData check further down needs a remote caller without
    // user interaction.
    player->userActions().userEventActive = false;
    EXPECT_EQ(board.plainText(10), "clicked");

    // The null check comes after the access check.
    EXPECT_NE(callAs(remote, clipboard, "clearData", {razuvez::nullObjectAtom}).find("Error #2191"), std::string::npos);
    // The application caller passes the access check, so the same null argument now gets as far as
    // error 2007.
    EXPECT_NE(callAs(application, clipboard, "clearData", {razuvez::nullObjectAtom}).find("Error #2007"),
              std::string::npos);
}

TEST_F(ClipboardApiTest, APrivateClipboardIsOpenToItsMakerAndKeepsItsOwnBoard)
{
    const Atom own = privateClipboard(remote);
    ASSERT_TRUE(razuvez::isObjectAtom(own));
    // The system board holds text before the private clipboard is first read, so the "null" that
    // follows shows that the two are separate.
    board.setPlainText("user's", 10);
    EXPECT_EQ(getText(remote, own), "null");
    // No paste window or user event is active here; the same calls on the general clipboard would
    // raise 2179 and 2191.
    EXPECT_EQ(setText(remote, own, "dragged"), "true");
    EXPECT_EQ(getText(remote, own), "dragged");
    EXPECT_EQ(callAs(remote, own, "clear", {}), "undefined");
    EXPECT_EQ(getText(remote, own), "null");
    EXPECT_EQ(board.plainText(10), "user's") << "neither its writes nor its clear reach the system's board";
    EXPECT_EQ(getAs(remote, own, "supportsFilePromise"), "false");
    EXPECT_EQ(getAs(remote, general(), "supportsFilePromise"), "false");
}

TEST_F(ClipboardApiTest, TheScriptHalfChecksItsArgumentsInOrder)
{
    const Atom clipboard = general();
    // Private, because the general clipboard would refuse this remote caller's writes before its
    // arguments were looked at.
    const Atom old = privateClipboard(remote9);
    // Passed as the handler in the row where the format is null too. With both arguments null, the
    // message names the format, which shows that it is checked first.
    const Atom file = razuvez::nullObjectAtom;
    // Rows that break more than one rule fix the order of the checks. A bad transferMode is
    // reported even for "custom", which holds nothing to transfer. A file list is checked by
    // element: a string or a null inside it raises, while an empty array has nothing to fail on
    // and answers true.
    const struct {
        SecurityContext* caller;
        Atom clipboard;
        const char* method;
        // The lists are written inside the rows, so their backing arrays live as long as cases. A
        // list assigned from a temporary elsewhere would be left dangling.
        std::initializer_list<Atom> arguments;
        const char* answer;
    } cases[] = {
        {application, clipboard, "getData", {str("vyr:text"), str("originalonly")},
         "Error: Illegal value for transferMode: originalonly"},
        {application, clipboard, "getData", {str("custom"), str("sideways")},
         "Error: Illegal value for transferMode: sideways"},
        {application, clipboard, "getData", {str("custom"), str("cloneOnly")}, "null"},
        {application, clipboard, "setData", {razuvez::nullObjectAtom, str("v")},
         "TypeError: Error #2007: Parameter format must be non-null."},
        {application, clipboard, "setData", {str("vyr:text"), razuvez::undefinedAtom},
         "TypeError: Error #2007: Parameter data must be non-null."},
        {remote9, old, "setData", {razuvez::nullObjectAtom, str("v")}, "false"},
        {remote9, old, "setData", {str("custom"), razuvez::nullObjectAtom}, "true"},
        {application, clipboard, "setData", {str("vyr:file promise list"), array({})}, "false"},
        {application, clipboard, "setDataHandler", {razuvez::nullObjectAtom, file},
         "TypeError: Error #2007: Parameter format must be non-null."},
        {application, clipboard, "setDataHandler", {str("vyr:text"), razuvez::nullObjectAtom},
         "TypeError: Error #2007: Parameter handler must be non-null."},
        {application, clipboard, "setData", {str("vyr:file list"), array({str("/tmp/a")})},
         "TypeError: Data for file list format must be an array of Files"},
        {application, clipboard, "setData", {str("vyr:file list"), array({razuvez::nullObjectAtom})},
         "TypeError: Data for file list format must be an array of Files"},
        {application, clipboard, "setData", {str("vyr:file list"), array({})}, "true"},
        {application, clipboard, "getData", {str("vyr:file promise list")}, ""},
    };
    // The application rows share one clipboard and run in order, so a store made by an earlier row
    // is still in effect for the later ones.
    for (const auto& c : cases)
        EXPECT_EQ(callAs(c.caller, c.clipboard, c.method, c.arguments), c.answer) << c.method;
}

TEST_F(ClipboardApiTest, FilePromisesNeedAPathThatStaysInside)
{
    const Atom own = privateClipboard(application);
    // The private method is called directly, since the public setData answers false for the
    // promise list on the general clipboard.
    const uint32_t put = methods::zephyl_desktop_Clipboard_private_putFilePromiseList;
    const struct {
        const char* path;
        // Undefined is a marker here, meaning that the loop makes a real promise. Null is passed
        // on as it is, because a null element is one of the cases.
        Atom element;
        const char* answer;
    } cases[] = {
        {"a/b.txt", razuvez::undefinedAtom, "undefined"},
        {nullptr, razuvez::undefinedAtom, "ArgumentError: Invalid relativePath"},
        {"a/../../b.txt", razuvez::undefinedAtom, "ArgumentError: Invalid relativePath"},
        {"a.txt", str("a.txt"), "TypeError: Data for file promise list format must be an array of IFilePromises"},
        {"a.txt", razuvez::nullObjectAtom,
         "TypeError: Data for file promise list format must be an array of IFilePromises"},
    };
    for (const auto& c : cases) {
        // The plan is set before the promise is made and handed over, so each row works with its
        // own path.
        filePromisePlan.relativePath = c.path;
        const Atom element = c.element == razuvez::undefinedAtom ? newPromise() : c.element;
        EXPECT_EQ(callPrivate(application, own, put, array({element})), c.answer) << (c.path ? c.path : "null");
    }
}

TEST_F(ClipboardApiTest, ADeferredTextHandlerPutsItsAnswerBeforeTheBoardIsRead)
{
    const Atom clipboard = general();
    state.clipboard = clipboard;
    // Text already on the board shows that the handler's answer replaces it, where an empty board
    // would not.
    board.setPlainText("old", 10);
    // The same handler is registered for three formats, so the call count can later show which of
    // them were asked for.
    EXPECT_EQ(callAs(application, clipboard, "setDataHandler", {str("vyr:text"), helper("lateText")}), "true");
    EXPECT_EQ(callAs(application, clipboard, "setDataHandler", {str("vyr:html"), helper("lateText")}), "true");
    EXPECT_EQ(callAs(application, clipboard, "setDataHandler", {str("custom"), helper("lateText")}), "true");
    // Registering must not run a handler.
    EXPECT_EQ(state.calls, 0);

    // Remote content pasting: the handler's answer is stored although the
    // content could not write it itself, and only then.
    std::string pasted;
    whilePasting([&] { pasted = getText(remote, clipboard); });
    EXPECT_EQ(pasted, "late");
    // One call for three registrations: reading text runs the text handler and leaves those for
    // html and custom waiting.
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(board.plainText(10), "late");
    EXPECT_NE(setText(remote, clipboard, "x").find("Error #2191"), std::string::npos) << "the waiver ended";
}

TEST_F(ClipboardApiTest, WhatADeferredHandlerRaisesIsDroppedAndItsClearDoesNothing)
{
    const Atom clipboard = general();
    state.clipboard = clipboard;
    board.setPlainText("old", 10);
    EXPECT_EQ(callAs(application, clipboard, "setDataHandler", {str("vyr:text"), helper("clearThenNothing")}), "true");
    // The handler's clear is ignored while it runs, and its null answer makes the store raise.
    // That error does not reach the caller, who reads the text that was there before.
    EXPECT_EQ(getText(application, clipboard), "old") << "the clear inside, then the store's 2007, changed nothing";
    EXPECT_EQ(callAs(application, clipboard, "setDataHandler", {str("vyr:text"), helper("raise")}), "true");
    std::string pasted;
    // Read by remote content this time, so the handler raises while the write check is waived for
    // its answer. The last check of this test depends on that.
    whilePasting([&] { pasted = getText(remote, clipboard); });
    EXPECT_EQ(pasted, "old");
    // One run for each handler: the second read did not call the first one again.
    EXPECT_EQ(state.calls, 2);
    EXPECT_NE(setText(remote, clipboard, "x").find("Error #2191"), std::string::npos) << "no waiver left behind";
}

TEST_F(ClipboardApiTest, ADeadClipboardRefusesEveryAccess)
{
    const Atom own = privateClipboard(application);
    // Marks the native clipboard behind the script object. A private one is used, so the general
    // clipboard is left alone.
    static_cast<ClipboardObject*>(razuvez::atomObject(own))->platform().markDead();
    // An IllegalOperationError made by script code names itself Error.
    const char* dead = "Error: Attempt to access a dead clipboard";
    // The caller is the clipboard's own maker, so the refusals come from its being dead and not
    // from the access rules.
    EXPECT_EQ(callAs(application, own, "hasFormat", {str("vyr:text")}), dead);
    EXPECT_EQ(callAs(application, own, "getData", {str("vyr:text")}), dead);
    EXPECT_EQ(setText(application, own, "x"), dead);
}

TEST_F(ClipboardApiTest, TheGeneralClipboardIsTheDesktopsUnderADisplay)
{
    // Without a display server there is no desktop clipboard to open, so the test is skipped, not
    // failed.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display server";
    // Taken before the desktop clipboard is opened and kept until the test ends.
    host::test::SelectionLock lock;
    std::string error;
    std::unique_ptr<host::SdlClipboard> desktop = host::SdlClipboard::open(&error);
    ASSERT_TRUE(desktop) << error;
    // Replaces the board from SetUp, and does so before general() makes the general clipboard.
    host::Clipboard::install(desktop.get());
    const Atom clipboard = general();
    EXPECT_EQ(setText(application, clipboard, "\xc3\xbcn\xc3\xaf"), "true");
    {
        // A separate process reads the selection, so the text has to leave this one. The inner
        // block ends that process before the next one starts.
        host::test::Xclip paste({"-o"});
        ASSERT_TRUE(paste.started());
        EXPECT_EQ(paste.printedUntilExit(5000), "\xc3\xbcn\xc3\xaf");
    }
    // With -quiet, xclip stays in the foreground and serves the selection, so it has to be alive
    // while the loop below reads.
    host::test::Xclip copy({"-i", "-quiet"});
    ASSERT_TRUE(copy.started());
    copy.write("from xclip");
    std::string read;
    // The other process takes the selection at a moment of its own, so the read is repeated until
    // the text shows up. At 500 rounds of 10 ms each, the loop gives up after about five seconds
    // plus the time of the reads.
    for (int i = 0; i < 500 && read != "from xclip"; ++i) {
        read = getText(application, clipboard);
        SDL_Delay(10);
    }
    EXPECT_EQ(read, "from xclip");
    // The desktop clipboard is destroyed when this function returns, before TearDown runs, so it
    // must not still be installed then.
    host::Clipboard::install(&board);
}

using WorkerClipboardApiTest = OnWorkerPlayer<ClipboardApiTest>;

// Runs the same fixture on a worker's player. The two ways to a clipboard differ: the getter
// quietly answers null, while constructing one raises error 3731.
TEST_F(WorkerClipboardApiTest, AWorkerHasNoClipboard)
{
    // Makes sure that the player really is a worker's, as the checks below would mean nothing on
    // the main one.
    ASSERT_TRUE(player->isWorkerPlayer());
    EXPECT_EQ(getAs(application, apiClassAtom(classes::zephyl_desktop_Clipboard), "generalClipboard"), "null");
    std::string error;
    constructAs(application, classes::zephyl_desktop_Clipboard, {}, &error);
    EXPECT_NE(error.find("Error #3731"), std::string::npos) << error;
}

} // namespace
} // namespace coreplayer::api
