/*
 * Holds the render state that script calls build up and hands it to a back end one command at a
 * time. The setters only write into m_inline. clear and drawTriangles add their own values and go
 * through runCommand, which lends the state to execute and takes it back afterwards. prePresent
 * closes a frame: it unbinds the targets, judges whether the back buffer was cleared and restarts
 * the per-frame counters. Beside this the device keeps count and byte budgets per resource kind
 * and the list of resources to detach or delete at teardown.
 */
#include "player/gpu/device3d/Context3DDevice.h"

#include <algorithm>
#include <csetjmp>

#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3d/Context3DErrorSink.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "player/gpu/device3d/SamplerToken.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

using namespace device3d;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// Indexed by resource kind, in step with kCountLimits. A kind whose count limit is 0 never gets a
// reservation, because reserveResource refuses as soon as used >= limit.
constexpr uint64_t kByteLimits[kResourceKinds] = {0, 512 * kMiB, 256 * kMiB, 0, 16 * kMiB,
                                                  128 * kMiB, 256 * kMiB, 512 * kMiB, 4};
constexpr uint32_t kCountLimits[kResourceKinds] = {0, 4096, 4096, 0, 4096, 4096, 4096, 4096, 4};

// The setters' index errors raise only when a script environment is there.
bool indexOutOfBounds(Context3DErrorSink* errors)
{
    if (errors)
        errors->raise(Context3DErrorSink::kRangeError, Context3DDevice::kErrIndexOutOfBounds, {});
    // The false is there for the setters to return directly, so a bad index gives the same result
    // with or without an error sink.
    return false;
}

bool outOfRange(int32_t index, int32_t count)
{
    return index < 0 || index >= count;
}

} // namespace

// Each switch is one bit of the 64-bit flags; a value of 1 << 37 turns on strictTextureFormats
// alone. The bits used all lie above bit 31, so flags cut to 32 bits would turn every switch off.
Context3DCompatibility Context3DCompatibility::fromFlags(uint64_t flags)
{
    const auto bit = [flags](int32_t n) { return ((flags >> n) & 1) != 0; };
    Context3DCompatibility switches;
    switches.strictTextureFormats = bit(37);
    switches.strictMipLevels = bit(38);
    switches.resetClearOnConfigure = bit(39);
    switches.strictSamplerFormats = bit(40);
    switches.rawStencilReference = bit(41);
    switches.clearTargetsBeforeDraw = bit(44);
    return switches;
}

// The limit tables are copied into members, and reserveResource tests those copies, not the
// tables.
Context3DDevice::Context3DDevice(int32_t profile) : m_profile(profile), m_renderState(&m_inline)
{
    std::copy(std::begin(kByteLimits), std::end(kByteLimits), m_byteLimit);
    std::copy(std::begin(kCountLimits), std::end(kCountLimits), m_countLimit);
}

Context3DDevice::~Context3DDevice()
{
    // By now the derived part of the object is gone, so a virtual function reached from teardown
    // runs no derived override. A back end that needs its own must call teardown earlier; this
    // second call then returns at once.
    teardown();
}

void Context3DDevice::teardown()
{
    if (m_tornDown)
        return;
    // Set before the work starts, so that a call coming back in while resources are let go does
    // nothing.
    m_tornDown = true;
    detachTargets();
    // Framebuffers go before the resources, since the forced delete below no longer asks whether a
    // framebuffer still uses one.
    for (CachedFramebuffer& entry : m_framebuffers)
        entry = CachedFramebuffer{};
    m_framebufferCount = 0;
    m_backBufferFramebuffer.reset();
    // The state lets go of its references before pending resources are deleted, so no slot is left
    // pointing at a deleted object.
    releaseState();
    deleteUnusedPendingResources(true);
    // What is still registered outlives the device and is told to detach. detach must not call
    // unregisterResource, which would erase from the vector this loop is walking.
    for (DeviceResource* resource : m_resources)
        resource->detach();
    m_resources.clear();
}

