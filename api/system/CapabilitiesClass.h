#pragma once

// The static natives of Capabilities: each reads one named value of the
// player's capability record and converts it as its kind allows, so that
// a value of another kind reads as false, null or 0.

#include <algorithm>
#include <cstddef>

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

    // A new Array of the preferred languages; null when the record holds none.
    static razuvez::ArrayObject* languages(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    // No audio format of several channels plays on this platform.
    static bool hasMultiChannelAudio(razuvez::ClassClosure*, razuvez::String* type, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
