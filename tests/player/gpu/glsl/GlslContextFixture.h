#pragma once

// An OpenGL ES 2 context of Mesa, current for the test, whose table the
// GL objects under test take for each call; skipped where EGL makes none.

#include <gtest/gtest.h>

#include <memory>

#include "host/eagl/EaglContext.h"
#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class GlslContextFixture : public ::testing::Test, public GlTableSource {
public:
    const host::GlApi& gl() override { return context->gl(); }

protected:
    void SetUp() override
    {
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
    }
    void TearDown() override
    {
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    std::shared_ptr<host::EaglContext> context;
};

} // namespace coreplayer