std::unique_ptr<DeviceFramebuffer> Context3DDevice::createFramebuffer(bool)
{
    // Null whatever the argument, so a caller has to cope with getting no framebuffer.
    return nullptr;
}

// ---- State setters ----------------------------------------------------------------

bool Context3DDevice::setVertexStream(int32_t index, DeviceVertexBuffer* buffer, int32_t bufferOffset,
                                      int32_t format, Context3DErrorSink* errors)
{
    if (outOfRange(index, kStreams))
        return indexOutOfBounds(errors);
    DeviceVertexStream& stream = m_inline.streams[index];
    // The offset comes in 32-bit words and is kept in bytes: 3 becomes 12. Multiplying as unsigned
    // makes a huge offset wrap instead of overflowing a signed int, which is undefined.
    stream.byteOffset = int32_t(uint32_t(bufferOffset) * 4);
    // A null buffer unbinds the stream, and its format goes back to 0 with it.
    stream.format = buffer ? format : 0;
    assignCounted(stream.buffer, buffer);
    return true;
}

// Brings a program's sampler tokens into the current states, one of three ways per slot. A token
// of another type only resets the state's type to 0. A token with the ignore bit keeps the
// kStateBits part set by script and takes the rest from the program: with a mask of 0xF0, state
// 0x35 and token 0x1A give 0x3A. Any other token replaces the state whole.
void Context3DDevice::mergeSamplers(const uint64_t* tokens, uint64_t* states, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t token = tokens[i];
        if (sampler_token::type(token) != sampler_token::kSamplerType)
            states[i] = sampler_token::withType(states[i], 0);
        else if (token & sampler_token::kIgnoreSamplerBit)
            states[i] = (states[i] & sampler_token::kStateBits) | (token & ~sampler_token::kStateBits);
        else
            states[i] = token;
    }
}

// The sampler merge runs even when the program is already bound, and uploadProgram relies on that.
// It can therefore overwrite what setSamplerState stored, unless the token carries the ignore bit.
// A null program leaves the sampler states as they are.
void Context3DDevice::setProgram(DeviceProgram* program)
{
    if (program != m_inline.program) {
        assignCounted(m_inline.program, program);
        if (program)
            programChanged();
    }
    if (!program)
        return;
    mergeSamplers(program->fragmentUsage.fragmentSamplers, m_inline.samplerStates, kSamplers);
    mergeSamplers(program->vertexUsage.vertexSamplers, m_inline.vertexSamplerStates, kVertexSamplers);
}

bool Context3DDevice::uploadProgram(DeviceProgram* program, const uint8_t* vertex, size_t vertexLength,
                                    const uint8_t* fragment, size_t fragmentLength, Context3DErrorSink* errors)
{
    if (!program->upload(vertex, vertexLength, fragment, fragmentLength, errors))
        return false;
    // New code may bring new sampler tokens, so a bound program is set again to merge them. After
    // a failed upload the bound state is not touched.
    if (program == m_inline.program)
        setProgram(program);
    return true;
}

namespace {

// The register file of a program type and its size; null for another type.
float (*constantRegisters(DeviceRenderState& state, int32_t programType, int32_t& registers))[4]
{
    // Gives the first row of a file of four-float registers. For an unknown type, registers keeps
    // the value the caller gave it.
    if (programType == 0) {
        registers = kVertexRegisters;
        return state.vertexConstants;
    }
    if (programType == 1) {
        registers = kFragmentRegisters;
        return state.fragmentConstants;
    }
    return nullptr;
}

// Shared by the double and float overloads. Only a bad range raises the script error; an unknown
// program type or a null source just gives false. Everything is checked before the first write, so
// a refused call changes no register.
template <typename Value>
bool storeConstants(DeviceRenderState& state, int32_t programType, int32_t firstRegister, const Value* source,
                    int32_t count, Context3DErrorSink* errors)
{
    int32_t registers = 0;
    float(*file)[4] = constantRegisters(state, programType, registers);
    if (!file)
        return false;
    // The sum is taken in 64 bits: a first register of 2147483647 and a count of 1 would overflow
    // an int32_t and could slip past the limit.
    if (firstRegister < 0 || count < 0 || int64_t(firstRegister) + count > registers)
        return indexOutOfBounds(errors);
    if (!source)
        return false;
    // The source must hold count * 4 values. With firstRegister 5 and count 2, values 0 to 3 go to
    // register 5 and values 4 to 7 to register 6.
    for (int32_t r = 0; r < count; ++r) {
        for (int32_t c = 0; c < 4; ++c)
            file[firstRegister + r][c] = float(source[r * 4 + c]);
    }
    return true;
}

} // namespace

