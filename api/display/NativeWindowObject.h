#pragma once

// The native part of a script NativeWindow: the Stage of the display list
// it shows and the options it was made with, both counted, and the
// platform's window, made through the player's component factory, whose
// closing the script object hears. A window made while the application's
// first one exists stays inert: no stage, no options, no platform window,
// and so closed and never active.

#include <cstddef>

#include "api/events/EventDispatcherObject.h"
#include "player/view/Window.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class CorePlayer;
class DisplayList;
class PlayerToplevel;
}

namespace coreplayer::api {

class NativeWindowInitOptionsObject;

class NativeWindowObject final : public EventDispatcherObject, public WindowScriptObject {
public:
    NativeWindowObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NativeWindowObject() override;

    // The instance factory of NativeWindow; IllegalOperationError 3731 in a
    // worker.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::VmObject* stage() const { return m_stage; }
    NativeWindowInitOptionsObject* initOptions() const { return m_initOptions; }
    // The script window of the platform window that shows the list; null
    // for none.
    static NativeWindowObject* shownIn(DisplayList* list);

    bool hasPlatformWindow() const { return m_platformWindow != nullptr; }
    Window* platformWindow() const { return m_platformWindow; }
    // The platform window's answers; without one, never active and closed.
    bool isActive() const;
    bool isClosed() const;
    void activate();

    // What the platform window's close tells: the simple "closing", the
    // cancelable one (true when script prevented it) and "close".
    void dispatchSimpleEvent(const char* type) override;
    bool dispatchClosing() override;
    void dispatchClose() override;

    // The native _init, which the constructor calls with isInitial set.
    static void init(NativeWindowObject* self, NativeWindowInitOptionsObject* initOptions, bool isInitial,
                     razuvez::MethodEnv* env);
    // The first window shows the player's main display list and becomes the
    // application's first window. Once that exists, a window the constructor
    // makes (isInitial) does nothing; any other needs options (TypeError
    // 2007 "initOptions"), the same side of "gpu" as the player's render
    // mode (IllegalOperationError 1508 "renderMode") and the sandbox's
    // "window" permission, and gets a display list of its own.
    void open(PlayerToplevel* toplevel, NativeWindowInitOptionsObject* initOptions, bool isInitial);

private:
    static DisplayList* newWindowList(PlayerToplevel* toplevel, NativeWindowInitOptionsObject* initOptions);
    // The platform's window over the list's view, opened with the options;
    // none where the platform makes no windows.
    void openPlatformWindow(CorePlayer* player, DisplayList* list, const WindowOptions& options);
    // The list's Stage: the one its root shows, else a new one made in the
    // calling code's context.
    static razuvez::VmObject* stageOf(PlayerToplevel* toplevel, DisplayList* list);

    razuvez::VmObject* m_stage = nullptr;
    NativeWindowInitOptionsObject* m_initOptions = nullptr;
    Window* m_platformWindow = nullptr;
};

} // namespace coreplayer::api
