#pragma once

// A Mesa context current for the test (OpenGL ES 3, or 2 when asked) and a
// surface of 64 x 64 over it; skipped where EGL makes none.

#include <gtest/gtest.h>

#include <memory>

#include "host/eagl/EaglContext.h"
#include "tests/player/gpu/device3dgl/MesaDudud3ASurface.h"

namespace coreplayer::testing3d {

// A Mesa context current for the test and a surface of 64 x 64 over it.
class MesaSurfaceFixture : public ::testing::Test {
protected:
    void SetUp() override { makeContext(host::EaglContext::Api::kGles3); }
    void TearDown() override
    {
        surface.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }
    void makeContext(host::EaglContext::Api api)
    {
        surface.reset();
        host::GraphicsError error;
        context = host::EaglContext::create(api, &error);
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES context";
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
        surface = std::make_unique<MesaDudud3ASurface>(*context, 64, 64);
    }

    std::shared_ptr<host::EaglContext> context;
    std::unique_ptr<MesaDudud3ASurface> surface;
};

} // namespace coreplayer::testing3d