bool Context3DDevice::setProgramConstants(int32_t programType, int32_t firstRegister, const double* source,
                                          int32_t count, Context3DErrorSink* errors)
{
    // Registers are floats, so double values are rounded to single precision on the way in.
    return storeConstants(m_inline, programType, firstRegister, source, count, errors);
}

bool Context3DDevice::setProgramConstants(int32_t programType, int32_t firstRegister, const float* source,
                                          int32_t count, Context3DErrorSink* errors)
{
    return storeConstants(m_inline, programType, firstRegister, source, count, errors);
}

bool Context3DDevice::setTexture(int32_t sampler, DeviceTextureBase* texture, Context3DErrorSink* errors)
{
    if (outOfRange(sampler, kSamplers))
        return indexOutOfBounds(errors);
    assignCounted(m_inline.textures[sampler], texture);
    // On the enhanced profile the low samplers also serve the vertex stage, so the texture goes
    // into both arrays, each slot counted on its own. Null empties both.
    if (sampler < kVertexSamplers && m_profile == kEnhanced)
        assignCounted(m_inline.vertexTextures[sampler], texture);
    return true;
}

bool Context3DDevice::setSamplerState(int32_t sampler, int32_t wrap, int32_t filter, int32_t mipFilter,
                                      Context3DErrorSink* errors)
{
    if (outOfRange(sampler, kSamplers))
        return indexOutOfBounds(errors);
    uint64_t& state = m_inline.samplerStates[sampler];
    // Built from the old token and not from zero, because mergeSamplers may have put the program's
    // own bits there.
    state = sampler_token::withState(state, uint32_t(wrap), uint32_t(filter), uint32_t(mipFilter));
    if (sampler < kVertexSamplers && m_profile == kEnhanced) {
        uint64_t& vertex = m_inline.vertexSamplerStates[sampler];
        vertex = sampler_token::withState(vertex, uint32_t(wrap), uint32_t(filter), uint32_t(mipFilter));
    }
    return true;
}

// The output index is not checked here; setRenderTarget does that before calling.
void Context3DDevice::clearRenderTarget(int32_t output)
{
    DeviceRenderTarget& slot = m_inline.renderTargets[output];
    // Marks the surfaces of all targets in use, not just this output's, and has to run while the
    // slots still hold their textures. Zeroing m_targetCleared afterwards keeps the next unbinding
    // from marking them again.
    if (m_targetCleared) {
        // What was cleared and drawn into this frame counts as uploaded.
        for (int32_t k = 0; k < renderTargetsInUse(m_profile); ++k) {
            const DeviceRenderTarget& used = m_inline.renderTargets[k];
            if (used.texture)
                used.texture->markSurfaceRendered(used.surfaceSelector);
        }
        m_targetCleared = 0;
    }
    // The reference goes first; overwriting the slot before that would lose the pointer and leave
    // the texture counted forever.
    releaseCounted(slot.texture);
    slot = DeviceRenderTarget{};
    // Output 0 decides what drawing is measured against, so emptying it brings the back buffer's
    // description back.
    if (output == 0)
        m_inline.target = m_inline.backBuffer;
}

