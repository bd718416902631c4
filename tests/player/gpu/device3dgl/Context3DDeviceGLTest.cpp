/*
 * Brings up the GL device on a Mesa context and checks what it decides from the driver's answers,
 * and when its context scopes report a change or refuse to open. The table tests wrap the GL entry
 * points so that one Mesa context can pose as many GPUs: the answers are set first, then a new
 * device is constructed and initialized, and only then are its choices read. The later tests use
 * the surface's real answers and steer the device through state it shares with the surface, namely
 * the failed flag, the GPU lock's record of its last user, and the player's background hold.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/device3dgl/MesaSurfaceFixture.h"

namespace coreplayer {
namespace {

using testing3d::MesaDudud3ASurface;
using testing3d::MesaSurfaceFixture;

// A GPU as its strings and limits describe it, answered through the
// wrapped table of a Mesa context.
struct GpuProfile {
    // Used only as the trace label that names the failing row.
    const char* name;
    int32_t glesVersion;
    const char* vendor;
    const char* renderer;
    const char* extensions;
    // Answers both the texture and the renderbuffer limit, so the two cannot differ in a row.
    GLint textureSize;
    GLint attributes;
    GLint fragmentUniforms;
    GLint vertexUniforms;
    // The profile asked of the constructor; -1 leaves the choice to the device.
    int32_t requested;
    // -2: initialize fails.
    int32_t profile;
    // Compared only when initialize succeeds, so it has no effect in rows whose profile is -2.
    uint32_t compression;
};

constexpr const char* kEs2Full = "GL_OES_texture_half_float GL_OES_texture_half_float_linear GL_OES_standard_derivatives";
// Differs from kEs2Full by the derivatives extension alone, so a different outcome between them
// comes from that extension.
constexpr const char* kEs2NoDerivatives = "GL_OES_texture_half_float GL_OES_texture_half_float_linear";

class Context3DDeviceGLProfileTest : public MesaSurfaceFixture {
protected:
    void answer(host::GlApiWrapper& wrapper, const GpuProfile& gpu)
    {
        // The version is set on the surface and the rest on the wrapper. Both must be in place
        // before initialize, as the expected choices rest on them.
        surface->glesVersion = gpu.glesVersion;
        wrapper.answerString(GL_VENDOR, gpu.vendor);
        wrapper.answerString(GL_RENDERER, gpu.renderer);
        wrapper.answerString(GL_EXTENSIONS, gpu.extensions);
        wrapper.answerInteger(GL_MAX_TEXTURE_SIZE, gpu.textureSize);
        wrapper.answerInteger(GL_MAX_RENDERBUFFER_SIZE, gpu.textureSize);
        wrapper.answerInteger(GL_MAX_VERTEX_ATTRIBS, gpu.attributes);
        wrapper.answerInteger(GL_MAX_FRAGMENT_UNIFORM_VECTORS, gpu.fragmentUniforms);
        wrapper.answerInteger(GL_MAX_VERTEX_UNIFORM_VECTORS, gpu.vertexUniforms);
    }
};

TEST_F(Context3DDeviceGLProfileTest, ProfileAndCompressionFollowTheLimitsAndExtensions)
{
    // Rows work in near pairs that move one limit or request. On ES 3, 15 attributes lead to
    // profile 4 where 16 lead to 6, and asking for 5 with 15 fails instead of falling back.
    // Compression is a set of bits: ES 3 alone gives 0x88 and S3TC adds 0x11, making 0x99. PVRTC
    // alone gives 0x44, but beside S3TC it adds just 0x04, making 0x15.
    const GpuProfile gpus[] = {
        {"es2 without derivatives refuses 3", 2, "Vendor", "GPU", kEs2NoDerivatives, 4096, 16, 256, 512, 3, -2, 0},
        {"es2 without derivatives chooses 2", 2, "Vendor", "GPU", kEs2NoDerivatives, 4096, 16, 256, 512, -1, 2, 0},
        {"es2 with everything chooses 3", 2, "Vendor", "GPU", kEs2Full, 4096, 16, 256, 512, -1, 3, 0},
        {"es2 small uniform space", 2, "Vendor", "GPU", kEs2Full, 4096, 16, 64, 512, -1, 2, 0},
        {"roomy PowerVR skips the uniform test", 2, "Imagination Technologies", "PowerVR SGX 554", kEs2Full, 4096, 16,
         64, 128, -1, 3, 0},
        {"es2 refuses standard", 2, "Vendor", "GPU", kEs2Full, 4096, 16, 256, 512, 4, -2, 0},
        {"es3 with 15 attributes refuses 5", 3, "Vendor", "GPU", "", 4096, 15, 256, 512, 5, -2, 0x88},
        {"es3 with 15 attributes chooses 4", 3, "Vendor", "GPU", "", 4096, 15, 256, 512, -1, 4, 0x88},
        {"es3 with room chooses 6", 3, "Vendor", "GPU", "", 4096, 16, 224, 512, -1, 6, 0x88},
        {"2048 textures choose baseline", 3, "Vendor", "GPU", "", 2048, 16, 224, 512, -1, 1, 0x88},
        {"baselineExtended needs 4096", 3, "Vendor", "GPU", "", 2048, 16, 224, 512, 2, -2, 0x88},
        {"below 2048 nothing", 3, "Vendor", "GPU", "", 1024, 16, 224, 512, -1, -2, 0x88},
        {"S3TC and PVRTC on es2", 2, "Vendor", "GPU",
         "GL_EXT_texture_compression_s3tc GL_IMG_texture_compression_pvrtc", 2048, 16, 256, 512, -1, 1, 0x15},
        {"PVRTC alone", 2, "Vendor", "GPU", "GL_IMG_texture_compression_pvrtc", 2048, 16, 256, 512, -1, 1, 0x44},
        {"DXT1 alone", 2, "Vendor", "GPU", "GL_EXT_texture_compression_dxt1", 2048, 16, 256, 512, -1, 1, 0x01},
        {"S3TC on es3", 3, "Vendor", "GPU", "GL_EXT_texture_compression_s3tc", 2048, 16, 256, 512, -1, 1, 0x99},
    };
    for (const GpuProfile& gpu : gpus) {
        SCOPED_TRACE(gpu.name);
        // Made anew for each row so that no answer carries over. It is declared before the device
        // and so destroyed after it, which keeps the answers in place through the device's
        // teardown.
        host::GlApiWrapper wrapper(*context);
        answer(wrapper, gpu);
        Context3DDeviceGL device(surface.get(), gpu.requested);
        const bool initialized = device.initialize();
        EXPECT_EQ(initialized, gpu.profile != -2);
        // A refused profile leaves nothing to compare, and the remaining rows still run.
        if (!initialized)
            continue;
        EXPECT_EQ(device.profile(), gpu.profile);
        EXPECT_EQ(device.textureCompressionSupport(), gpu.compression);
    }
}

TEST_F(Context3DDeviceGLProfileTest, VendorStringsChooseTheWorkarounds)
{
    struct Case {
        const char* vendor;
        const char* renderer;
        bool bufferObjects;
        bool rebind;
        bool shadow;
        bool cubeNoMip;
        bool cubeDetach;
    };
    // Similar strings sit side by side to pin how closely they are matched: the same Adreno
    // renderer loses its shadow buffers when the vendor reads "Qualcomm Technologies", and the
    // three PowerVR names differ only in the cube workarounds.
    const Case cases[] = {
        {"Imagination Technologies", "PowerVR SGX 543", true, false, true, true, false},
        {"Imagination Technologies", "PowerVR SGX 540", true, false, true, false, true},
        {"Imagination Technologies", "PowerVR Rogue", true, false, true, false, false},
        {"Qualcomm", "Adreno (TM) 320", false, true, true, false, false},
        {"Qualcomm Technologies", "Adreno (TM) 320", false, true, false, false, false},
        {"NVIDIA Corporation", "NVIDIA Tegra 3", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " / " + c.renderer);
        host::GlApiWrapper wrapper(*context);
        // Only the version, strings and limits are used here; the name, requested profile,
        // expected profile and compression are fillers that answer does not read.
        answer(wrapper, {"", 3, c.vendor, c.renderer, "", 4096, 16, 224, 512, -1, 6, 0});
        Context3DDeviceGL device(surface.get(), -1);
        ASSERT_TRUE(device.initialize());
        EXPECT_EQ(device.useBufferObjects(), c.bufferObjects);
        EXPECT_EQ(device.adrenoRebind(), c.rebind);
        EXPECT_EQ(device.shadowBuffers(), c.shadow);
        EXPECT_EQ(device.cubeNoMipWorkaround(), c.cubeNoMip);
        EXPECT_EQ(device.cubeDetachWorkaround(), c.cubeDetach);
    }
}

// This Mesa, unwrapped: OpenGL ES 3, 16 attributes, S3TC, no PVRTC.
TEST_F(MesaSurfaceFixture, MesaGetsTheEnhancedProfileWithEtc2AndS3tc)
{
    Context3DDeviceGL device(surface.get(), -1);
    ASSERT_TRUE(device.initialize());
    EXPECT_EQ(device.profile(), device3d::kEnhanced);
    EXPECT_EQ(device.textureCompressionSupport(), 0x99u);
    // Only a lower bound, since the figure depends on the Mesa that runs the test.
    EXPECT_GE(device.maxBackBufferSize(), 2048);
    EXPECT_EQ(device.maxCubeTextureSize(), 1024);
    EXPECT_TRUE(device.useBufferObjects());
    EXPECT_FALSE(device.shadowBuffers());
    EXPECT_EQ(device.renderMode(), 2);
    std::string info;
    device.driverInfo(info);
    EXPECT_EQ(info, "OpenGL");
}

TEST_F(MesaSurfaceFixture, ASurfaceThatWillNotMakeTheContextCurrentFailsEverything)
{
    // Held by pointer so that the test picks the moment of teardown, after the surface works
    // again.
    auto device = std::make_unique<Context3DDeviceGL>(surface.get(), -1);
    ASSERT_TRUE(device->initialize());
    // Set after a successful initialize, so the first device meets the failure midway, while the
    // second one below meets it from the start.
    surface->failed = true;
    std::string info;
    device->driverInfo(info);
    EXPECT_EQ(info, "OpenGL (Context Failed)");
    EXPECT_TRUE(device->isContextLost());
    Context3DDeviceGL other(surface.get(), -1);
    EXPECT_FALSE(other.initialize());
    surface->failed = false;
    device.reset();
    // The second device is still alive at this point, so the one detach counted belongs to the
    // first.
    EXPECT_EQ(surface->detaches, 1);
}

// The lock's record of its last user decides whether a draw finds the GL
// state as it left it.
TEST_F(MesaSurfaceFixture, TheLastUserRecordTellsADrawWhetherAnotherUserCame)
{
    Context3DDeviceGL device(surface.get(), -1);
    ASSERT_TRUE(device.initialize());
    const auto drawOf = [&](Context3DDeviceGL& drawer) {
        // The scope closes when the lambda returns, so each call is a whole draw that leaves its
        // record in the lock for the next; changed() is read while the scope is still open.
        GLContextScope scope(surface.get(), GLContextScope::kDrawing, &drawer, GLContextScope::kAnyUser, nullptr,
                             false, nullptr);
        EXPECT_FALSE(scope.failed());
        return scope.changed();
    };
    const auto draw = [&] { return drawOf(device); };
    const auto upload = [&] {
        GLContextScope scope = device.openResourceScope();
        EXPECT_FALSE(scope.failed());
    };
    DisplayGPULock& lock = surface->gpuLock();
    // Initialize leaves no draw's record behind, so the first draw must set up its state; the
    // second finds its own record and need not.
    EXPECT_TRUE(draw()) << "the first draw after initialize";
    EXPECT_FALSE(draw());
    upload();
    EXPECT_EQ(lock.value(), GLContextScope::kDrawing) << "uploads between draws keep the draw's record";
    EXPECT_FALSE(draw());
    // The compositor draws the display list.
    lock.setReason(20, surface.get());
    EXPECT_TRUE(draw());
    EXPECT_FALSE(draw());
    // An upload after the compositor does not hide it from the next draw,
    // and the draw after that trusts its state again.
    lock.setReason(20, surface.get());
    upload();
    // The upload makes this device the holder again, yet the next draw must still report a change.
    // The holder alone therefore cannot tell a draw that its state survived.
    EXPECT_EQ(lock.holder(), &device);
    EXPECT_TRUE(draw());
    EXPECT_FALSE(draw());
}

class Context3DDeviceGLBackgroundTest : public PlayerFixture {};

TEST_F(Context3DDeviceGLBackgroundTest, InTheBackgroundNoScopeOpensAndTheLockIsLeftAlone)
{
    host::GraphicsError error;
    std::shared_ptr<host::EaglContext> context = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
    // Without an OpenGL ES context there is nothing to judge, so the test is skipped rather than
    // failed.
    if (!context)
        GTEST_SKIP() << "EGL cannot make an OpenGL ES context";
    ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
    {
        MesaDudud3ASurface surface(*context, 64, 64);
        // Ties the surface to the player whose background hold is set below.
        surface.owner = player;
        Context3DDeviceGL device(&surface, -1);
        ASSERT_TRUE(device.initialize());
        // Set only once the device is up, so that the refusals below come from the hold and not
        // from a failed initialize.
        player->holds().inBackground = true;
        EXPECT_FALSE(player->isGpuWorkAllowed());
        // Taken after initialize, whose own calls would otherwise be counted.
        const int32_t before = surface.makeCurrentCalls;
        // A mark with no holder: a scope that touched the lock would replace the 20 with its own
        // reason.
        surface.gpuLock().setReason(20, nullptr);
        {
            // No script runs here: the scope only fails.
            GLContextScope scope(&surface, GLContextScope::kDrawing, &device, GLContextScope::kResourceWork, &device,
                                 false, player->vmCore());
            EXPECT_TRUE(scope.failed());
        }
        // Checked after the scope has closed, so its destructor must leave the surface and the
        // lock alone as well.
        EXPECT_EQ(surface.makeCurrentCalls, before);
        EXPECT_EQ(surface.gpuLock().value(), 20);
        std::string info;
        device.driverInfo(info);
        EXPECT_EQ(info, "OpenGL (Context Failed)");
        // Lifted before the block ends, so the device and the surface are torn down with GPU work
        // allowed again.
        player->holds().inBackground = false;
    }
    // The device and surface are gone by now; the context is released from the thread before its
    // last reference here is dropped.
    host::EaglContext::setCurrent(nullptr, &error);
}

} // namespace
} // namespace coreplayer
