// Menus over the platform's menus: the script objects made for platform
// menus and items, the submenus a "select" listener makes, the way a
// chosen item's "select" travels, the context menu's fixed answers and the
// worker's refusal.

#include <string>
#include <vector>

#include "api/display/ContextMenuObject.h"
#include "api/display/MenuItemObject.h"
#include "api/display/MenuObject.h"
#include "api/events/EventObject.h"
#include "host/menu/Menu.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Who heard each event, in order: its current target at the time.
std::vector<razuvez::VmObject*>* heardAt = nullptr;

// A native body for a script method, so it cannot reach the fixture and writes through the
// file-level pointer, which SetUp must have set. The current target is stored at once because it
// changes as the event moves on. The cast relies on the method being used only as an event
// listener.
Atom tracingListenerOn(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv*)
{
    heardAt->push_back(static_cast<EventObject*>(event)->currentTarget());
    return razuvez::undefinedAtom;
}

// A listener that stops the event where it hears it.
Atom stoppingListenerOn(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    // Records before stopping, so the place where the event was stopped still appears in the
    // trace.
    tracingListenerOn(self, event, env);
    EventObject::stopPropagation(static_cast<EventObject*>(event), env);
    return razuvez::undefinedAtom;
}

// Runs when the block is loaded. The global object is pushed as a scope first, and then the
// block's class is defined on it, which is where listener() later looks up "Tracer".
Atom tracingScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClass(frame, global->toAtom(), 0);
    return razuvez::undefinedAtom;
}

// Only the declarations are here. The bodies are the native functions that listener() pairs with
// these methods by name, so a renamed or added method needs a matching entry in that map.
constexpr const char* kTracingBlock = R"(
import zephyl.events.Event;
package {
    public class Tracer {
        public function Tracer();
        public function on(e:Event):void;
        public function stop(e:Event):void;
    }
}
)";

