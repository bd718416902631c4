#pragma once

// A GL device over a Mesa surface, initialized, with helpers that make its
// resources (released before the device goes) and draw through it as the
// natives would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/gpu/device3d/DeviceRenderState.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Context3DIndexBufferGL.h"
#include "player/gpu/device3dgl/Context3DProgramGL.h"
#include "player/gpu/device3dgl/Context3DVertexBufferGL.h"
#include "tests/player/gpu/agal/AgalTestSupport.h"
#include "tests/player/gpu/device3dgl/MesaSurfaceFixture.h"

namespace coreplayer::testing3d {

inline constexpr float kOneToOne[2] = {1.0f, 1.0f};

// Positions in clip space and a colour per vertex.
inline constexpr const char* kColourVertex = "agal 1 vertex\nmov o0, a0\nmov v0, a1\n";
inline constexpr const char* kColourFragment = "agal 1 fragment\nmov o0, v0\n";

class DeviceGLFixture : public MesaSurfaceFixture {
protected:
    void SetUp() override
    {
        MesaSurfaceFixture::SetUp();
        if (IsSkipped())
            return;
        startDevice(-1);
    }
    void TearDown() override
    {
        stopDevice();
        MesaSurfaceFixture::TearDown();
    }
    void startDevice(int32_t profile)
    {
        device = std::make_unique<Context3DDeviceGL>(surface.get(), profile);
        ASSERT_TRUE(device->initialize());
    }
    void stopDevice()
    {
        if (!device)
            return;
        device->teardown();
        for (DeviceResource* resource : held)
            resource->release();
        held.clear();
        device.reset();
    }
    template <typename Resource>
    Resource* hold(Resource* resource)
    {
        held.push_back(resource);
        return resource;
    }

    Context3DProgramGL* program(const std::string& vertexText, const std::string& fragmentText)
    {
        auto* made = hold(static_cast<Context3DProgramGL*>(device->createProgram()));
        const std::vector<uint8_t> vertex = agaltest::program(vertexText);
        const std::vector<uint8_t> fragment = agaltest::program(fragmentText);
        EXPECT_TRUE(made->upload(vertex.data(), vertex.size(), fragment.data(), fragment.size(), nullptr));
        return made;
    }
    Context3DVertexBufferGL* vertices(const std::vector<float>& values, int32_t dwords)
    {
        const int32_t count = int32_t(values.size()) / dwords;
        auto* made = hold(static_cast<Context3DVertexBufferGL*>(device->createVertexBuffer(count, dwords, 0, 0)));
        EXPECT_TRUE(made->upload(values.data(), 0, count));
        // The natives' bookkeeping.
        made->missingRanges().markUploaded(0, count);
        return made;
    }
    Context3DIndexBufferGL* indices(const std::vector<uint16_t>& values)
    {
        const int32_t count = int32_t(values.size());
        auto* made = hold(static_cast<Context3DIndexBufferGL*>(device->createIndexBuffer(count, 0)));
        EXPECT_TRUE(made->upload(values.data(), 0, count));
        made->missingRanges().markUploaded(0, count);
        return made;
    }

    // A quad over the clip rectangle (x0, y0)-(x1, y1) at depth z in one
    // colour: four vertices of x, y, z, r, g, b, a.
    static std::vector<float> quad(float x0, float y0, float x1, float y1, float z, const float (&rgba)[4])
    {
        std::vector<float> out;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& corner : corners) {
            out.insert(out.end(), {corner[0], corner[1], z});
            out.insert(out.end(), std::begin(rgba), std::end(rgba));
        }
        return out;
    }

    // Program, streams 0 (float3) and 1 (float4) of one buffer, and a draw
    // of its two triangles.
    void useColourQuad(Context3DProgramGL* colour, Context3DVertexBufferGL* buffer)
    {
        device->setProgram(colour);
        device->setVertexStream(0, buffer, 0, device3d::kFloat3, nullptr);
        device->setVertexStream(1, buffer, 3, device3d::kFloat4, nullptr);
    }
    void configure(int32_t width, int32_t height, int32_t antiAlias = 0, bool depthAndStencil = true)
    {
        ASSERT_TRUE(device->configureBackBuffer(width, height, antiAlias, depthAndStencil, kOneToOne));
    }
    bool clear(float r, float g, float b, float a)
    {
        return device->clear(0, device3d::kClearAll, false, r, g, b, a, 1.0f);
    }

    std::unique_ptr<Context3DDeviceGL> device;
    std::vector<DeviceResource*> held;
};

} // namespace coreplayer::testing3d