// Binds a texture to an output, or unbinds with null. Failures before the old binding is cleared
// leave it in place; later ones leave the output empty.
bool Context3DDevice::setRenderTarget(DeviceTextureBase* texture, bool enableDepthAndStencil,
                                      int32_t surfaceSelector, int32_t antiAlias, int32_t output)
{
    if (outOfRange(output, kRenderTargets))
        return false;
    if (texture && textureFormat(texture->format()).renderable) {
        // Another device's texture, or a broken one, gets no storage here.
        if (!texture->belongsTo(this) || !texture->isValid() || !texture->allocate(true, 0))
            return false;
        finishPendingWorkOn(texture);
    }
    DeviceRenderTarget& slot = m_inline.renderTargets[output];
    // An unchanged binding stops here, so the clear marks of the current target survive. Null on
    // an empty slot counts as unchanged too.
    if (slot.texture == texture &&
        (!texture || (slot.enableDepthAndStencil == uint8_t(enableDepthAndStencil) &&
                      slot.surfaceSelector == surfaceSelector && slot.antiAlias == uint8_t(antiAlias))))
        return true;
    // Goes through clearRenderTarget so that the old texture's surface is marked before its
    // reference is dropped. For a null texture that is the whole job.
    if (slot.texture)
        clearRenderTarget(output);
    if (!texture)
        return true;
    int32_t width = 0;
    int32_t height = 0;
    // The kind is what makes each static_cast valid. Kinds without a case, video textures among
    // them, cannot be drawn into.
    switch (texture->kind()) {
    case kKindTexture:
        width = static_cast<DeviceTexture*>(texture)->width();
        height = static_cast<DeviceTexture*>(texture)->height();
        break;
    case kKindRectangleTexture:
        width = static_cast<DeviceRectangleTexture*>(texture)->width();
        height = static_cast<DeviceRectangleTexture*>(texture)->height();
        break;
    case kKindCubeTexture:
        width = height = static_cast<DeviceCubeTexture*>(texture)->size();
        break;
    default:
        return false;
    }
    if (width == 0 && height == 0)
        return false;
    assignCounted(slot.texture, texture);
    slot.surfaceSelector = surfaceSelector;
    slot.width = width;
    slot.height = height;
    slot.enableDepthAndStencil = uint8_t(enableDepthAndStencil);
    slot.antiAlias = uint8_t(antiAlias);
    slot.scaleX = 1.0f;
    slot.scaleY = 1.0f;
    // Only output 0 sets the active target; the other outputs just fill their slots.
    if (output == 0)
        m_inline.target = {width, height, slot.enableDepthAndStencil, slot.antiAlias, 1.0f, 1.0f};
    return true;
}

void Context3DDevice::setScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_inline.scissor = {x, y, width, height};
}

void Context3DDevice::setBlendFactors(int32_t source, int32_t destination)
{
    m_inline.blendSource = source;
    m_inline.blendDestination = destination;
}

void Context3DDevice::setColorMask(bool red, bool green, bool blue, bool alpha)
{
    // Bits 0 to 3 are red, green, blue and alpha, and bit 4 is the depth write flag owned by
    // setDepthTest. Red and alpha give 9, or 0x19 while depth writing is on.
    const uint32_t colour = uint32_t(red) | uint32_t(green) << 1 | uint32_t(blue) << 2 | uint32_t(alpha) << 3;
    m_inline.writeMask = (m_inline.writeMask & 0x10) | colour;
}

void Context3DDevice::setDepthTest(bool depthMask, int32_t compareMode)
{
    // Touches bit 4 only: 0x19 without the depth mask becomes 0x09, and the colour bits stay.
    m_inline.writeMask = depthMask ? (m_inline.writeMask | 0x10) : (m_inline.writeMask & ~0x10u);
    m_inline.depthCompare = compareMode;
}

void Context3DDevice::setStencilReference(uint32_t reference, uint32_t readMask, uint32_t writeMask)
{
    m_inline.stencilReadMask = uint8_t(readMask);
    m_inline.stencilWriteMask = uint8_t(writeMask);
    // Normally the reference is cut by the read mask: 0x1F3 with mask 0x0F is stored as 0x03. With
    // the raw switch only the low byte is kept, here 0xF3.
    m_inline.stencilReference = uint8_t(m_compatibility.rawStencilReference ? reference : (reference & readMask));
}

