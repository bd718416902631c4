#pragma once

// The base of every linked GL program of the renderer and of the 3D API:
// typed uniform calls all end in one call that sets an array of vec4
// registers by the uniform's name, which the linked program maps onto the
// uniform's own type.

#include <cstdint>

namespace coreplayer {

class GlProgramBase {
public:
    // A constant register's name ("vc3", "fc127") with its stage and index.
    struct RegisterName {
        char name[8];
        int32_t stage;
        int32_t index;
    };

    GlProgramBase() = default;
    virtual ~GlProgramBase() = default;
    GlProgramBase(const GlProgramBase&) = delete;
    GlProgramBase& operator=(const GlProgramBase&) = delete;

    virtual void setFloat1v(const char* name, const float* values);
    virtual void setFloat2v(const char* name, const float* values);
    virtual void setFloat3v(const char* name, const float* values);
    virtual void setVec4Array(const char* name, const float* floats, int32_t vec4Count) = 0;
    // -1 for a name the program does not use.
    virtual int32_t uniformLocation(const char* name) = 0;
    // Red, green, blue and alpha bytes as a vec4 of 0..1.
    virtual void setColorBytes(const char* name, const uint8_t* bytes);
    virtual void setVec4x3(const char* name, const float* floats);
    virtual void setMatrices4(const char* name, const float* floats, int32_t count);
    virtual void setFloat1(const char* name, float x);
    virtual void setFloat2(const char* name, float x, float y);
    virtual void setFloat3(const char* name, float x, float y, float z);
    // Makes the program the current one.
    virtual void use() = 0;

    // "vc" for the vertex stage (0), "fc" for any other, then the index,
    // cut to 7 characters. One record serves every call: the player thread
    // reads it before asking again.
    static const RegisterName& constantRegisterName(int32_t stage, int32_t index);
};

} // namespace coreplayer
