#pragma once

// The static natives of Capabilities: each reads one named value of the
// older engine's System.capabilities object of the caller's sandbox (made
// when the caller needs it) and converts it as its kind allows, so that a
// value of another kind, or no such object, reads as false, null or 0.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

// A record key given where a template needs it.
template <size_t N>
struct CapabilityKey {
    constexpr CapabilityKey(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

class CapabilitiesClass {
public:
    // True only for a boolean true.
    static bool readFlag(razuvez::MethodEnv* env, const char* key);
    // Null for a value that is no text.
    static razuvez::String* readText(razuvez::MethodEnv* env, const char* key);
    // 0 for a value that is no number.
    static double readNumber(razuvez::MethodEnv* env, const char* key);

    template <CapabilityKey Key>
    static bool flag(razuvez::ClassClosure*, razuvez::MethodEnv* env)
    {
        return readFlag(env, Key.text);
    }
    template <CapabilityKey Key>
    static razuvez::String* text(razuvez::ClassClosure*, razuvez::MethodEnv* env)
    {
        return readText(env, Key.text);
    }
    template <CapabilityKey Key>
    static double number(razuvez::ClassClosure*, razuvez::MethodEnv* env)
    {
        return readNumber(env, Key.text);
    }

    // The number taken to 32 bits without a sign.
    static uint32_t internalNumber(razuvez::ClassClosure*, razuvez::MethodEnv* env);

    // A new Array of the texts of the older engine's language array, other
    // elements left out; null when the value is no array.
    static razuvez::ArrayObject* languages(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    // "finger", "stylus" or "none" by the platform's kind of touch screen.
    static razuvez::String* touchscreenType(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static const char* touchscreenTypeName(int32_t kind);
    // No audio format of several channels plays on this platform.
    static bool hasMultiChannelAudio(razuvez::ClassClosure*, razuvez::String* type, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
