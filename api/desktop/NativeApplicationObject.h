#pragma once

// The native part of the script NativeApplication: the one application
// object of a VM core, which the core keeps so that keyboard events reach
// it before and after the display list, and which hears the application's
// activation like any dispatcher. The core makes it the first time script
// asks for it when the launch has not made it already.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace coreplayer::api {

class NativeApplicationObject final : public EventDispatcherObject {
public:
    static constexpr const char* kRuntimeVersion = "27.0.0.132";
    static constexpr uint32_t kRuntimePatchLevel = 132;
    static constexpr int32_t kIdleNormal = 0;
    static constexpr int32_t kIdleKeepAwake = 1;
    // The seconds without input after which the user counts as idle.
    static constexpr int32_t kDefaultIdleThreshold = 300;
    static constexpr int32_t kMinIdleThreshold = 5;
    static constexpr int32_t kMaxIdleThreshold = 86400;

    using EventDispatcherObject::EventDispatcherObject;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The core's application object, made in the calling code's toplevel
    // when the core has none.
    static NativeApplicationObject* ofCore(razuvez::MethodEnv* env);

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
    // The application's platform peer on this system has no menu: it
    // answers none and keeps none.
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

    // Updater: nothing updates the application on this platform.
    static bool updaterIsSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    // IllegalOperationError "This method is not supported in this profile.".
    static void update(razuvez::VmObject* updater, razuvez::VmObject* file, razuvez::String* version,
                       razuvez::MethodEnv* env);

private:
    bool m_autoExit = true;
    int32_t m_idleThreshold = kDefaultIdleThreshold;
};

} // namespace coreplayer::api
