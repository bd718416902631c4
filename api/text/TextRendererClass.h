#pragma once

// The statics of script's TextRenderer: the main movie's anti-aliasing
// override and maximum level, the display mode no device here changes, and
// the anti-aliasing tables of single fonts of a movie.

#include <cstdint>

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class TextRendererClass {
public:
    static razuvez::String* getAntiAliasType(razuvez::VmObject* rendererClass, razuvez::MethodEnv* env);
    static void setAntiAliasType(razuvez::VmObject* rendererClass, razuvez::String* value, razuvez::MethodEnv* env);
    static int32_t getMaxLevel(razuvez::VmObject* rendererClass, razuvez::MethodEnv* env);
    static void setMaxLevel(razuvez::VmObject* rendererClass, int32_t value, razuvez::MethodEnv* env);
    static razuvez::String* getDisplayMode(razuvez::VmObject* rendererClass, razuvez::MethodEnv* env);
    static void setDisplayMode(razuvez::VmObject* rendererClass, razuvez::String* value, razuvez::MethodEnv* env);
    static void setAdvancedAntiAliasingTable(razuvez::VmObject* rendererClass, razuvez::String* fontName,
                                             razuvez::String* fontStyle, razuvez::String* colorType,
                                             razuvez::VmObject* table, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