bool Context3DDevice::setStencilActions(int32_t face, int32_t compare, int32_t depthFail,
                                        int32_t depthPassStencilFail, int32_t bothPass)
{
    if (face == kFaceNone)
        return false;
    const DeviceStencilFace actions{compare, depthFail, depthPassStencilFail, bothPass};
    // Front-and-back passes both tests, so the two faces get the same actions.
    if (face == kFaceBack || face == kFaceFrontAndBack)
        m_inline.stencilBack = actions;
    if (face == kFaceFront || face == kFaceFrontAndBack)
        m_inline.stencilFront = actions;
    return true;
}

// ---- Back buffer --------------------------------------------------------------------

uint32_t Context3DDevice::effectiveMaxBackBufferWidth() const
{
    // A limit of 0 means none was set, and the device's own maximum applies, capped by the
    // ceiling. A limit that was set is used as it stands.
    return m_maxBackBufferWidth ? m_maxBackBufferWidth
                                : uint32_t(std::min(maxBackBufferSize(), kBackBufferCeiling));
}

uint32_t Context3DDevice::effectiveMaxBackBufferHeight() const
{
    return m_maxBackBufferHeight ? m_maxBackBufferHeight
                                 : uint32_t(std::min(maxBackBufferSize(), kBackBufferCeiling));
}

uint32_t Context3DDevice::boundedBackBufferSide(uint32_t value) const
{
    if (value < uint32_t(kBackBufferMinimum))
        return kBackBufferMinimum;
    // Caps by the device maximum and the ceiling only; the configured width and height limits play
    // no part.
    return std::min(value, uint32_t(std::min(maxBackBufferSize(), kBackBufferCeiling)));
}

bool Context3DDevice::configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool depthAndStencil,
                                          const float scale[2])
{
    // Held in 64 bits so that the unsigned limits compare correctly with signed sizes, a negative
    // one included.
    const int64_t maxW = effectiveMaxBackBufferWidth();
    const int64_t maxH = effectiveMaxBackBufferHeight();
    DeviceTargetDesc& back = m_inline.backBuffer;
    if (maxW >= width && maxH >= height && back.width == width && back.height == height &&
        back.antiAlias == uint8_t(antiAlias) && back.depthAndStencil == uint8_t(depthAndStencil))
        return true;
    const float scaleX = back.scaleX;
    // The old description is dropped before the new size is judged. A refused call thus leaves
    // defaults with only scaleX carried over, not the former size.
    back = DeviceTargetDesc{};
    back.scaleX = scaleX;
    if (width < kBackBufferMinimum || height < kBackBufferMinimum || width > maxW || antiAlias > 8 || height > maxH)
        return false;
    // With this switch the earlier clear no longer counts, and prePresent reports an error unless
    // a new one follows.
    if (m_compatibility.resetClearOnConfigure)
        m_backBufferCleared = 0;
    back = {width, height, uint8_t(depthAndStencil), uint8_t(antiAlias), scale[0], scale[1]};
    // While a texture is bound to output 0 the active target stays the texture's;
    // clearRenderTarget picks up the new back buffer later.
    if (!m_inline.renderTargets[0].texture)
        m_inline.target = back;
    return true;
}

// ---- Commands ---------------------------------------------------------------------

void Context3DDevice::restoreStatePointers()
{
    m_renderState = &m_inline;
    m_executingState = nullptr;
}

