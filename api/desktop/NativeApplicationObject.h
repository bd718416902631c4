#pragma once

// The native part of the script NativeApplication: the one application
// object of a VM core, which the core keeps so that keyboard events reach
// it before and after the display list, and which hears the application's
// activation like any dispatcher. The core makes it the first time script
// asks for it when the launch has not made it already.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/core/player/NetworkDetector.h"
#include "player/core/player/PlatformApplication.h"
#include "player/core/runtime/ApplicationScriptSide.h"

namespace razuvez {
class ArrayObject;
class CompiledFrame;
}

namespace coreplayer {
class PlayerToplevel;
}

namespace coreplayer::api {

class EventObject;
class NativeWindowObject;

class NativeApplicationObject final : public EventDispatcherObject, public NetworkChangeListener {
public:
    static constexpr const char* kRuntimeVersion = "27.0.0.132";
    static constexpr uint32_t kRuntimePatchLevel = 132;
    static constexpr int32_t kIdleNormal = 0;
    static constexpr int32_t kIdleKeepAwake = 1;
    // The seconds without input after which the user counts as idle.
    static constexpr int32_t kDefaultIdleThreshold = 300;
    static constexpr int32_t kMinIdleThreshold = 5;
    static constexpr int32_t kMaxIdleThreshold = 86400;

    // The idle check's delay while the user counts as idle, and the wait
    // that coalesces network changes, in milliseconds.
    static constexpr int32_t kIdleRecheckMs = 500;
    static constexpr int32_t kNetworkChangeWaitMs = 2000;
    // The player's special keys of the edit commands; clear sends Delete.
    static constexpr uint32_t kDeleteKey = 6;
    static constexpr uint32_t kCutKey = 9;
    static constexpr uint32_t kCopyKey = 10;
    static constexpr uint32_t kPasteKey = 11;
    static constexpr uint32_t kSelectAllKey = 12;

    NativeApplicationObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NativeApplicationObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // The core's application object, made in the calling code's toplevel
    // when the core has none.
    static NativeApplicationObject* ofCore(razuvez::MethodEnv* env);
    // The same in the toplevel given.
    static NativeApplicationObject* ofCore(PlayerToplevel* toplevel);

    // ---- Natives ---------------------------------------------------------------------

