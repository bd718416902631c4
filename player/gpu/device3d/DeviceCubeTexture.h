/*
 * Holds the upload state of a cube whose size is zero, and so invalid, until setSize gives it one.
 * An uploader picks the level and face with setCurrent and then calls markLevelUploaded, which
 * credits that pair.
 */
#pragma once

// A cube texture of a device: six faces, each with its own record of
// uploaded levels, and the faces rendered into.

#include "player/gpu/device3d/DeviceTextureBase.h"

namespace coreplayer {

class DeviceCubeTexture : public DeviceTextureBase {
public:
    static constexpr int32_t kFaces = 6;
    static constexpr int32_t kMaximumSize = 1024;

    DeviceCubeTexture(Context3DDevice* device, int32_t format, bool optimizeForRenderToTexture,
                      int32_t streamingLevels);

    int32_t kind() const override { return device3d::kKindCubeTexture; }
    bool isValid() const override;
    bool isComplete(bool baseLevelOnly) const override;
    void markSurfaceRendered(int32_t surface) override;
    virtual bool fitsDeviceLimits() const;
    virtual int32_t size() const { return m_size; }

    void setSize(int32_t size);
    void initLevels();

    int32_t currentLevel() const { return m_currentLevel; }
    int32_t currentFace() const { return m_currentFace; }
    void setCurrent(int32_t level, int32_t face)
    {
        m_currentLevel = level;
        m_currentFace = face;
    }
    // face must be 0 to 5, since it indexes the array directly.
    uint32_t missingLevels(int32_t face) const { return m_faceMissing[face]; }
    uint32_t missingUnion() const { return m_missingUnion; }
    void markLevelUploaded();

    uint32_t renderedFaces = 0;

private:
    void rebuildUnion();

    int32_t m_size = 0;
    int32_t m_currentLevel = 0;
    int32_t m_currentFace = 0;
    // Bit n set means that level n of that face has no data yet.
    uint32_t m_faceMissing[kFaces];
    // The OR of the six masks: a level counts as present once no face lacks it.
    uint32_t m_missingUnion = ~uint32_t(0);
};

} // namespace coreplayer
