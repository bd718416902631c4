/*
 * Turns the runtime's plain C++ requests, made of strings, flags and ids, into calls on script
 * objects, and hands their answers back. Each call starts again from the toplevel source, goes
 * from there to the core, and from the core to the application object or the initial window, so no
 * script object is held between calls. When a step of that path is null, the call does nothing or
 * returns a default. The descriptor and version are therefore lost if they arrive before an
 * application object exists, which is why createNativeApplication belongs first.
 */
#include "api/desktop/ScriptApplicationSide.h"

#include "api/ApiIndices.h"
#include "api/desktop/NativeApplicationObject.h"
#include "api/display/NativeWindowObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/view/Window.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// The text passes through c_str(), so it ends at the first zero byte: a std::string holding "ab",
// a zero byte and "cd" arrives in script as "ab".
razuvez::Atom textAtom(PlayerToplevel* toplevel, const std::string& text)
{
    return toplevel->core()->newStringFromUtf8CString(text.c_str())->toAtom();
}

// Slot 0 of argv carries the class object as the receiver and is not counted, so one argument
// means two slots and a count of 1.
razuvez::Atom construct(PlayerToplevel* toplevel, uint32_t classId, razuvez::Atom argument)
{
    razuvez::VmObject* classObject = toplevel->apiClass(classId);
    razuvez::Atom argv[2] = {classObject->toAtom(), argument};
    return classObject->construct(1, argv);
}

// The script's NativeWindowInitOptions of the values, set through its own
// setters.
razuvez::Atom initOptions(PlayerToplevel* toplevel, const WindowInitOptions& options)
{
    razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_display_NativeWindowInitOptions);
    razuvez::Atom argv[1] = {classObject->toAtom()};
    // The count is 0 although argv has one slot, since that slot is the receiver. The options
    // object starts with its own defaults, and the six values below are then written over them.
    const razuvez::Atom made = classObject->construct(0, argv);
    razuvez::VmCore* core = toplevel->core();
    auto set = [&](const char* name, razuvez::Atom value) {
        toplevel->setPublicProperty(made, core->internCString(name), value);
    };
    set("type", textAtom(toplevel, options.type));
    set("systemChrome", textAtom(toplevel, options.systemChrome));
    set("transparent", razuvez::booleanAtom(options.transparent));
    set("minimizable", razuvez::booleanAtom(options.minimizable));
    set("maximizable", razuvez::booleanAtom(options.maximizable));
    set("resizable", razuvez::booleanAtom(options.resizable));
    return made;
}

} // namespace

// The null test matters because the toplevel source may answer null; the other lookups build on
// this one and pass the null on.
PlayerVmCore* ScriptApplicationSide::core() const
{
    PlayerToplevel* own = toplevel();
    return own ? own->playerCore() : nullptr;
}

// The cast is unchecked, so the core's application slot must hold nothing but a
// NativeApplicationObject. A null slot stays null through the cast.
NativeApplicationObject* ScriptApplicationSide::application() const
{
    PlayerVmCore* vm = core();
    return vm ? static_cast<NativeApplicationObject*>(vm->applicationObject()) : nullptr;
}

NativeWindowObject* ScriptApplicationSide::initialWindow() const
{
    PlayerVmCore* vm = core();
    return vm ? static_cast<NativeWindowObject*>(vm->initialWindow()) : nullptr;
}

// None of the four arguments is read. The result of ofCore is dropped because later calls find the
// object through application().
void ScriptApplicationSide::createNativeApplication(const std::string&, const std::string&, const char*, int32_t)
{
    // The runtime registered the ids with its host, which the object reads;
    // its version is the object's own.
    if (PlayerToplevel* own = toplevel())
        NativeApplicationObject::ofCore(own);
}

void ScriptApplicationSide::setApplicationDescriptor(const std::string& xmlText)
{
    PlayerToplevel* own = toplevel();
    NativeApplicationObject* app = application();
    if (!own || !app)
        return;
    // The XML object is built in the application's toplevel, so both that toplevel and the
    // application object must exist before the text is parsed.
    app->setApplicationDescriptor(
        razuvez::XmlObject::fromText(own, own->core()->newStringFromUtf8CString(xmlText.c_str())));
}

void ScriptApplicationSide::setApplicationVersion(const std::string& version)
{
    if (NativeApplicationObject* app = application())
        app->setApplicationVersion(app->core()->newStringFromUtf8CString(version.c_str()));
}