// While execute runs, m_renderState is null and the state is reached through m_executingState.
// Every way out has to put both pointers back, or the next command would start with no state.
bool Context3DDevice::runCommand()
{
    m_executingState = m_renderState;
    m_renderState = nullptr;
    // Without a core there is no script environment to catch errors for, so no frame is set up.
    if (!m_core) {
        const bool done = execute();
        restoreStatePointers();
        return done;
    }
    // A script error the back end raises leaves the state pointers as they
    // were before it goes on to the caller's frame.
    razuvez::TryFrame frame;
    frame.enter(m_core);
    frame.setKind(razuvez::TryFrame::kTransparent);
    bool done = false;
    // setjmp gives 0 on the first pass and another value when a raised error jumps back here. Such
    // a jump runs no destructors, so execute must not hold objects that need theirs when it
    // raises.
    if (setjmp(frame.jmpbuf()) == 0) {
        done = execute();
    } else {
        razuvez::ExceptionRecord* record = m_core->currentException();
        frame.resumeInCatch();
        // Must come before the error is raised again, since control then passes to the caller's
        // frame and not to the lines below.
        restoreStatePointers();
        m_core->raiseException(record);
    }
    frame.leave();
    restoreStatePointers();
    return done;
}

bool Context3DDevice::clear(uint8_t stencil, uint8_t mask, bool, float red, float green, float blue, float alpha,
                            float depth)
{
    // Everything the clear needs is stored in the state, because execute takes no arguments.
    m_inline.command = kClear;
    m_inline.clearColor[0] = red;
    m_inline.clearColor[1] = green;
    m_inline.clearColor[2] = blue;
    m_inline.clearColor[3] = alpha;
    m_inline.clearDepth = depth;
    m_inline.clearStencil = stencil;
    m_inline.clearMask = mask;
    // Drops the buffer a previous draw left in the state; a clear has no use for it.
    releaseCounted(m_inline.indexBuffer);
    // Every bound target is marked, before the command runs and whatever it returns.
    for (const DeviceRenderTarget& slot : m_inline.renderTargets) {
        if (slot.texture) {
            slot.texture->everCleared = true;
            slot.texture->cleared = true;
        }
    }
    return runCommand();
}

bool Context3DDevice::drawTriangles(DeviceIndexBuffer* indexBuffer, int32_t numTriangles, int32_t firstIndex, bool,
                                    int32_t numInstances, bool instanced)
{
    m_inline.instanced = instanced ? 1 : 0;
    m_inline.numInstances = numInstances;
    m_inline.command = kDraw;
    if (!indexBuffer) {
        // Without an index buffer nothing is drawn, and the buffer of the previous draw is let go
        // as well.
        releaseCounted(m_inline.indexBuffer);
        return false;
    }
    assignCounted(m_inline.indexBuffer, indexBuffer);
    m_inline.firstIndex = firstIndex;
    // -1 asks for all whole triangles in the buffer: 36 indices give 12, and so do 38, the last
    // two being left over.
    m_inline.numTriangles = numTriangles == -1 ? indexBuffer->count() / 3 : numTriangles;
    // Asked only once the state holds this draw's values. A refusal leaves them there and runs
    // nothing.
    return canDraw() ? runCommand() : false;
}

void Context3DDevice::prePresent(bool reportErrors, Context3DErrorSink* errors, bool& recomposite)
{
    if (!errors)
        return;
    // Has to come before m_targetCleared is zeroed below, since clearRenderTarget needs it to mark
    // what was rendered this frame.
    for (int32_t output = 0; output < kRenderTargets; ++output)
        setRenderTarget(nullptr, false, 0, 0, output);
    deleteUnusedPendingResources(false);
    if (m_backBufferCleared & kClearColor) {
        // True only for the first cleared frame after an uncleared one: cleared, cleared, not
        // cleared, cleared gives true, false, false, true.
        recomposite = !m_clearedAtLastPresent;
        m_clearedAtLastPresent = true;
    } else {
        m_clearedAtLastPresent = false;
        recomposite = false;
        if (reportErrors)
            errors->raise(Context3DErrorSink::kError, kErrClearEveryFrame, {});
    }
    if (Context3DTelemetry* telemetry = this->telemetry(); telemetry && telemetry->isActive())
        telemetry->sendUInt(".rend.tumulet.present", m_presentCount);
    ++m_presentCount;
    releaseBackBuffer();
    // Starts the next frame's draw call budget and clear marks from zero.
    m_drawCalls = 0;
    m_backBufferCleared = 0;
    m_targetCleared = 0;
}

