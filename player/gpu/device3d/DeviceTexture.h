#pragma once

// A 2D texture of a device and the record of which of its mip levels have
// been uploaded.

#include "player/gpu/device3d/DeviceTextureBase.h"

namespace coreplayer {

class DeviceTexture : public DeviceTextureBase {
public:
    DeviceTexture(Context3DDevice* device, int32_t format, bool optimizeForRenderToTexture, int32_t streamingLevels);

    int32_t kind() const override { return device3d::kKindTexture; }
    bool isValid() const override;
    bool isComplete(bool baseLevelOnly) const override;
    void markSurfaceRendered(int32_t surface) override;
    virtual bool fitsDeviceLimits() const;

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // The back end sizes the storage; every level starts missing.
    void setSize(int32_t width, int32_t height);
    void initLevels();

    int32_t currentLevel() const { return m_currentLevel; }
    void setCurrentLevel(int32_t level) { m_currentLevel = level; }
    uint32_t missingLevels() const { return m_missingLevels; }
    void markLevelUploaded();

    bool renderedInto = false;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_currentLevel = 0;
    uint32_t m_missingLevels = ~uint32_t(0);
};

} // namespace coreplayer
