#include "api/display3D/Context3DEnumerations.h"

#include <span>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api::context3d_enums {

namespace {

using Row = PlayerToplevel::EnumConstant;

// Indices of the player's constant strings.
constexpr Row kFillModes[] = {{494, 2}, {495, 1}};
constexpr Row kVertexFormats[] = {{423, 16}, {424, 32}, {425, 48}, {426, 64}, {427, 65}, {428, 65}};
constexpr Row kProgramTypes[] = {{418, 0}, {417, 1}};
constexpr Row kBufferUsages[] = {{444, 0}, {445, 1}};
constexpr Row kTextureFormats[] = {{439, 1},  {440, 6},  {441, 8},  {442, 9},  {443, 10},
                                   {453, 2},  {454, 3},  {455, 4},  {456, 5},  {457, 7},
                                   {459, 11}, {460, 12}, {461, 13}, {462, 14}, {463, 15}};
constexpr Row kTriangleFaces[] = {{222, 0}, {496, 1}, {497, 2}, {464, 3}};
constexpr Row kCompareModes[] = {{465, 0}, {466, 1}, {467, 2}, {468, 3}, {469, 4}, {470, 5}, {471, 6}, {472, 7}};
constexpr Row kStencilActions[] = {{473, 0}, {429, 1}, {474, 2}, {475, 3}, {476, 4}, {477, 5}, {478, 6}, {479, 7}};
constexpr Row kWrapModes[] = {{481, 1}, {482, 0}, {483, 2}, {484, 3}};
constexpr Row kFilters[] = {{485, 0}, {486, 1}, {487, 2}, {488, 3}, {489, 4}, {490, 5}};
constexpr Row kMipFilters[] = {{491, 0}, {492, 1}, {493, 2}};
constexpr Row kBlendFactors[] = {{429, 0}, {430, 1}, {431, 2}, {432, 3}, {433, 4},
                                 {434, 5}, {435, 6}, {436, 7}, {437, 8}, {438, 9}};
// By profile number.
constexpr int32_t kProfileNames[] = {446, 447, 448, 450, 449, 451, 452};

int32_t parse(razuvez::MethodEnv* env, std::span<const Row> table, const char* name, razuvez::String* text)
{
    return PlayerToplevel::from(env->toplevel())->lookupEnumConstant(table, name, text);
}

} // namespace

int32_t fillMode(razuvez::MethodEnv* env, razuvez::String* text) { return parse(env, kFillModes, "fillmode", text); }

int32_t vertexFormat(razuvez::MethodEnv* env, razuvez::String* text)
{
    return parse(env, kVertexFormats, "vertexStreamFormat", text);
}

int32_t programType(razuvez::MethodEnv* env, razuvez::String* text)
{
    return parse(env, kProgramTypes, "programType", text);
}

int32_t bufferUsage(razuvez::MethodEnv* env, razuvez::String* text)
{
    return parse(env, kBufferUsages, "bufferUsage", text);
}

int32_t textureFormat(razuvez::MethodEnv* env, razuvez::String* text)
{
    return parse(env, kTextureFormats, "textureFormat", text);
}

int32_t triangleFace(razuvez::MethodEnv* env, const char* name, razuvez::String* text)
{
    return parse(env, kTriangleFaces, name, text);
}

int32_t compareMode(razuvez::MethodEnv* env, const char* name, razuvez::String* text)
{
    return parse(env, kCompareModes, name, text);
}

int32_t stencilAction(razuvez::MethodEnv* env, const char* name, razuvez::String* text)
{
    return parse(env, kStencilActions, name, text);
}

int32_t wrapMode(razuvez::MethodEnv* env, razuvez::String* text) { return parse(env, kWrapModes, "wrap", text); }

int32_t textureFilter(razuvez::MethodEnv* env, razuvez::String* text) { return parse(env, kFilters, "filter", text); }

int32_t mipFilter(razuvez::MethodEnv* env, razuvez::String* text)
{
    return parse(env, kMipFilters, "mipfilter", text);
}

int32_t blendFactor(razuvez::MethodEnv* env, const char* name, razuvez::String* text)
{
    return parse(env, kBlendFactors, name, text);
}

razuvez::String* profileName(razuvez::MethodEnv* env, int32_t profile)
{
    if (profile < 0 || profile >= int32_t(std::size(kProfileNames)))
        return nullptr;
    return PlayerToplevel::from(env->toplevel())->playerCore()->constantString(kProfileNames[profile]);
}

} // namespace coreplayer::api::context3d_enums