// File.applicationDirectory answers the runtime host's application folder,
// which the runtime's start gave it; a File made here would need the
// sandbox of movie code the launch does not run in.
void ScriptApplicationSide::setApplicationDirectory(const std::string&) {}

// Returns 0 both when there is no toplevel and when the new window is not the core's initial one.
// For example, a second window gets its title but comes back as 0, an id that dispatchWindowResize
// ignores.
ApplicationScriptSide::WindowId ScriptApplicationSide::createNativeWindow(const WindowInitOptions& options,
                                                                          const std::string& title)
{
    PlayerToplevel* own = toplevel();
    if (!own)
        return 0;
    const razuvez::Atom window = construct(own, classes::zephyl_display_NativeWindow, initOptions(own, options));
    // The title is no part of the init options, so it can only be set once the window has been
    // constructed.
    own->setPublicProperty(window, own->core()->internCString("title"), textAtom(own, title));
    // The comparison has to follow the construction, because constructing the first window is what
    // makes it the initial one.
    return razuvez::atomObject(window) == static_cast<razuvez::VmObject*>(initialWindow()) ? kInitialWindow : 0;
}

// Answers true while no application object exists. A setAutoExit(false) made that early is
// dropped, so this still answers true afterwards.
bool ScriptApplicationSide::autoExit()
{
    NativeApplicationObject* app = application();
    return !app || app->autoExitFlag();
}

void ScriptApplicationSide::setAutoExit(bool autoExit)
{
    if (NativeApplicationObject* app = application())
        app->setAutoExitFlag(autoExit);
}

bool ScriptApplicationSide::anyNativeWindowOpen()
{
    PlayerVmCore* vm = core();
    CorePlayer* player = vm ? vm->player() : nullptr;
    if (!player)
        return false;
    DisplayListIterator lists(player->displayLists(), false);
    // A list may show no native window, and a window may still be shown though closed; both are
    // passed over, and the first open window ends the walk.
    while (DisplayList* list = lists.next()) {
        if (NativeWindowObject* window = NativeWindowObject::shownIn(list); window && !window->isClosed())
            return true;
    }
    return false;
}

// Asks the platform window to close instead of closing the script window directly. A missing
// script window or platform window ends the call quietly.
void ScriptApplicationSide::closeMainWindow()
{
    NativeWindowObject* window = initialWindow();
    if (Window* platformWindow = window ? window->platformWindow() : nullptr)
        platformWindow->requestClose();
}

bool ScriptApplicationSide::dispatchExiting(bool cancelable)
{
    NativeApplicationObject* app = application();
    if (!app)
        return false;
    // The scope must be a named local: it stays in force until the event call in the return
    // statement has finished, so the dispatch runs under the application toplevel's code context.
    CodeContextScope scope(app->core(), PlayerToplevel::from(app->toplevel())->codeContext());
    return app->dispatchExitingEvent(cancelable);
}

void ScriptApplicationSide::dispatchSuspend()
{
    NativeApplicationObject* app = application();
    if (!app)
        return;
    // Entered before the dispatch for the same reason as in dispatchExiting.
    CodeContextScope scope(app->core(), PlayerToplevel::from(app->toplevel())->codeContext());
    app->dispatchSuspendEvent();
}

// Only id 1 leads to a window; any other id, including the 0 from createNativeWindow, returns
// without an event.
void ScriptApplicationSide::dispatchWindowResize(WindowId id)
{
    NativeWindowObject* window = id == kInitialWindow ? initialWindow() : nullptr;
    if (!window)
        return;
    if (EventDispatcherObject* stage = EventDispatcherObject::fromObject(window->stage()))
        EventRaising::dispatchSimpleEvent(stage, window->core()->internCString("resize"), false, false);
    // Runs after the resize event has been dispatched, and also when the stage gave no dispatcher
    // and the event was skipped.
    window->activate();
}

// Both texts must be zero-terminated, since they are interned as C strings. The event is raised on
// the application object, so without one the status is dropped.
void ScriptApplicationSide::dispatchStatusEvent(const char* code, const char* level)
{
    NativeApplicationObject* app = application();
    if (!app)
        return;
    razuvez::VmCore* core = app->core();
    EventRaising::dispatchStatusEvent(app, core->internCString("status"), false, false, core->internCString(code),
                                      core->internCString(level));
}

// False can mean that there was no application object or that the object itself answered false;
// the caller cannot tell the two apart.
bool ScriptApplicationSide::dispatchInvokeEvent(const InvokeEventData& event)
{
    NativeApplicationObject* app = application();
    return app && app->dispatchInvokeEvent(event);
}

} // namespace coreplayer::api
