#pragma once

// The static natives of Keyboard: the lock keys, the device's keyboards and
// whether the calling content may read the last key the player received.

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
}

namespace coreplayer::api {

class KeyboardClass {
public:
    static bool getCapsLock(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getNumLock(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getHasVirtualKeyboard(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // "alphanumeric", "keypad" or "none".
    static razuvez::String* getPhysicalKeyboardType(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // True before any key, or when the key went to content the caller may
    // access; false for a caller without a security context.
    static bool isAccessible(razuvez::VmObject* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