    // Error "Only Application content can access the NativeApplication
    // object." outside the application's and the runtime's sandboxes.
    static NativeApplicationObject* nativeApplication(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // Menus, dock and tray icons: none on this platform.
    static bool supportsNothing(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static razuvez::String* runtimeVersion(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static uint32_t runtimePatchLevel(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // An empty or missing id answers as it stands, with a trace line saying so.
    static razuvez::String* applicationID(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static razuvez::String* publisherID(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // SecurityError 3205 outside the application's sandbox.
    static razuvez::String* systemIdleMode(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // Nothing in a worker; otherwise SecurityError 3205 outside the
    // application's sandbox, TypeError 2007 for null and ArgumentError 2008
    // for a name other than "normal" and "keepAwake", before the player
    // keeps and applies the mode.
    static void setSystemIdleMode(NativeApplicationObject* self, razuvez::String* mode, razuvez::MethodEnv* env);
    // True wherever the platform cannot end the application by itself.
    static bool autoExit(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static void setAutoExit(NativeApplicationObject* self, bool autoExit, razuvez::MethodEnv* env);
    static bool isCompiledAOT(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // Asks the application's runtime to end the application with the
    // code, as its delegate lets it; nothing in a worker or without one.
    static void exit(NativeApplicationObject* self, int32_t errorCode, razuvez::MethodEnv* env);
    // The device tells no time since the last input: -1.
    static int32_t timeSinceLastUserInput(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // The menu of the application's menu bar, which nothing shows here: the
    // same NativeMenu every read, over an empty platform menu. Setting one
    // keeps nothing.
    static razuvez::VmObject* menu(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static void setMenu(NativeApplicationObject* self, razuvez::VmObject* menu, razuvez::MethodEnv* env);
    // Where the platform starts applications at login the runtime is asked
    // and, as it never registers one, IllegalOperationError 2014 follows;
    // elsewhere false, and setting it does nothing.
    static bool startAtLogin(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static void setStartAtLogin(NativeApplicationObject* self, bool on, razuvez::MethodEnv* env);
    // False in a worker; else the platform's answer.
    static bool supportsDefaultApplication(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static bool supportsStartAtLogin(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // The player's background-execution flag.
    static bool executeInBackground(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static void setExecuteInBackground(NativeApplicationObject* self, bool on, razuvez::MethodEnv* env);
    static int32_t idleThreshold(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // Nothing in a worker; seconds outside 5 to 86400 throw ArgumentError
    // 2004 and keep the threshold.
    static void setIdleThreshold(NativeApplicationObject* self, int32_t seconds, razuvez::MethodEnv* env);

    // Null in a worker or where the platform has no windows; otherwise the
    // first window, in the order of the player's display lists, that is
    // active.
    static NativeWindowObject* activeWindow(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // A new Array: in a worker or without windows empty, otherwise every
    // window not closed, the last display list's first.
    static razuvez::ArrayObject* openedWindows(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* applicationDescriptor(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // The application's interactive icon: the device shows none, so none.
    static razuvez::VmObject* icon(NativeApplicationObject* self, razuvez::MethodEnv* env);
    // The edit commands go as a forced special key press to the active
    // window's view; false without one.
    template <uint32_t SpecialKey>
    static bool editCommand(NativeApplicationObject* self, razuvez::MethodEnv* env);

    // ---- Script half (NativeApplicationEvents.cpp) ---------------------------------

    static razuvez::Atom instanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // "invoke" and "browserInvoke" listeners hear every earlier invocation
    // after a 0 ms timer, in order; "userIdle" listeners keep the idle
    // check running.
    static razuvez::Atom addEventListener(NativeApplicationObject* self, razuvez::String* type,
                                          razuvez::VmObject* listener, bool useCapture, int32_t priority,
                                          bool useWeakReference, razuvez::MethodEnv* env);
    static razuvez::Atom removeEventListener(NativeApplicationObject* self, razuvez::String* type,
                                             razuvez::VmObject* listener, bool useCapture, razuvez::MethodEnv* env);
    // Invocations dispatched here are kept for listeners added later.
    static bool dispatchEvent(NativeApplicationObject* self, EventObject* event, razuvez::MethodEnv* env);
    // The application hears every key-down first and last (its own
    // listeners, at the lowest priority): first the menu of the
    // application, or else of the active window, may take it as its key
    // equivalent, which then goes no further; last the platform may, unless
    // a listener prevented its default on the way.
    static razuvez::Atom onKeyDownCapture(NativeApplicationObject* self, EventObject* event, razuvez::MethodEnv* env);
    static razuvez::Atom onKeyDownBubble(NativeApplicationObject* self, EventObject* event, razuvez::MethodEnv* env);
    // Whether the platform used the key; a cancelable key's default is then
    // prevented. False where the platform takes no keys.
    static bool performKeyEquivalent(NativeApplicationObject* self, EventObject* event, razuvez::MethodEnv* env);
    // Whether the menu's performKeyEquivalent(event, -1) answered anything
    // but false; a script error on the way answers false.
    static bool menuPerformKeyEquivalent(NativeApplicationObject* self, razuvez::VmObject* menu, EventObject* event,
                                         razuvez::MethodEnv* env);
    static razuvez::Atom onNetworkChange(NativeApplicationObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom onNetworkChangeTimer(NativeApplicationObject* self, razuvez::VmObject* event,
                                              razuvez::MethodEnv* env);
    static razuvez::Atom onCheckForPresenceChange(NativeApplicationObject* self, razuvez::VmObject* event,
                                                  razuvez::MethodEnv* env);
    static razuvez::Atom onReplayTimer(NativeApplicationObject* self, razuvez::VmObject* event,
                                       razuvez::MethodEnv* env);

    // ---- The descriptor's file types (NativeApplicationFileTypes.cpp) -------------

    // The first file type whose lower-cased extension is the one given
    // answers; none throws ArgumentError 2004, a missing descriptor
    // TypeError 1009.
    static razuvez::String* knownExtensionName(NativeApplicationObject* self, razuvez::String* extension,
                                               razuvez::MethodEnv* env);
    static razuvez::String* knownExtensionContentType(NativeApplicationObject* self, razuvez::String* extension,
                                                      razuvez::MethodEnv* env);
    // The texts of its 16, 32, 48 and 128 pixel images, an absent one empty.
    static razuvez::ArrayObject* knownExtensionIcons(NativeApplicationObject* self, razuvez::String* extension,
                                                     razuvez::MethodEnv* env);
    // Where the platform makes applications the default for file types and
    // a descriptor exists, the extension (TypeError 1009 for none) is
    // lower-cased and must be one the descriptor declares and not "vyr"
    // (ArgumentError 2004); the system then names no application as the
    // default and takes no registration. Elsewhere none and false at once.
    static razuvez::String* defaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                               razuvez::MethodEnv* env);
    static bool isSetAsDefaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                          razuvez::MethodEnv* env);
    static razuvez::Atom setAsDefaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                                 razuvez::MethodEnv* env);
    static razuvez::Atom removeAsDefaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                                    razuvez::MethodEnv* env);

    // ---- For the rest of the system ------------------------------------------------

    // The launch's parsed descriptor.
    void setApplicationDescriptor(razuvez::VmObject* descriptor);
    // An "invoke" event with a File on "/" as the current directory and
    // the texts (a null one stays null), reason "standard" when none is
    // given; true when a listener prevented its default. A script error on
    // the way is reported as uncaught and answers false.
    bool dispatchInvokeEvent(const std::vector<const char*>& arguments, const char* reason);
    // The same with a File on the event's folder, its arguments (an object
    // of texts becomes a plain object with a property for each) and its
    // reason, "standard" when empty.
    bool dispatchInvokeEvent(const InvokeEventData& event);
    // "suspend", neither bubbling nor cancelable.
    void dispatchSuspendEvent();
    // "exiting", not bubbling; true when it was cancelable and a listener
    // prevented its default.
    bool dispatchExitingEvent(bool cancelable);
    // The flag itself, which the delegate clears for the system's exit
    // whatever the platform lets script do with it.
    bool autoExitFlag() const { return m_autoExit; }
    void setAutoExitFlag(bool autoExit) { m_autoExit = autoExit; }
    // The launch's: the descriptor's version text.
    void setApplicationVersion(razuvez::String* version);
    razuvez::String* applicationVersion() const { return m_applicationVersion; }
    // The network changed: the application hears one "networkChange" once
    // no further change came for two seconds.
    void callNetworkChangeClosure();
    void networkChanged() override { callNetworkChangeClosure(); }
    // A first "networkChange" listener starts the player's watch of the
    // network, once; nothing stops it again.
    void listenerAdded(razuvez::String* type) override;
    int32_t presenceListeners() const { return m_presenceListeners; }

    // Updater: nothing updates the application on this platform.
    static bool updaterIsSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // IllegalOperationError "This method is not supported in this profile.".
    static void update(razuvez::VmObject* updater, razuvez::VmObject* file, razuvez::String* version,
                       razuvez::MethodEnv* env);

private:
    razuvez::MethodEnv* methodEnv(uint32_t methodIndex);
    void store(razuvez::VmObject** slot, razuvez::VmObject* value);
    void replay(razuvez::CompiledFrame& frame, razuvez::ArrayObject* record);
    void checkPresence(razuvez::CompiledFrame& frame);
    // Made through the player's factory the first time it is asked for.
    PlatformApplication* platformApplication(razuvez::MethodEnv* env);
    // The extension the default-application operations work on; null when
    // they have nothing to do.
    razuvez::String* defaultApplicationExtension(razuvez::String* extension, razuvez::MethodEnv* env);

    bool m_autoExit = true;
    int32_t m_idleThreshold = kDefaultIdleThreshold;
    // "userIdle" listeners added through this object, never below 0.
    int32_t m_presenceListeners = 0;
    // Whether "userIdle" was the last presence event sent.
    bool m_userIdle = false;
    // While a kept invocation is heard again.
    bool m_replaying = false;
    // Counted: every invocation dispatched so far; the replays waiting for
    // their timer, each [timer, type, listener, useCapture, priority,
    // useWeakReference, invocations]; the pending network change and the
    // presence check; the descriptor; the closure network changes call.
    razuvez::VmObject* m_queuedEvents = nullptr;
    razuvez::VmObject* m_replays = nullptr;
    razuvez::VmObject* m_networkChangeTimer = nullptr;
    razuvez::VmObject* m_presenceTimer = nullptr;
    razuvez::VmObject* m_descriptor = nullptr;
    razuvez::VmObject* m_networkChangeClosure = nullptr;
    // The menu bar's script menu, made on the first read.
    razuvez::VmObject* m_menuBar = nullptr;
    razuvez::String* m_applicationVersion = nullptr;
    std::unique_ptr<PlatformApplication> m_platformApplication;
    bool m_platformApplicationAsked = false;
};

} // namespace coreplayer::api