void Context3DDevice::markCleared()
{
    // Output 0 alone decides which mark is taken. Masks add up over several clears: 1 and then 2
    // leave 3.
    if (m_inline.renderTargets[0].texture)
        m_targetCleared |= m_inline.clearMask;
    else
        m_backBufferCleared |= m_inline.clearMask;
}

void Context3DDevice::refreshVideoTextures(bool& changed)
{
    // Vertex slots need no pass of their own, as setTexture puts the same texture in both arrays.
    // changed is not reset here, so the caller gives it a starting value.
    for (DeviceTextureBase* texture : m_inline.textures) {
        if (texture && texture->kind() == kKindVideoTexture)
            static_cast<DeviceVideoTexture*>(texture)->drawFrame(changed);
    }
}

// ---- Budgets ----------------------------------------------------------------------

bool Context3DDevice::countDrawCall()
{
    // With a limit of 100 the hundredth call in a frame still passes and the next is refused,
    // until prePresent resets the count.
    if (m_drawCalls >= m_drawCallLimit)
        return false;
    ++m_drawCalls;
    return true;
}

bool Context3DDevice::reserveResource(int32_t kind, uint64_t bytes)
{
    if (outOfRange(kind, kResourceKinds))
        return false;
    // The room left is worked out by subtraction, so that used + bytes cannot overflow. With a 16
    // MiB limit and 10 used, 6 more fit and 7 do not. If usage is already past the limit, min
    // makes the room 0 instead of a huge wrapped number. A refusal charges nothing.
    if (m_countUsed[kind] >= m_countLimit[kind] || bytes > m_byteLimit[kind] - std::min(m_bytesUsed[kind], m_byteLimit[kind]))
        return false;
    m_bytesUsed[kind] += bytes;
    ++m_countUsed[kind];
    return true;
}

void Context3DDevice::releaseResourceBudget(int32_t kind, uint64_t bytes)
{
    if (outOfRange(kind, kResourceKinds))
        return;
    // Expects the kind and bytes that were reserved. The clamp stops an unsigned wrap: releasing 8
    // with 5 in use leaves 0.
    m_bytesUsed[kind] -= std::min(bytes, m_bytesUsed[kind]);
    if (m_countUsed[kind] > 0)
        --m_countUsed[kind];
}

// Statistics only, with no limit tested. Groups 0, 1 and 2 are 2D, cube and rectangle textures, as
// reportResourceMetrics sends them.
void Context3DDevice::addCompressed(int32_t group, uint64_t bytes)
{
    if (outOfRange(group, 3))
        return;
    m_compressedBytes[group] += bytes;
    ++m_compressedCount[group];
}

void Context3DDevice::releaseCompressed(int32_t group, uint64_t bytes)
{
    if (outOfRange(group, 3))
        return;
    m_compressedBytes[group] -= std::min(bytes, m_compressedBytes[group]);
    if (m_compressedCount[group] > 0)
        --m_compressedCount[group];
}

double Context3DDevice::totalGPUMemory() const
{
    double total = 0;
    // Stops before kKindVideoTexture, so the sum depends on the order of the kinds. Compressed
    // totals are kept apart and not added.
    for (int32_t kind = 0; kind < kKindVideoTexture; ++kind)
        total += double(m_bytesUsed[kind]);
    return total;
}

razuvez::VmCore* Context3DDevice::core() const { return m_core; }

Context3DTelemetry* Context3DDevice::telemetry() const
{
    // A telemetry object set on the device goes before the core's. The result can be null, so
    // callers test it.
    if (m_telemetry)
        return m_telemetry;
    return m_core ? m_core->playerTelemetry() : nullptr;
}

uint32_t Context3DDevice::nextId()
{
    const uint32_t id = m_nextResourceId;
    m_nextResourceId = followingId(id);
    return id;
}

