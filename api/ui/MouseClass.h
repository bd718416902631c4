#pragma once

// The static natives of Mouse: the wish to hide or show the pointer, which
// the player records, and the cursors, which its cursor manager serves.
// Without a manager no cursor is supported and cursor requests do nothing.

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
}

namespace coreplayer::api {

class MouseClass {
public:
    static void hide(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void show(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getSupportsCursor(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getSupportsNativeCursor(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // Null while the player shows no pointer; a kind the player holds that
    // names no cursor goes back to "auto".
    static razuvez::String* getCursor(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // The manager's errors: TypeError 2007 and ArgumentError 2008 naming "cursor".
    static void setCursor(razuvez::VmObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static void registerCursor(razuvez::VmObject* self, razuvez::String* name, razuvez::VmObject* cursor,
                               razuvez::MethodEnv* env);
    static void unregisterCursor(razuvez::VmObject* self, razuvez::String* name, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
