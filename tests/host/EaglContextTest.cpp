/*
 * Runs real OpenGL ES contexts through their life: creation for each API, sharing of objects,
 * replacement of the function table, refusal of an API and loss. The current context is state that
 * the tests share, so those that make one current end by setting none. A GL call acts on whichever
 * context is current, which is why the tests switch with setCurrent() before they use a context's
 * table. The last test needs no context and checks the matching of extension names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/eagl/EaglContext.h"
#include "tests/host/GlApiWrapper.h"

namespace host {
namespace {

std::shared_ptr<EaglContext> makeEaglContext(EaglContext::Api api, const EaglContext* shareGroupOf = nullptr)
{
    // A failure is recorded here but null is still returned, so callers that go on to use the
    // context assert it first.
    GraphicsError error;
    auto context = EaglContext::create(api, &error, shareGroupOf);
    EXPECT_TRUE(context) << (error.call ? error.call : "") << " " << error.text();
    return context;
}

// A texture name that the context, made current, knows as a texture.
bool knowsTexture(EaglContext& context, GLuint texture)
{
    // The context asked stays current afterwards; a caller that goes on with another one has to
    // switch back.
    GraphicsError error;
    EXPECT_TRUE(EaglContext::setCurrent(&context, &error)) << error.call;
    return context.gl().glIsTexture(texture) == GL_TRUE;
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
        // glGetString() gives null without a current context, and building the string from null
        // would be undefined, hence the assertion.
        ASSERT_TRUE(EaglContext::setCurrent(context.get(), &error)) << error.call;
        const std::string version = reinterpret_cast<const char*>(context->gl().glGetString(GL_VERSION));
        EXPECT_TRUE(version.starts_with(c.versionPrefix)) << version;
        if (c.api == EaglContext::Api::kGles2)
            EXPECT_FALSE(version.starts_with("OpenGL ES-CM")) << version;
        // Done in each round, before the context's shared_ptr is released at the end of the loop
        // body.
        EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
    }
}

TEST(EaglContextTest, AContextInAnothersShareGroupSeesItsObjectsAndAnUnrelatedOneDoesNot)
{
    // The last pair shares between versions: an OpenGL ES 2 context joins the group of an OpenGL
    // ES 3 one.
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
        // Both contexts have the same API and differ only in the share group, so a different
        // answer below can come from nothing else.
        auto shared = makeEaglContext(c.second, main.get());
        auto unrelated = makeEaglContext(c.second);
        ASSERT_TRUE(shared && unrelated);
        GraphicsError error;
        ASSERT_TRUE(EaglContext::setCurrent(main.get(), &error));
        GLuint texture = 0;
        main->gl().glGenTextures(1, &texture);
        // glGenTextures() only reserves a name. glIsTexture() says no until the name has been
        // bound once, even in the context that made it.
        main->gl().glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_TRUE(knowsTexture(*shared, texture)) << int(c.main) << "/" << int(c.second);
        EXPECT_FALSE(knowsTexture(*unrelated, texture)) << int(c.main) << "/" << int(c.second);
        // knowsTexture() left the unrelated context current, where deleting this name would be
        // silently ignored and the texture would stay.
        ASSERT_TRUE(EaglContext::setCurrent(main.get(), &error));
        main->gl().glDeleteTextures(1, &texture);
        EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
    }
}

TEST(EaglContextTest, AWrappedTableCountsPassesOnAndAnswersForGl)
{
    auto context = makeEaglContext(EaglContext::Api::kGles2);
    ASSERT_TRUE(context);
    GraphicsError error;
    ASSERT_TRUE(EaglContext::setCurrent(context.get(), &error));
    {
        GlApiWrapper wrapper(*context);
        // Taken while the wrapper is in place, so this is its table and not the loaded one. The
        // answers and refusals set later show through the same reference.
        const GlApi& gl = context->gl();
        gl.glClearColor(0, 0, 0, 1);
        gl.glClearColor(1, 1, 1, 1);
        EXPECT_EQ(wrapper.calls("glClearColor"), 2);
        EXPECT_EQ(wrapper.calls("glClear"), 0);
        // Passed on: GL's own strings unless answered.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(gl.glGetString(GL_VERSION))).starts_with("OpenGL ES"));
        wrapper.answerString(GL_VERSION, "OpenGL ES 9.9 Test");
        // Null is itself an answer here, not a return to GL's own string.
        wrapper.answerString(GL_VENDOR, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)), "OpenGL ES 9.9 Test");
        EXPECT_EQ(gl.glGetString(GL_VENDOR), nullptr);
        // Injected errors come first, then GL's own (none).
        wrapper.injectError(GL_OUT_OF_MEMORY);
        // Two errors are pending: the check reports the first, GL_OUT_OF_MEMORY, and also uses up
        // the second, so the next check passes. The call name handed to checkGl() is only a label,
        // as no texture is uploaded here.
        wrapper.injectError(GL_INVALID_ENUM);
        EXPECT_FALSE(checkGl(gl, "glTexImage2D", &error));
        EXPECT_EQ(error.code, uint32_t(GL_OUT_OF_MEMORY));
        EXPECT_STREQ(error.text(), "GL_OUT_OF_MEMORY");
        EXPECT_TRUE(checkGl(gl, "glTexImage2D", &error)) << "the check read every pending error";
        // A refused function turns null in the wrapped table, like one that GL doesn't offer,
        // while the loaded table keeps its pointer.
        wrapper.refuse("glBlitFramebuffer");
        EXPECT_EQ(gl.glBlitFramebuffer, nullptr);
        EXPECT_NE(context->loadedGl().glBlitFramebuffer, nullptr);
    }
    EXPECT_EQ(&context->gl(), &context->loadedGl()) << "the wrapper puts the loaded table back";
    EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
}

TEST(EaglContextTest, ARefusedApiMakesNoContextUntilAllowedAgain)
{
    // The refusal is static state that outlasts this test, so it has to be lifted again below or
    // later tests could not make OpenGL ES 3 contexts.
    EaglContext::refuseApi(EaglContext::Api::kGles3, true);
    GraphicsError error;
    EXPECT_FALSE(EaglContext::create(EaglContext::Api::kGles3, &error));
    EXPECT_TRUE(error.failed());
    EXPECT_TRUE(makeEaglContext(EaglContext::Api::kGles2)) << "other versions are still made";
    EaglContext::refuseApi(EaglContext::Api::kGles3, false);
    EXPECT_TRUE(makeEaglContext(EaglContext::Api::kGles3));
}

TEST(EaglContextTest, ALostContextIsNeverCurrentAndPresentsNothing)
{
    auto context = makeEaglContext(EaglContext::Api::kGles1);
    ASSERT_TRUE(context);
    EaglLayer layer(4, 4);
    GraphicsError error;
    ASSERT_TRUE(EaglContext::setCurrent(context.get(), &error));
    const GlApi& gl = context->gl();
    GLuint renderbuffer = 0;
    // OpenGL ES 1.1 has renderbuffers only through the OES extension, hence the suffixed names.
    gl.glGenRenderbuffersOES(1, &renderbuffer);
    gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    // Storage works before the loss, so the same call failing in the table below is due to lose().
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER_OES, layer, &error)) << error.call;
    EXPECT_FALSE(context->lost());
    context->lose();
    EXPECT_TRUE(context->lost());
    // The calls run while the table is being filled, in the order written, as braced initialisers
    // do. They share one error, so the text checked after the loop is the one left after the last
    // call, the attempt to make the context current.
    const struct {
        const char* name;
        bool succeeded;
    } cases[] = {
        {"present", context->presentRenderbuffer(GL_RENDERBUFFER_OES, &error)},
        {"storage", context->renderbufferStorage(GL_RENDERBUFFER_OES, layer, &error)},
        {"make current again", EaglContext::setCurrent(context.get(), &error)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.succeeded) << c.name;
    }
    EXPECT_STREQ(error.text(), "EGL_CONTEXT_LOST");
    EXPECT_TRUE(EaglContext::setCurrent(nullptr, &error));
}

TEST(EaglContextTest, ExtensionTokensMatchOnlyWhole)
{
    // Each refused token but the empty one is part of a name in this list: "GL_OES_rgb8" begins
    // "GL_OES_rgb8_rgba8", and "EXT_discard_framebuffer" ends the last name. A plain substring
    // search would accept them, and the empty token too.
    const char* const list = "GL_EXT_texture_format_BGRA8888 GL_OES_rgb8_rgba8 GL_EXT_discard_framebuffer";
    const struct {
        const char* token;
        bool found;
    } cases[] = {
        {"GL_EXT_texture_format_BGRA8888", true},
        {"GL_OES_rgb8_rgba8", true},
        {"GL_EXT_discard_framebuffer", true},
        {"GL_EXT_texture_format_BGRA", false},
        {"GL_OES_rgb8", false},
        {"EXT_discard_framebuffer", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasExtensionToken(list, c.token), c.found) << c.token;
    }
    EXPECT_FALSE(hasExtensionToken(nullptr, "GL_OES_rgb8_rgba8"));
}

} // namespace
} // namespace host
