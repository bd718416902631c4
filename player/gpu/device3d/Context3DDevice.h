#pragma once

// The platform-independent half of a 3D rendering context. The script's
// setters write the current render state; each clear or draw turns it into
// one command that the back end (a subclass) carries out at once. The
// device also keeps what every back end shares: profile, back buffer and
// render targets, budgets for resources and draws, the registry of the
// resources it made, the framebuffers for rendering into textures, and the
// checks before a command (Context3DValidation).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/device3d/DeviceFramebuffer.h"
#include "player/gpu/device3d/DeviceRenderState.h"
#include "player/gpu/device3d/DeviceResource.h"

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class BackgroundWorkerPool;
class Context3DErrorSink;
class Context3DTelemetry;
class DeviceCubeTexture;
class DeviceRectangleTexture;
class DeviceTexture;
class DeviceVideoTexture;
class PlatformBitmap;
class PlayerVmCore;
class View;

// Behaviour that changed between runtime versions; all on unless the code
// that asked for the context says otherwise.
struct Context3DCompatibility {
    bool strictTextureFormats = true;
    bool strictMipLevels = true;
    bool resetClearOnConfigure = true;
    bool strictSamplerFormats = true;
    bool rawStencilReference = true;
    bool clearTargetsBeforeDraw = true;

    // From the 64-bit word of a code context's compatibility flags.
    static Context3DCompatibility fromFlags(uint64_t flags);
};

class Context3DDevice {
public:
    static constexpr int32_t kFramebufferCacheSize = 16;
    static constexpr int32_t kDrawCallLimit = 32768;
    static constexpr int32_t kBackBufferMinimum = 32;
    static constexpr int32_t kBackBufferCeiling = 16384;

    // The error of the setters' index checks.
    static constexpr int32_t kErrIndexOutOfBounds = 2006;
    static constexpr int32_t kErrClearEveryFrame = 3692;

    explicit Context3DDevice(int32_t profile);
    Context3DDevice(const Context3DDevice&) = delete;
    Context3DDevice& operator=(const Context3DDevice&) = delete;
    // Tears down what teardown() was not called for.
    virtual ~Context3DDevice();
    // Drops the framebuffers (the attached textures detached first), then
    // releases the state, deletes deferred resources and detaches the rest:
    // work that needs the back end whole, so the device's owner calls it
    // before deleting the device. Once only.
    void teardown();

    // ---- What a back end provides ---------------------------------------------

    virtual bool initialize() { return true; }
    virtual void releaseBackBuffer() { m_purgeFramebuffers = true; }
    virtual void setReadbackRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual void setReadbackPoint(uint32_t x, uint32_t y) = 0;
    // Carries out the command of executingState().
    virtual bool execute() = 0;
    virtual DeviceTexture* createTexture(int32_t width, int32_t height, int32_t format, bool optimizeForRenderToTexture,
                                         int32_t streamingLevels) = 0;
    virtual DeviceCubeTexture* createCubeTexture(int32_t size, int32_t format, bool optimizeForRenderToTexture,
                                                 int32_t streamingLevels) = 0;
    virtual DeviceRectangleTexture* createRectangleTexture(int32_t width, int32_t height, int32_t format,
                                                           bool optimizeForRenderToTexture) = 0;
    virtual DeviceVideoTexture* createVideoTexture() { return nullptr; }
    virtual DeviceProgram* createProgram() = 0;
    virtual DeviceIndexBuffer* createIndexBuffer(int32_t indexCount, int32_t bufferUsage) = 0;
    virtual DeviceVertexBuffer* createVertexBuffer(int32_t numVertices, int32_t dwordsPerVertex, int32_t bufferUsage,
                                                   int32_t instancesPerElement) = 0;
    // Hands the finished frame to the stage view.
    virtual bool present(View* view) = 0;
    // Copies the back buffer into a locked platform bitmap.
    virtual bool drawToBitmapData(PlatformBitmap& bitmap) = 0;
    virtual int32_t renderMode() const = 0;
    // Appends the back end's description.
    virtual void driverInfo(std::string& text) const = 0;
    virtual bool isContextLost() const = 0;
    virtual int32_t maxBackBufferSize() const { return 2048; }
    virtual int32_t maxTextureSize() const { return m_profile > device3d::kBaseline ? 4096 : 2048; }
    virtual uint32_t textureCompressionSupport() const = 0;
    virtual std::unique_ptr<DeviceFramebuffer> createFramebuffer(bool isBackBuffer);
    virtual bool canDraw() const { return true; }
    virtual bool isStreamOptional(int32_t) const { return false; }
    virtual void programChanged() {}

    // ---- Binding ----------------------------------------------------------------

