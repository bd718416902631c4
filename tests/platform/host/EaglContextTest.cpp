/*
 * Checks that EaglContext makes contexts of the requested OpenGL ES version and that a share group
 * decides which contexts see a texture. The tests need a working EGL, since they make real
 * contexts and ask GL itself. The current context is state shared by all GL calls here, so each
 * step first makes the context it means current, and each pass ends with none current.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/host/eagl/EaglContext.h"

namespace host {
namespace {

// A failed creation is recorded without ending the test and gives null, so callers assert the
// result before they use it.
std::shared_ptr<EaglContext> makeEaglContext(EaglContext::Api api, const EaglContext* shareGroupOf = nullptr)
{
    GraphicsError error;
    auto context = EaglContext::create(api, &error, shareGroupOf);
    EXPECT_TRUE(context) << (error.call ? error.call : "") << " " << error.text();
    return context;
}

// A texture name that the context, made current, knows as a texture.
bool knowsTexture(EaglContext& context, GLuint texture)
{
    // The context stays current afterwards, so a caller that goes on with another context must
    // make that one current again.
    GraphicsError error;
    EXPECT_TRUE(EaglContext::setCurrent(&context, &error)) << error.call;
    return glIsTexture(texture) == GL_TRUE;
}

TEST(EaglContextTest, EachApiGivesAContextOfThatOpenGlEsVersion)
{
    const struct {
        EaglContext::Api api;
        const char* versionPrefix;
    } cases[] = {
        {EaglContext::Api::kGles1, "OpenGL ES-CM 1."},
        // A later version answers for an earlier one: it runs its programs.
        {EaglContext::Api::kGles2, "OpenGL ES "},
        {EaglContext::Api::kGles3, "OpenGL ES 3."},
    };
    for (const auto& c : cases) {
        auto context = makeEaglContext(c.api);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->api(), c.api);
        GraphicsError error;
        ASSERT_TRUE(EaglContext::setCurrent(context.get(), &error)) << error.call;
        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        EXPECT_TRUE(version.starts_with(c.versionPrefix)) << version;
        if (c.api == EaglContext::Api::kGles2)
            EXPECT_FALSE(version.starts_with("OpenGL ES-CM")) << version;
        // The context is let go at the end of this pass, so it must not stay current.
        EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
    }
}

TEST(EaglContextTest, AContextInAnothersShareGroupSeesItsObjectsAndAnUnrelatedOneDoesNot)
{
    // The last pair mixes versions: an OpenGL ES 2 context joins the share group of an OpenGL ES 3
    // one.
    const struct {
        EaglContext::Api main;
        EaglContext::Api second;
    } cases[] = {
        {EaglContext::Api::kGles2, EaglContext::Api::kGles2},
        {EaglContext::Api::kGles3, EaglContext::Api::kGles3},
        {EaglContext::Api::kGles3, EaglContext::Api::kGles2},
    };
    for (const auto& c : cases) {
        auto main = makeEaglContext(c.main);
        ASSERT_TRUE(main);
        auto shared = makeEaglContext(c.second, main.get());
        auto unrelated = makeEaglContext(c.second);
        ASSERT_TRUE(shared && unrelated);
        GraphicsError error;
        ASSERT_TRUE(EaglContext::setCurrent(main.get(), &error));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // glGenTextures only reserves a name. The texture exists from its first binding, and
        // before that glIsTexture would answer false in every context.
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_TRUE(knowsTexture(*shared, texture)) << int(c.main) << "/" << int(c.second);
        EXPECT_FALSE(knowsTexture(*unrelated, texture)) << int(c.main) << "/" << int(c.second);
        // The unrelated context is still current from the check above, and a deletion there would
        // not reach this texture.
        ASSERT_TRUE(EaglContext::setCurrent(main.get(), &error));
        glDeleteTextures(1, &texture);
        EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
    }
}

} // namespace
} // namespace host
