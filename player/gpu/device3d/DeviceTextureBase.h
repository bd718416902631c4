#pragma once

// The common part of the 2D, cube, rectangle and video textures of a
// device: formats as created and as stored, the budget charged at
// creation, the levels a streaming texture can sample, and the marks that
// clears and the draw checks leave.

#include <cstdint>

#include "player/gpu/device3d/DeviceResource.h"

namespace coreplayer {

// One level of pixels for a texture upload, in any format the device
// converts from: the back end copies it to the level's size (padded or cut),
// flips, swaps and converts it into the storage format.
struct TextureUploadSource {
    const uint8_t* pixels = nullptr;
    uint32_t rowBytes = 0;
    // The texture format id the pixels are in.
    int32_t sourceFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The first row in memory is the bottom one.
    bool flip = false;
    // The caller made a context of the share group current itself.
    bool contextCurrent = false;
};

class DeviceTextureBase : public DeviceResource {
public:
    // kind and compressedGroup (0 2D, 1 cube, 2 rectangle, -1 none) name the
    // budget and statistics the texture is charged to, known again when its
    // destructor gives them back.
    DeviceTextureBase(Context3DDevice* device, int32_t kind, int32_t compressedGroup, int32_t format,
                      bool optimizeForRenderToTexture, int32_t streamingLevels);
    ~DeviceTextureBase() override;

    bool isValid() const override;

    virtual void beginFullUpload() {}
    virtual void endFullUpload() {}
    // One level (and face) of pixels in the storage format. The plain
    // classes store nothing and succeed; back ends keep the pixels.
    virtual bool upload(const uint8_t* pixels, uint32_t rowBytes, int32_t level, int32_t face);
    // One level (and face) from a source in any format; the plain classes
    // store nothing and succeed.
    virtual bool uploadFrom(const TextureUploadSource& source, int32_t level, int32_t face);
    virtual bool isComplete(bool baseLevelOnly) const = 0;
    virtual void markSurfaceRendered(int32_t surface) = 0;
    virtual void setCompressionKind(int32_t kind);
    virtual int32_t compressionKind() const { return m_compressionKind; }
    // Storage for rendering into it; the plain classes have none.
    virtual bool allocate(bool forRendering, int32_t level);

    int32_t format() const { return m_format; }
    int32_t storageFormat() const { return m_storageFormat; }
    void setStorageFormat(int32_t format) { m_storageFormat = format; }
    bool optimizeForRenderToTexture() const { return m_optimizeForRenderToTexture; }
    int32_t streamingLevels() const { return m_streamingLevels; }
    int32_t lowestCompleteLevel() const { return m_lowestCompleteLevel; }

    uint64_t chargedBytes() const { return m_chargedBytes; }
    void setChargedBytes(uint64_t bytes) { m_chargedBytes = bytes; }
    // Gives back what creation charged to the device's budget, once.
    void releaseTextureBudget();

    bool cleared = false;
    bool everCleared = false;
    // Scratch of the draw checks: the first fragment sampler the texture
    // was found on, -1 for none.
    int32_t samplerMarker = -1;

protected:
    // The lowest usable level from a set of missing levels.
    void updateLowestLevel(uint32_t missing);
    void setLowestCompleteLevel(int32_t level) { m_lowestCompleteLevel = level; }

private:
    int32_t m_budgetKind;
    int32_t m_compressedGroup;
    bool m_optimizeForRenderToTexture;
    int32_t m_storageFormat;
    int32_t m_format;
    uint64_t m_chargedBytes = 0;
    int32_t m_streamingLevels;
    int32_t m_lowestCompleteLevel = -1;
    int32_t m_compressionKind = 0;
};

} // namespace coreplayer