// Fixture for the menu tests. Listeners are methods of a small script class with native bodies,
// and the trace they leave is a list of object pointers. Tests can therefore check both which
// objects heard an event and in what order.
class NativeMenuApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        application = sandbox("app:/main.swf", kSandboxApplication);
        // The trace belongs to this fixture, so the file-level pointer is valid only while a test
        // runs, and TearDown clears it.
        heardAt = &heard;
    }

    void TearDown() override
    {
        heardAt = nullptr;
        SandboxCallerFixture::TearDown();
    }

    // The tracer's method of the name, bound to a new tracer.
    Atom listener(const char* name)
    {
        // The class is loaded on first use and kept for the rest of the test. Each call still
        // constructs a new Tracer, so two calls for "on" give methods bound to different objects.
        if (!tracerClass) {
            const std::map<std::string, const void*> code = {
                {"Tracer_init", reinterpret_cast<const void*>(&tracingScript)},
                {"Tracer_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
                {"Tracer_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
                {"Tracer_on", reinterpret_cast<const void*>(&tracingListenerOn)},
                {"Tracer_stop", reinterpret_cast<const void*>(&stoppingListenerOn)},
            };
            razuvez::VmObject* global = nullptr;
            // A failed load is reported with its text. It has to be an EXPECT, since GoogleTest's
            // ASSERT macros return without a value and this method returns an Atom.
            const RaisedError loaded = raised(
                [&] { global = block.load(toplevel, "Tracer.decl", kTracingBlock, code, 0, core->apiDomainEnv()); });
            EXPECT_FALSE(loaded.raised) << loaded.text;
            tracerClass = hold(razuvez::atomObject(get(global->toAtom(), "Tracer")));
        }
        Atom argv[1] = {tracerClass->toAtom()};
        const Atom made = hold(razuvez::atomObject(tracerClass->construct(0, argv)))->toAtom();
        return hold(razuvez::atomObject(get(made, name)))->toAtom();
    }

    // Listeners are added through the script method, as a movie would do it. That matters for
    // "select", where adding the listener is what makes the script objects of the submenus.
    void listen(razuvez::VmObject* target, const char* type, Atom function)
    {
        EXPECT_EQ(callAs(application, target->toAtom(), "addEventListener", {str(type), function}), "undefined");
    }

    MenuObject* menuBar()
    {
        // The bar is carried out through a captured variable because the tests need the object
        // itself, not a text of the result.
        Atom bar = razuvez::nullObjectAtom;
        asCallerIn(application, [&] {
            const Atom app = get(apiClassAtom(classes::zephyl_desktop_NativeApplication), "nativeApplication");
            return bar = get(app, "menu");
        });
        return static_cast<MenuObject*>(hold(razuvez::atomObject(bar)));
    }

    razuvez::CompiledBlock block;
    razuvez::VmObject* tracerClass = nullptr;
    std::vector<razuvez::VmObject*> heard;
    SecurityContext* application = nullptr;
};

TEST_F(NativeMenuApiTest, TheMenuBarIsOneMenuOverAnEmptyPlatformMenu)
{
    MenuObject* bar = menuBar();
    EXPECT_EQ(menuBar(), bar);
    // The platform menu points back to its script object. The other tests use this owner link to
    // tell whether a script menu has been made.
    EXPECT_EQ(bar->platformMenu()->owner(), bar);
    EXPECT_EQ(bar->itemAt(0), nullptr);
    EXPECT_EQ(bar->parentMenu(), nullptr);
    EXPECT_EQ(getAs(application, bar->toAtom(), "numItems"), "0");
}

TEST_F(NativeMenuApiTest, ScriptObjectsSpeakForPlatformObjectsOnce)
{
    MenuObject* bar = menuBar();
    host::MenuItem& file = bar->platformMenu()->addItem(u"File");
    // The test keeps its own shared pointer to the submenu, so that it can look up the script
    // object from the platform's side further down.
    auto submenu = std::make_shared<host::Menu>();
    submenu->addItem(u"Open");
    file.setSubmenu(submenu);

    MenuItemObject* item = bar->itemAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(bar->itemAt(0), item) << "kept by index";
    EXPECT_EQ(item->menu(), bar);
    MenuObject* sub = item->submenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(item->submenu(), sub);
    EXPECT_EQ(sub->parentMenu(), bar);
    // The lookup starts from the platform menu and must find the object that item->submenu()
    // already made, not a second one. A null menu simply gives null.
    EXPECT_EQ(MenuObject::scriptMenuOf(toplevel, submenu), sub);
    EXPECT_EQ(MenuObject::scriptMenuOf(toplevel, nullptr), nullptr);

    // A script item's own platform item carries its label.
    const Atom made = constructAs(application, classes::zephyl_display_NativeMenuItem, {str("Save"), razuvez::falseAtom});
    // Here the script object comes first and brings a platform item with it. It has not been added
    // anywhere, so it has no menu.
    auto* scriptItem = static_cast<MenuItemObject*>(razuvez::atomObject(made));
    EXPECT_EQ(scriptItem->platformItem()->label(), u"Save");
    EXPECT_EQ(scriptItem->menu(), nullptr);
}

TEST_F(NativeMenuApiTest, ASelectListenerMakesTheSubmenusOnce)
{
    MenuObject* bar = menuBar();
    // Three levels, bar, edit and deeper, built only on the platform's side. No script menu exists
    // for the lower two until something asks for one, so their owners start as null.
    auto edit = std::make_shared<host::Menu>();
    auto deeper = std::make_shared<host::Menu>();
    bar->platformMenu()->addItem(u"Edit").setSubmenu(edit);
    edit->addItem(u"Find").setSubmenu(deeper);
    deeper->addItem(u"Again");

    listen(bar, "displaying", listener("on"));
    EXPECT_EQ(edit->owner(), nullptr) << "other types make nothing";
    listen(bar, "select", listener("on"));
    ASSERT_NE(edit->owner(), nullptr);
    EXPECT_NE(deeper->owner(), nullptr) << "all the way down";
    // The owners are remembered so that a second "select" listener can be shown to keep the
    // existing script menus instead of replacing them.
    void* const editMenu = edit->owner();
    void* const deeperMenu = deeper->owner();
    listen(bar, "select", listener("on"));
    EXPECT_EQ(edit->owner(), editMenu) << "once";
    EXPECT_EQ(deeper->owner(), deeperMenu) << "once";
}

TEST_F(NativeMenuApiTest, AChosenItemsSelectGoesToTheItemItsMenuAndTheParents)
{
    MenuObject* bar = menuBar();
    auto submenu = std::make_shared<host::Menu>();
    bar->platformMenu()->addItem(u"File").setSubmenu(submenu);
    host::MenuItem& open = submenu->addItem(u"Open");
    // Asking for the submenu and its item here makes their script objects, so the listeners below
    // have something to be added to.
    MenuObject* sub = bar->itemAt(0)->submenu();
    MenuItemObject* item = sub->itemAt(0);

    listen(bar, "select", listener("on"));
    listen(sub, "select", listener("on"));
    listen(item, "select", listener("on"));
    // Choosing the platform item is what sends the event. It is heard by the item, then its menu,
    // then the bar; the "File" item that holds the submenu is not on this path.
    open.choose();
    EXPECT_EQ(heard, (std::vector<razuvez::VmObject*>{item, sub, bar}));

    heard.clear();
    // The submenu now has two listeners, the earlier "on" and this "stop", and both record. It
    // therefore appears twice: stopping keeps the event from the bar, but not from the other
    // listener on the same object.
    listen(sub, "select", listener("stop"));
    open.choose();
    EXPECT_EQ(heard, (std::vector<razuvez::VmObject*>{item, sub, sub})) << "stopped in the submenu";

    heard.clear();
    EXPECT_FALSE(bar->dispatchDisplaying());
    // The item sits in the submenu, two levels below the bar, so its listener must stay silent.
    // The dispatch answers false although the bar's own listener ran.
    listen(item, "preparing", listener("on"));
    listen(bar, "preparing", listener("on"));
    EXPECT_FALSE(bar->dispatchPreparing());
    EXPECT_EQ(heard, (std::vector<razuvez::VmObject*>{bar})) << "a menu's own event reaches its items, not below";
}

TEST_F(NativeMenuApiTest, ContextMenusAnswerFixedValues)
{
    const Atom menu = constructAs(application, classes::zephyl_ui_ContextMenu, {});
    const std::pair<const char*, const char*> answers[] = {
        {"numItems", "0"}, {"items", "null"}, {"customItems", "null"}, {"link", "null"}, {"clipboardMenu", "false"}};
    for (const auto& [name, answer] : answers)
        EXPECT_EQ(getAs(application, menu, name), answer) << name;
    // The assignment is accepted without an error but stores nothing, as the next two reads show.
    setAs(application, menu, "items", array({constructAs(application, classes::zephyl_ui_ContextMenuItem, {str("x")})}));
    EXPECT_EQ(getAs(application, menu, "numItems"), "0");
    EXPECT_EQ(getAs(application, menu, "items"), "null");
    EXPECT_EQ(callAs(application, menu, "getItemIndex", {razuvez::nullObjectAtom}), "-1");
    EXPECT_EQ(getAs(application, apiClassAtom(classes::zephyl_ui_ContextMenu), "isSupported"), "false");
    EXPECT_TRUE(isApiInstance(call(menu, "clone", {}), classes::zephyl_ui_ContextMenu, toplevel));

    // The two reads are compared as object references, so this checks identity and not the
    // contents.
    const Atom builtIns = get(menu, "builtInItems");
    EXPECT_NE(get(menu, "builtInItems"), builtIns) << "a new object each read";
    for (const char* name : {"save", "zoom", "quality", "play", "loop", "rewind", "forwardAndBack", "print"})
        EXPECT_EQ(getAs(application, builtIns, name), "false") << name;
    const Atom clipboardItems = get(menu, "clipboardItems");
    for (const char* name : {"cut", "copy", "paste", "clear", "selectAll"})
        EXPECT_EQ(getAs(application, clipboardItems, name), "false") << name;
    EXPECT_EQ(callAs(application, clipboardItems, "clone", {}), "null");

    // The caption and the flag given to the constructor are not reported back: caption reads as
    // null and separatorBefore as false.
    const Atom item = constructAs(application, classes::zephyl_ui_ContextMenuItem, {str("Zoom"), razuvez::trueAtom});
    EXPECT_EQ(getAs(application, item, "caption"), "null");
    EXPECT_EQ(getAs(application, item, "separatorBefore"), "false");
    EXPECT_EQ(getAs(application, item, "visible"), "false");
    EXPECT_TRUE(isApiInstance(call(item, "clone", {}), classes::zephyl_ui_ContextMenuItem, toplevel));
}

TEST_F(NativeMenuApiTest, OnlyVersionTenContextMenusCarryClipboardItems)
{
    // The pair sits on either side of the limit: version 9 has no clipboard items, version 10
    // does. The version is that of the sandbox that constructs the menu, so each case needs its
    // own caller.
    const struct {
        int32_t version;
        bool hasItems;
    } cases[] = {{9, false}, {10, true}};
    for (const auto& c : cases) {
        SecurityContext* maker = sandbox("app:/versioned.swf", kSandboxApplication, c.version);
        auto* menu = static_cast<ContextMenuObject*>(
            razuvez::atomObject(constructAs(maker, classes::zephyl_ui_ContextMenu, {})));
        EXPECT_EQ(menu->clipboardItems() != nullptr, c.hasItems) << c.version;
    }
}

TEST_F(NativeMenuApiTest, AContextMenuItemsSelectIsFollowedByItsMenuItemSelect)
{
    auto* item = static_cast<MenuItemObject*>(
        razuvez::atomObject(constructAs(application, classes::zephyl_ui_ContextMenuItem, {str("Go")})));
    listen(item, "select", listener("on"));
    listen(item, "menuItemSelect", listener("on"));
    item->platformItem()->choose();
    // The trace holds targets and not event types. Two entries show that both listeners ran for
    // one choice, but not which of the two events came first.
    EXPECT_EQ(heard, (std::vector<razuvez::VmObject*>{item, item}));
}

TEST_F(NativeMenuApiTest, InteractiveIconsLeaveTheirSizeToTheirKinds)
{
    const Atom icon = constructAs(application, classes::zephyl_desktop_InteractiveIcon, {});
    // Reading the width raises, and getAs returns the error as text. Only the part with the number
    // and message is searched for.
    EXPECT_NE(getAs(application, icon, "width").find("Error #2071: The Stage class does not implement this property"),
              std::string::npos);
}

using WorkerNativeMenuApiTest = OnWorkerPlayer<NativeMenuApiTest>;

TEST_F(WorkerNativeMenuApiTest, AWorkerMakesNoMenus)
{
    // Checked with ASSERT because the refusals below mean something only on a worker's player.
    ASSERT_TRUE(player->isWorkerPlayer());
    for (uint32_t menuClass : {classes::zephyl_display_NativeMenu, classes::zephyl_display_NativeMenuItem,
                               classes::zephyl_ui_ContextMenu, classes::zephyl_ui_ContextMenuItem}) {
        // The raised error is delivered through this string. A constructor that wrongly succeeded
        // would leave it without the error number and fail the check.
        std::string error;
        constructAs(application, menuClass, {}, &error);
        EXPECT_NE(error.find("Error #3731"), std::string::npos) << error;
    }
}

} // namespace
} // namespace coreplayer::api