void Context3DDevice::reportResourceMetrics()
{
    // The draw call figure covers the time since the last prePresent, which zeroes it; reporting
    // straight after that sends 0.
    Context3DTelemetry* telemetry = this->telemetry();
    if (!telemetry || !telemetry->isActive())
        return;
    struct Metric {
        int32_t id;
        const char* name;
        double value;
    };
    const Metric metrics[] = {
        {20, ".3d.resource.drawCalls", double(m_drawCalls)},
        {21, ".3d.resource.count.texture", double(m_countUsed[kKindTexture])},
        {30, ".3d.resource.mem.texture", double(m_bytesUsed[kKindTexture])},
        {24, ".3d.resource.count.cubetexture", double(m_countUsed[kKindCubeTexture])},
        {32, ".3d.resource.mem.cubetexture", double(m_bytesUsed[kKindCubeTexture])},
        {25, ".3d.resource.count.program", double(m_countUsed[kKindProgram])},
        {34, ".3d.resource.mem.program", double(m_bytesUsed[kKindProgram])},
        {26, ".3d.resource.count.indexbuffer", double(m_countUsed[kKindIndexBuffer])},
        {35, ".3d.resource.mem.indexbuffer", double(m_bytesUsed[kKindIndexBuffer])},
        {27, ".3d.resource.count.vertexbuffer", double(m_countUsed[kKindVertexBuffer])},
        {36, ".3d.resource.mem.vertexbuffer", double(m_bytesUsed[kKindVertexBuffer])},
        {22, ".3d.resource.count.texture.compressed", double(m_compressedCount[0])},
        {31, ".3d.resource.mem.texture.compressed", double(m_compressedBytes[0])},
        {23, ".3d.resource.count.cubetexture.compressed", double(m_compressedCount[1])},
        {33, ".3d.resource.mem.cubetexture.compressed", double(m_compressedBytes[1])},
        {28, ".3d.resource.count.rectangletexture", double(m_countUsed[kKindRectangleTexture])},
        {37, ".3d.resource.mem.rectangletexture", double(m_bytesUsed[kKindRectangleTexture])},
        {29, ".3d.resource.count.rectangletexture.compressed", double(m_compressedCount[2])},
        {38, ".3d.resource.mem.rectangletexture.compressed", double(m_compressedBytes[2])},
    };
    for (const Metric& metric : metrics)
        telemetry->sendMetric(metric.id, metric.name, metric.value);
}

// ---- Resources --------------------------------------------------------------------

void Context3DDevice::unregisterResource(DeviceResource* resource)
{
    // Cleared from both lists, so that neither teardown nor a later delete pass meets a dead
    // pointer. A resource that is in neither list changes nothing.
    std::erase(m_resources, resource);
    std::erase(m_pendingDeletes, resource);
}

void Context3DDevice::deleteUnusedPendingResources(bool all)
{
    // Collected first and deleted afterwards, because a deletion that leads to unregisterResource
    // changes m_pendingDeletes and would break a loop over it. The entries are not erased here.
    std::vector<DeviceResource*> doomed;
    for (DeviceResource* resource : m_pendingDeletes) {
        if (all || resource->framebufferUses() == 0)
            doomed.push_back(resource);
    }
    for (DeviceResource* resource : doomed)
        delete resource;
}

void Context3DDevice::releaseState()
{
    // The loops take the slots by reference, so that the release acts on the state itself and not
    // on a copied pointer. Textures mirrored into vertexTextures are counted there separately and
    // need their own release.
    DeviceRenderState& s = m_inline;
    releaseCounted(s.indexBuffer);
    releaseCounted(s.auxResource);
    for (DeviceRenderTarget& slot : s.renderTargets)
        releaseCounted(slot.texture);
    for (DeviceTextureBase*& texture : s.textures)
        releaseCounted(texture);
    for (DeviceTextureBase*& texture : s.vertexTextures)
        releaseCounted(texture);
    for (DeviceVertexStream& stream : s.streams)
        releaseCounted(stream.buffer);
    releaseCounted(s.program);
}

} // namespace coreplayer
