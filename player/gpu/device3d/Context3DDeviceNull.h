#pragma once

// The stand-by device a disposed context keeps: it takes the state calls
// scripts may still make on the dead object without touching any graphics
// API. Its profile is unchosen, so profile-gated natives refuse it.

#include "player/gpu/device3d/Context3DDevice.h"

namespace coreplayer {

class Context3DDeviceNull final : public Context3DDevice {
public:
    static constexpr int32_t kRenderMode = 23;

    Context3DDeviceNull() : Context3DDevice(device3d::kProfileUnchosen) {}

    void setReadbackRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void setReadbackPoint(uint32_t, uint32_t) override {}
    bool execute() override { return true; }
    DeviceTexture* createTexture(int32_t width, int32_t height, int32_t format, bool optimizeForRenderToTexture,
                                 int32_t streamingLevels) override;
    DeviceCubeTexture* createCubeTexture(int32_t size, int32_t format, bool optimizeForRenderToTexture,
                                         int32_t streamingLevels) override;
    DeviceRectangleTexture* createRectangleTexture(int32_t, int32_t, int32_t, bool) override { return nullptr; }
    DeviceProgram* createProgram() override;
    DeviceIndexBuffer* createIndexBuffer(int32_t indexCount, int32_t bufferUsage) override;
    DeviceVertexBuffer* createVertexBuffer(int32_t numVertices, int32_t dwordsPerVertex, int32_t bufferUsage,
                                           int32_t instancesPerElement) override;
    bool present(View*) override { return false; }
    // Never reached: the natives check for disposal first. The bitmap is
    // left as it is.
    bool drawToBitmapData(PlatformBitmap&) override { return false; }
    int32_t renderMode() const override { return kRenderMode; }
    void driverInfo(std::string& text) const override { text += "Invalid"; }
    bool isContextLost() const override { return false; }
    uint32_t textureCompressionSupport() const override { return 0; }
};

} // namespace coreplayer
