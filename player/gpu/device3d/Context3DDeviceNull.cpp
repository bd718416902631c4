/*
 * Makes the resource objects that the stand-by device hands out, with no graphics API behind them.
 * Sizes and counts passed to the create methods are dropped, while format, usage, streaming levels
 * and instancing reach the shared base classes. Programs and buffers are the base classes
 * themselves; textures need a small subclass for the compression methods.
 */
#include "player/gpu/device3d/Context3DDeviceNull.h"

#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"

namespace coreplayer {

namespace {

// Textures of the stand-by device: never sized, so never valid; without a
// compressed upload they read as plain 32-bit.
template <typename Base>
class StandbyTexture final : public Base {
public:
    using Base::Base;
    // Whatever kind is asked for, the storage format becomes kBgra and compressionKind stays 0, so
    // the two agree.
    void setCompressionKind(int32_t) override { this->setStorageFormat(device3d::kBgra); }
    int32_t compressionKind() const override { return 0; }
};

} // namespace

DeviceTexture* Context3DDeviceNull::createTexture(int32_t, int32_t, int32_t format, bool optimizeForRenderToTexture,
                                                  int32_t streamingLevels)
{
    // The base constructor still receives the device, format and streaming levels, so these can be
    // asked of the object although it has no storage.
    return new StandbyTexture<DeviceTexture>(this, format, optimizeForRenderToTexture, streamingLevels);
}

DeviceCubeTexture* Context3DDeviceNull::createCubeTexture(int32_t, int32_t format, bool optimizeForRenderToTexture,
                                                          int32_t streamingLevels)
{
    return new StandbyTexture<DeviceCubeTexture>(this, format, optimizeForRenderToTexture, streamingLevels);
}

DeviceProgram* Context3DDeviceNull::createProgram()
{
    return new DeviceProgram(this);
}

DeviceIndexBuffer* Context3DDeviceNull::createIndexBuffer(int32_t, int32_t bufferUsage)
{
    return new DeviceIndexBuffer(this, bufferUsage);
}

DeviceVertexBuffer* Context3DDeviceNull::createVertexBuffer(int32_t, int32_t, int32_t bufferUsage,
                                                            int32_t instancesPerElement)
{
    return new DeviceVertexBuffer(this, bufferUsage, instancesPerElement);
}

} // namespace coreplayer
