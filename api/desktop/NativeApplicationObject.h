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

private:
    bool m_autoExit = true;
};

} // namespace coreplayer::api