    int32_t profile() const { return m_profile; }
    void setProfile(int32_t profile) { m_profile = profile; }
    const Context3DCompatibility& compatibility() const { return m_compatibility; }
    void setCompatibility(const Context3DCompatibility& switches) { m_compatibility = switches; }
    BackgroundWorkerPool* backgroundWorkers() const { return m_backgroundWorkers; }
    void setBackgroundWorkers(BackgroundWorkerPool* pool) { m_backgroundWorkers = pool; }
    // The session the device and its natives report to: one of its own
    // when set, else the telemetry of its core's player, looked up at each
    // report because the player's session may end before the device does.
    Context3DTelemetry* telemetry() const;
    void setTelemetry(Context3DTelemetry* telemetry) { m_telemetry = telemetry; }
    // A device that stands in for this one reports where it does.
    void inheritTelemetry(const Context3DDevice& other) { m_telemetry = other.m_telemetry; }
    // The VM whose errors a command's back end may raise; without one
    // nothing raises through execute.
    void setCore(PlayerVmCore* core) { m_core = core; }
    razuvez::VmCore* core() const;

    // ---- State setters (errors raise only through a sink) ----------------------

    bool setVertexStream(int32_t index, DeviceVertexBuffer* buffer, int32_t bufferOffset, int32_t format,
                         Context3DErrorSink* errors);
    void setProgram(DeviceProgram* program);
    // The program's upload; a program bound now merges its samplers again.
    bool uploadProgram(DeviceProgram* program, const uint8_t* vertex, size_t vertexLength, const uint8_t* fragment,
                       size_t fragmentLength, Context3DErrorSink* errors);
    // type 0 vertex, 1 fragment; four values a register.
    bool setProgramConstants(int32_t programType, int32_t firstRegister, const double* source, int32_t count,
                             Context3DErrorSink* errors);
    bool setProgramConstants(int32_t programType, int32_t firstRegister, const float* source, int32_t count,
                             Context3DErrorSink* errors);
    bool setTexture(int32_t sampler, DeviceTextureBase* texture, Context3DErrorSink* errors);
    bool setSamplerState(int32_t sampler, int32_t wrap, int32_t filter, int32_t mipFilter,
                         Context3DErrorSink* errors);
    bool setRenderTarget(DeviceTextureBase* texture, bool enableDepthAndStencil, int32_t surfaceSelector,
                         int32_t antiAlias, int32_t output);
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);
    void setBlendFactors(int32_t source, int32_t destination);
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void setDepthTest(bool depthMask, int32_t compareMode);
    void setCulling(int32_t face) { m_inline.cullFace = face; }
    void setFillMode(int32_t mode) { m_inline.fillMode = mode; }
    void setStencilReference(uint32_t reference, uint32_t readMask, uint32_t writeMask);
    bool setStencilActions(int32_t face, int32_t compare, int32_t depthFail, int32_t depthPassStencilFail,
                           int32_t bothPass);

    // ---- Back buffer ------------------------------------------------------------

    bool configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool depthAndStencil,
                             const float scale[2]);
    int32_t backBufferWidth() const { return m_inline.backBuffer.width; }
    int32_t backBufferHeight() const { return m_inline.backBuffer.height; }
    uint32_t effectiveMaxBackBufferWidth() const;
    uint32_t effectiveMaxBackBufferHeight() const;
    void setMaxBackBufferWidth(uint32_t value) { m_maxBackBufferWidth = boundedBackBufferSide(value); }
    void setMaxBackBufferHeight(uint32_t value) { m_maxBackBufferHeight = boundedBackBufferSide(value); }

    // ---- Commands -----------------------------------------------------------------

    bool clear(uint8_t stencil, uint8_t mask, bool reportErrors, float red, float green, float blue, float alpha,
               float depth);
    bool drawTriangles(DeviceIndexBuffer* indexBuffer, int32_t numTriangles, int32_t firstIndex, bool reportErrors,
                       int32_t numInstances, bool instanced);
    // The device's part of a script present; raises 3692 through errors
    // when reportErrors and the colour was not cleared. Without a sink it
    // does nothing.
    void prePresent(bool reportErrors, Context3DErrorSink* errors, bool& recomposite);
    // Commands run to completion inside runCommand: nothing is pending.
    void finishPendingWork() {}
    void finishPendingWorkOn(DeviceResource*) {}

    // ---- Budgets ------------------------------------------------------------------

    bool countDrawCall();
    bool reserveResource(int32_t kind, uint64_t bytes);
    void releaseResourceBudget(int32_t kind, uint64_t bytes);
    void addCompressed(int32_t group, uint64_t bytes);
    void releaseCompressed(int32_t group, uint64_t bytes);
    double totalGPUMemory() const;
    uint32_t nextId();
    // The id after this one: past 2^32 - 2 it starts again at 1, so that 0
    // and 2^32 - 1 never occur.
    static uint32_t followingId(uint32_t id) { return id >= 0xfffffffeu ? 1 : id + 1; }
    int32_t drawCalls() const { return m_drawCalls; }
    void resetDrawCalls() { m_drawCalls = 0; }
    void setByteLimit(int32_t kind, uint64_t bytes) { m_byteLimit[kind] = bytes; }
    uint64_t bytesUsed(int32_t kind) const { return m_bytesUsed[kind]; }
    uint32_t countUsed(int32_t kind) const { return m_countUsed[kind]; }
    void reportResourceMetrics();

    // ---- Resources ----------------------------------------------------------------

    void registerResource(DeviceResource* resource) { m_resources.push_back(resource); }
    void unregisterResource(DeviceResource* resource);
    void deferDeletion(DeviceResource* resource) { m_pendingDeletes.push_back(resource); }
    const std::vector<DeviceResource*>& resources() const { return m_resources; }
    size_t pendingDeletions() const { return m_pendingDeletes.size(); }

    // ---- What the back end reads during a command -------------------------------

    const DeviceRenderState& state() const { return m_inline; }
    DeviceRenderState* renderState() const { return m_renderState; }
    DeviceRenderState* executingState() const { return m_executingState; }
    uint8_t backBufferCleared() const { return m_backBufferCleared; }
    uint8_t targetCleared() const { return m_targetCleared; }
    uint32_t presentCount() const { return m_presentCount; }
    // The last present found the colour cleared since the one before.
    bool clearedAtLastPresent() const { return m_clearedAtLastPresent; }
    // The framebuffer the executing command renders into; changed is false
    // when it is the one the last command used.
    DeviceFramebuffer* selectFramebuffer(bool& changed);
    void markCleared();
    void refreshVideoTextures(bool& changed);
    DeviceFramebuffer* backBufferFramebuffer() const { return m_backBufferFramebuffer.get(); }
    int32_t framebufferCount() const { return m_framebufferCount; }
    int32_t currentFramebuffer() const { return m_currentFramebuffer; }
    DeviceFramebuffer* cachedFramebuffer(int32_t index) const { return m_framebuffers[size_t(index)].framebuffer.get(); }
    const DeviceRenderTarget& attachedTarget(int32_t slot) const { return m_attachedTargets[slot]; }

