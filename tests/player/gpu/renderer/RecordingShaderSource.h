#pragma once

// A source builder that keeps what it is given and links into a program
// that counts its uses, or into nothing when told to fail.

#include <map>
#include <memory>
#include <string>

#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

class CountingProgram : public GlProgramBase {
public:
    void setVec4Array(const char*, const float*, int32_t) override {}
    int32_t uniformLocation(const char*) override { return -1; }
    void use() override { ++uses; }

    int32_t uses = 0;
};

// What a builder was given, by stage.
struct RecordedSources {
    std::string declarations[2];
    std::string bodies[2];
    std::map<int32_t, std::string> attributes;
    std::map<int32_t, std::string> samplers;
};

class RecordingShaderSource : public ShaderSourceBase {
public:
    void addDeclarations(Stage stage, const char* text) override { recorded.declarations[stage] += text; }
    void addBody(Stage stage, const char* text) override { recorded.bodies[stage] += text; }
    void bindAttribute(int32_t index, const char* name) override { recorded.attributes[index] = name; }
    void bindSampler(int32_t unit, const char* name) override { recorded.samplers[unit] = name; }
    std::unique_ptr<GlProgramBase> link() override
    {
        if (failLink)
            return nullptr;
        return std::make_unique<CountingProgram>();
    }

    RecordedSources recorded;
    bool failLink = false;
};

} // namespace coreplayer
