#pragma once

// The display context's own GL programs: textured quads that copy the direct
// mode's back buffer to the screen and draw video frames (RGB or YUV planes)
// and 3D planes. Programs are built on first use; their locations and the
// uniform values last given are kept per program so that a steady draw
// issues only the program, its attributes, the blend setting and the draw.

#include <cstdint>

#include "host/eagl/GlApi.h"
#include "platform/ios/ColourMatrixRecord.h"

namespace vyr {

class BlitProgramSet {
public:
    enum Type : int32_t {
        kCopy = 0,
        kCopySwapRedBlue = 1,
        kRectangleTexture = 2,
        kCopyVideo = 3,
        kCopyPlane = 4,
        kYuvTwoPlanes = 9,
        kYuvThreePlanes = 12,
        kColourMatrix = 13,
        kExternalImage = 14,
    };
    static constexpr int32_t kTypeCount = 16;
    static constexpr int32_t kMaxSamplers = 4;
    static constexpr uint32_t kBlend = 1;

    BlitProgramSet();

    // The program of the type, built when it is not yet; 0 for a type
    // without one or when the build failed (the next request tries again).
    GLuint program(const host::GlApi& gl, int32_t type);
    // One quad (four vertices of x, y, u, v; x, y in drawable pixels) drawn
    // as two triangles; proj maps pixels to clip space. The matrix and the
    // luma level of black (8-bit units) feed the colour-converting types.
    void drawQuad(const host::GlApi& gl, const float proj[4], const float vertices[16],
                  const ColourMatrixRecord* matrix, uint32_t blend, int32_t type, float lumaOffset);
    // Every built program deleted, every location and value forgotten.
    void deleteAll(const host::GlApi& gl);
    // The context was replaced: its programs went with it. Nothing is
    // deleted; what was known of them is forgotten.
    void forgetPrograms();
    bool holdsPrograms() const;

private:
    struct Slot {
        GLuint program = 0;
        int32_t samplerCount = 0;
        GLint posLoc = -2;
        GLint tex0Loc = -2;
        GLint projLoc = -2;
        GLint matLoc = -2;
        GLint samplerLoc[kMaxSamplers] = {-2, -2, -2, -2};
        float projCache[4] = {};
        int32_t lastSampler = -2;
        ColourMatrixRecord matCache;
        float lumaCache = 0;
    };

    GLuint build(const host::GlApi& gl, const char* fragment);
    void lookUpLocations(const host::GlApi& gl, Slot& slot);
    void setProjection(const host::GlApi& gl, Slot& slot, const float proj[4]);
    void setMatrix(const host::GlApi& gl, Slot& slot, const ColourMatrixRecord& matrix, float lumaOffset);
    void setSamplers(const host::GlApi& gl, Slot& slot);

    Slot m_slots[kTypeCount];
};

} // namespace vyr