protected:
    // The back end's framebuffer of the back buffer, made when it starts.
    void adoptBackBufferFramebuffer(std::unique_ptr<DeviceFramebuffer> framebuffer)
    {
        m_backBufferFramebuffer = std::move(framebuffer);
    }

private:
    struct CachedFramebuffer {
        std::unique_ptr<DeviceFramebuffer> framebuffer;
        bool inUse = false;
    };

    uint32_t boundedBackBufferSide(uint32_t value) const;
    bool runCommand();
    bool executeRestoring();
    void restoreStatePointers();
    void releaseState();
    void deleteUnusedPendingResources(bool all);
    void mergeSamplers(const uint64_t* tokens, uint64_t* states, int32_t count);
    void clearRenderTarget(int32_t output);
    void detachTargets();
    void purgeFramebufferCache();
    DeviceFramebuffer* attachTargets(const DeviceRenderState& state);
    DeviceFramebuffer* selectBackBuffer(bool keep, bool& changed);
    int32_t compareWithAttached(const DeviceRenderState& state) const;

    BackgroundWorkerPool* m_backgroundWorkers = nullptr;
    uint64_t m_byteLimit[device3d::kResourceKinds];
    uint32_t m_countLimit[device3d::kResourceKinds];
    uint64_t m_bytesUsed[device3d::kResourceKinds] = {};
    uint32_t m_countUsed[device3d::kResourceKinds] = {};
    int32_t m_drawCallLimit = kDrawCallLimit;
    int32_t m_drawCalls = 0;
    uint64_t m_compressedBytes[3] = {};
    uint32_t m_compressedCount[3] = {};
    std::vector<DeviceResource*> m_resources;
    uint32_t m_nextResourceId = 1;
    uint32_t m_presentCount = 0;
    uint8_t m_backBufferCleared = 0;
    uint8_t m_targetCleared = 0;
    bool m_clearedAtLastPresent = false;
    int32_t m_profile;
    std::array<CachedFramebuffer, kFramebufferCacheSize> m_framebuffers;
    int32_t m_framebufferCount = 0;
    int32_t m_currentFramebuffer = -1;
    bool m_purgeFramebuffers = false;
    bool m_tornDown = false;
    DeviceRenderTarget m_attachedTargets[device3d::kRenderTargets];
    std::vector<DeviceResource*> m_pendingDeletes;
    DeviceRenderState* m_renderState;
    DeviceRenderState* m_executingState = nullptr;
    DeviceRenderState m_inline;
    std::unique_ptr<DeviceFramebuffer> m_backBufferFramebuffer;
    Context3DCompatibility m_compatibility;
    uint32_t m_maxBackBufferWidth = 0;
    uint32_t m_maxBackBufferHeight = 0;
    Context3DTelemetry* m_telemetry = nullptr;
    PlayerVmCore* m_core = nullptr;
};

} // namespace coreplayer
