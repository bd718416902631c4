#pragma once

// A shader program pair of the GL device: the AGAL pair validated,
// summarised, written as GLSL and linked, and the constants last sent to
// the linked program, so that a draw sends only the registers that
// changed.

#include <bitset>
#include <cstdint>
#include <memory>

#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceRenderState.h"
#include "player/gpu/glsl/GLSLProgram.h"

namespace coreplayer {

class Context3DDeviceGL;
class Context3DErrorSink;

class Context3DProgramGL final : public DeviceProgram {
public:
    explicit Context3DProgramGL(Context3DDeviceGL* device);
    ~Context3DProgramGL() override;

    void detach() override;
    bool isValid() const override { return m_linked != nullptr; }

    // Any linked program goes first. The first AGAL error, or 3614 with
    // the GL log, is raised through errors after the GL work is closed;
    // without errors a failure only answers false.
    bool upload(const uint8_t* vertex, size_t vertexLength, const uint8_t* fragment, size_t fragmentLength,
                Context3DErrorSink* errors);
    bool isLinked() const { return m_linked != nullptr; }
    GLSLProgram* linked() const { return m_linked.get(); }

    // ---- Constants, sent by the device's draws -------------------------------

    // Fragment registers whose values differ from the copy, one call each.
    void sendFragmentConstants(const host::GlApi& gl, const float (*values)[4]);
    // Vertex registers: one call each, or runs of changed registers of the
    // constant array in one call each.
    void sendVertexConstants(const host::GlApi& gl, const float (*values)[4]);
    // The orientation the vertex program multiplies y by, when it has one.
    void sendYFlip(const host::GlApi& gl, float value);

private:
    void releaseLinked();
    Context3DDeviceGL* glDevice() const;

    std::unique_ptr<GLSLProgram> m_linked;
    float m_sentFragment[device3d::kFragmentRegisters][4] = {};
    float m_sentVertex[device3d::kVertexRegisters][4] = {};
    std::bitset<device3d::kFragmentRegisters> m_fragmentSent;
    std::bitset<device3d::kVertexRegisters> m_vertexSent;
    float m_sentYFlip = 0;
    bool m_yFlipSent = false;
};

} // namespace coreplayer
