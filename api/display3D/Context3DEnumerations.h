#pragma once

// The script's enumeration strings of the 3D API as the device's codes, by
// the player's constant strings. Each parse raises TypeError 2007 for null
// and ArgumentError 2008 for an unknown string, naming the parameter.

#include <cstdint>

namespace razuvez {
class MethodEnv;
class String;
}

namespace coreplayer::api::context3d_enums {

int32_t fillMode(razuvez::MethodEnv* env, razuvez::String* text);
int32_t vertexFormat(razuvez::MethodEnv* env, razuvez::String* text);
int32_t programType(razuvez::MethodEnv* env, razuvez::String* text);
int32_t bufferUsage(razuvez::MethodEnv* env, razuvez::String* text);
int32_t textureFormat(razuvez::MethodEnv* env, razuvez::String* text);
int32_t triangleFace(razuvez::MethodEnv* env, const char* name, razuvez::String* text);
int32_t compareMode(razuvez::MethodEnv* env, const char* name, razuvez::String* text);
int32_t stencilAction(razuvez::MethodEnv* env, const char* name, razuvez::String* text);
int32_t wrapMode(razuvez::MethodEnv* env, razuvez::String* text);
int32_t textureFilter(razuvez::MethodEnv* env, razuvez::String* text);
int32_t mipFilter(razuvez::MethodEnv* env, razuvez::String* text);
int32_t blendFactor(razuvez::MethodEnv* env, const char* name, razuvez::String* text);
// The profile's name, or null for a profile outside 0-6.
razuvez::String* profileName(razuvez::MethodEnv* env, int32_t profile);

} // namespace coreplayer::api::context3d_enums
