// The GL device's commands: a clear or an indexed triangle draw turned into
// GL calls, every piece of state passing the cache of what the device last
// set, so that a draw repeating the last one's state sends only its
// buffers, constants and the draw itself.

#include <algorithm>
#include <cmath>

#include "player/gpu/device3d/Context3DValidation.h"
#include "player/gpu/device3d/DeviceVideoTexture.h"
#include "player/gpu/device3d/SamplerToken.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/device3dgl/Context3DFramebufferGL.h"
#include "player/gpu/device3dgl/Context3DIndexBufferGL.h"
#include "player/gpu/device3dgl/Context3DProgramGL.h"
#include "player/gpu/device3dgl/Context3DVertexBufferGL.h"
#include "player/gpu/device3dgl/Dudud3ASurface.h"
#include "player/gpu/device3dgl/GLTextureBinding.h"

namespace coreplayer {

using namespace device3d;

namespace {

// Stands for all four edges of a scissor rectangle that misses the target. Equal edges give a
// width and height of 0, and a scissor box of no size lets no pixel through, so the draw has no
// visible effect.
constexpr int32_t kEmptyMarker = 0x7ffffff;

// The factor is an index into the table, so the order of the entries is part of the state's
// numbering and must not be rearranged: 4 gives GL_ONE_MINUS_SRC_ALPHA. A value outside the table
// falls back to GL_ONE.
GLenum blendFactor(int32_t factor)
{
    static constexpr GLenum kFactors[] = {GL_ZERO,          GL_ONE,          GL_SRC_COLOR,
                                          GL_SRC_ALPHA,     GL_ONE_MINUS_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_COLOR};
    return factor >= 0 && factor < int32_t(std::size(kFactors)) ? kFactors[factor] : GL_ONE;
}

// Serves both the depth test and the stencil test. A value outside the table compares as
// GL_ALWAYS, so it rejects nothing.
GLenum compareFunction(int32_t compare)
{
    static constexpr GLenum kCompares[] = {GL_ALWAYS, GL_NEVER,   GL_LESS,    GL_LEQUAL,
                                           GL_EQUAL,  GL_GEQUAL, GL_GREATER, GL_NOTEQUAL};
    return compare >= 0 && compare < int32_t(std::size(kCompares)) ? kCompares[compare] : GL_ALWAYS;
}

// Indexed like the tables above. An unknown action leaves the stencil value as it is.
GLenum stencilAction(int32_t action)
{
    static constexpr GLenum kActions[] = {GL_KEEP,   GL_ZERO,      GL_INCR,      GL_DECR,
                                          GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP, GL_REPLACE};
    return action >= 0 && action < int32_t(std::size(kActions)) ? kActions[action] : GL_KEEP;
}

// GL packs the filter within a level and the choice between levels into one enum, so two small
// tables are indexed by the mip filter: 0 reads the base level alone, 1 the nearest level, 2
// blends two levels. Anything above 2 is taken as 2. A linear filter with mip filter 2 gives
// GL_LINEAR_MIPMAP_LINEAR.
GLenum minFilter(uint32_t filter, uint32_t mipFilter)
{
    static constexpr GLenum kNearestMins[] = {GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR};
    static constexpr GLenum kLinearMins[] = {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    const uint32_t mip = std::min<uint32_t>(mipFilter, 2);
    // The anisotropic filters sample as linear does.
    return filter == kNearest ? kNearestMins[mip] : kLinearMins[mip];
}

// Rounds to the nearest integer, ties to even.
int64_t roundEven(double value)
{
    // nearbyint follows the current rounding mode, whose default is ties to even: 2.5 becomes 2
    // and 3.5 becomes 4.
    return int64_t(std::nearbyint(value));
}

} // namespace

// True when the command lands in the view's framebuffer and not in a texture or a framebuffer of
// the player's own. The viewport's origin, the scissor's direction, the winding and the program's
// y flip all hang on this answer. Only target 0 is looked at.
bool Context3DDeviceGL::drawsIntoSurface(const DeviceRenderState& state) const
{
    return m_surface->hasOwnFramebuffer() && !state.renderTargets[0].texture;
}

void Context3DDeviceGL::forgetTexture(const GLTextureBinding*)
{
    // A texture's units are not kept by name: every unit is bound again.
    for (int32_t unit = 0; unit < kSamplers; ++unit)
        m_cache.forgetTextureUnit(unit);
}

// Runs the command held in the executing state. False means that validation, the context or the
// framebuffer failed; a command with nothing to do returns true without opening a context.
bool Context3DDeviceGL::execute()
{
    DeviceRenderState& state = *executingState();
    if (!context3d_validation::validateState(*this, state, nullptr))
        return false;
    if (context3d_validation::isNoOpCommand(state))
        return true;
    // A draw always records itself: after resource work that followed
    // another user, the next draw must find its own record to trust the
    // cache again.
    GLContextScope scope(m_surface, GLContextScope::kDrawing, this, GLContextScope::kAnyUser, nullptr, false, core());
    if (scope.failed())
        return false;
    bool changed = scope.changed();
    // Only a draw samples textures, so a clear skips the video refresh.
    if (state.command == kDraw)
        refreshVideoTextures(changed);
    // Once the context has been used by others, GL may no longer hold what the cache says.
    // Forgetting everything makes each later comparison fail, so the state is sent in full again.
    if (changed)
        m_cache.forgetAll();
    if (!prepareCommand(changed, state))
        return false;
    if (state.command == kClear)
        executeClear(state);
    else
        executeDraw(state);
    return true;
}

// Does what clears and draws share: picks and binds the framebuffer, then sets the viewport to the
// whole target.
bool Context3DDeviceGL::prepareCommand(bool changed, DeviceRenderState& state)
{
    // After a change of context the recorded framebuffer can't be relied on for targets outside
    // the view's framebuffer. The unset value matches no name, which forces bind() to make the GL
    // call.
    if (changed && (state.renderTargets[0].texture || !m_surface->hasOwnFramebuffer()))
        m_boundFramebuffer = kUnsetFramebuffer;
    bool framebufferChanged = false;
    auto* framebuffer = static_cast<Context3DFramebufferGL*>(selectFramebuffer(framebufferChanged));
    if (!framebuffer)
        return false;
    // Has to come before the viewport test: on a switch of framebuffer bind() calls
    // forgetViewport(), and the comparison below must see that.
    framebuffer->bind();
    const int32_t width = state.target.width;
    const int32_t height = state.target.height;
    const bool onSurface = drawsIntoSurface(state);
    // The view's framebuffer may hold the back buffer at an offset, so its viewport starts at the
    // surface's origin; any other framebuffer starts at 0, 0. The viewport is sent only after a
    // context change or a change of size.
    if (onSurface && (changed || width != m_lastViewportWidth || height != m_lastViewportHeight))
        gl().glViewport(m_surface->viewportX(), m_surface->viewportY(), width, height);
    else if (!onSurface && (changed || width != m_lastViewportWidth || height != m_lastViewportHeight))
        gl().glViewport(0, 0, width, height);
    m_lastViewportWidth = width;
    m_lastViewportHeight = height;
    return true;
}

// glClear obeys the write masks and the scissor, so each buffer to be cleared first has its mask
// opened. The cache is told of each mask, so that the next draw with a narrower one sees a
// difference and sends its own.
void Context3DDeviceGL::executeClear(const DeviceRenderState& state)
{
    const host::GlApi& gl = this->gl();
    GLbitfield bits = 0;
    // A request to clear depth is dropped when the target has no depth and stencil buffer; the
    // stencil test below does the same.
    if ((state.clearMask & kClearDepth) && state.target.depthAndStencil) {
        gl.glClearDepthf(state.clearDepth);
        gl.glDepthMask(GL_TRUE);
        m_cache.depthMask = 1;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((state.clearMask & kClearStencil) && state.target.depthAndStencil) {
        gl.glClearStencil(state.clearStencil);
        gl.glStencilMask(255);
        m_cache.stencilWriteMask = 255;
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (state.clearMask & kClearColor) {
        gl.glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Four low bits, one for each colour channel, in the form applyColorMask() compares.
        m_cache.colorMask = 0xf;
        bits |= GL_COLOR_BUFFER_BIT;
    }
    // The scissor is switched on and off below without being recorded, so the next draw must send
    // its own even if its rectangle equals the last draw's.
    m_cache.forgetScissor();
    // Keeps the cache in step with glUseProgram(0). The next draw thereby counts as a program
    // switch, both in applyProgram() and in the test for m_adrenoRebind.
    m_cache.program = 0;
    gl.glUseProgram(0);
    // glClear ignores the viewport, so without a scissor the clear would cover the entire
    // framebuffer of the view, beyond the back buffer's rectangle.
    if (drawsIntoSurface(state)) {
        // Only the back buffer's rectangle of the view's framebuffer.
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(m_surface->viewportX(), m_surface->viewportY(), state.target.width, state.target.height);
    } else {
        gl.glDisable(GL_SCISSOR_TEST);
    }
    gl.glClear(bits);
    gl.glDisable(GL_SCISSOR_TEST);
    markCleared();
}

// Sends the state in an order that matters in places: the orientation is settled before culling,
// stencil and scissor are translated with it, and the program switch is noticed before
// bindAttributes() needs it and applyProgram() hides it.
void Context3DDeviceGL::executeDraw(const DeviceRenderState& state)
{
    bindTextures(state);
    auto* program = static_cast<Context3DProgramGL*>(state.program);
    // Must be worked out here, since applyProgram() overwrites m_cache.program. bindAttributes()
    // reads the flag to send its buffers and pointers again, and the end of the draw resets it.
    if (m_adrenoRebind)
        m_programSwitched = m_cache.program != program->id();
    const bool offscreen = !drawsIntoSurface(state);
    // The same cull face, stencil faces or scissor rectangle turn into different GL values in the
    // two orientations. Their cached values are dropped here, or an unchanged state would be
    // skipped and keep the values of the other orientation.
    if (offscreen != m_offscreenOrientation) {
        m_offscreenOrientation = offscreen;
        m_cache.cullFace = GLStateCache::kUnsetFactor;
        m_cache.forgetStencil();
        m_cache.forgetScissor();
    }
    applyBlend(state);
    applyCulling(state);
    applyDepth(state);
    applyStencil(state);
    applyColorMask(state);
    bindAttributes(state);
    applyProgram(state);
    applyScissor(state);
    const host::GlApi& gl = this->gl();
    auto* indices = static_cast<Context3DIndexBufferGL*>(state.indexBuffer);
    GLBufferStorage& storage = indices->storage();
    // Indices are 16 bits wide, so firstIndex 6 starts at byte 12. With a buffer object GL takes
    // this number itself as the pointer argument.
    const uintptr_t offset = uintptr_t(state.firstIndex) * 2;
    const void* pointer = reinterpret_cast<const void*>(offset);
    // The buffer is bound by the time flushPending() runs, by this call or by an earlier one that
    // the cache remembers.
    if (storage.inBufferObject()) {
        if (m_cache.elementBuffer != indices->id()) {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, storage.name());
            m_cache.elementBuffer = indices->id();
        }
        storage.flushPending(gl);
    } else {
        // GL reads the pointer as an address only while no element buffer is bound, so one left
        // from an earlier draw has to be unbound first.
        if (m_cache.elementBuffer != 0) {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            m_cache.elementBuffer = 0;
        }
        pointer = storage.clientMemory() + offset;
    }
    if (state.instanced && gl.glDrawElementsInstanced)
        gl.glDrawElementsInstanced(GL_TRIANGLES, state.numTriangles * 3, GL_UNSIGNED_SHORT, pointer,
                                   state.numInstances);
    else
        gl.glDrawElements(GL_TRIANGLES, state.numTriangles * 3, GL_UNSIGNED_SHORT, pointer);
    m_programSwitched = false;
}

// Works in two passes. The first makes missing mipmaps and uses unit 0 as its workplace; the
// second binds the units. Merged into one, a texture already bound to unit 0 could be lost to a
// later sampler's mipmaps.
void Context3DDeviceGL::bindTextures(const DeviceRenderState& state)
{
    const host::GlApi& gl = this->gl();
    // The fragment sampler's token wins when it carries the sampler type. Otherwise the low units,
    // which vertex samplers share, use the vertex token.
    const auto tokenOf = [&](int32_t i) {
        const uint64_t fragment = state.samplerStates[i];
        if (i < kVertexSamplers && sampler_token::type(fragment) != sampler_token::kSamplerType)
            return state.vertexSamplerStates[i];
        return fragment;
    };
    // Follows the same precedence as tokenOf, except that an empty vertex slot falls back to the
    // fragment texture of that unit.
    const auto textureOf = [&](int32_t i) {
        DeviceTextureBase* texture = state.textures[i];
        if (i < kVertexSamplers && sampler_token::type(state.samplerStates[i]) != sampler_token::kSamplerType &&
            state.vertexTextures[i])
            texture = state.vertexTextures[i];
        return texture;
    };
    // Mipmaps of textures rendered into since they were made, for samplers
    // that read them.
    for (int32_t i = 0; i < kSamplers; ++i) {
        DeviceTextureBase* texture = textureOf(i);
        GLTextureBinding* binding = texture ? GLTextureBinding::of(texture) : nullptr;
        const uint64_t token = tokenOf(i);
        // The flag is set when a texture is detached as a render target and cleared here, so one
        // round of rendering costs one generation, and none while the samplers read only the base
        // level.
        if (!binding || !binding->mipmapsStale || context3d_validation::baseLevelOnly(token) ||
            texture->kind() == kKindVideoTexture)
            continue;
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(binding->target, binding->currentName);
        gl.glGenerateMipmap(binding->target);
        gl.glBindTexture(binding->target, 0);
        m_cache.forgetTextureUnit(0);
        binding->mipmapsStale = false;
    }
    for (int32_t i = 0; i < kSamplers; ++i) {
        DeviceTextureBase* texture = textureOf(i);
        GLTextureBinding* binding = texture ? GLTextureBinding::of(texture) : nullptr;
        if (!binding)
            continue;
        // A video texture without a picture, or cleared, is left unbound.
        if (texture->kind() == kKindVideoTexture && (!static_cast<DeviceVideoTexture*>(texture)->frameDirty() ||
                                                     !static_cast<DeviceVideoTexture*>(texture)->frameAvailable()))
            continue;
        // Units are remembered by the texture's id, not by its GL name.
        if (m_cache.textures[i] != texture->id()) {
            gl.glActiveTexture(GLenum(GL_TEXTURE0 + i));
            gl.glBindTexture(binding->target, binding->currentName);
            m_cache.textures[i] = texture->id();
        }
        const uint64_t token = tokenOf(i);
        const uint64_t applied = token & sampler_token::kStateBits;
        // Filter and wrap belong to the GL texture object, not to the unit, so the last state
        // applied is kept with the binding. Equal state bits need no GL call.
        if (binding->samplerCache == applied)
            continue;
        const uint64_t previous = binding->samplerCache;
        binding->samplerCache = applied;
        // Needed even after the bind above: when the texture was already on this unit, that bind
        // was skipped and another unit may be active.
        gl.glActiveTexture(GLenum(GL_TEXTURE0 + i));
        uint32_t mip = sampler_token::mipFilter(token);
        // Gives cube textures without a mip filter the nearest level instead, so a linear filter
        // becomes GL_LINEAR_MIPMAP_NEAREST.
        if (m_cubeNoMipWorkaround && binding->target == GL_TEXTURE_CUBE_MAP && mip == 0)
            mip = 1;
        const uint32_t filter = sampler_token::filter(token);
        const bool filtersChanged = previous == GLTextureBinding::kUnsetSampler ||
                                    sampler_token::filter(previous) != filter ||
                                    sampler_token::mipFilter(previous) != sampler_token::mipFilter(token);
        if (filtersChanged) {
            gl.glTexParameteri(binding->target, GL_TEXTURE_MAG_FILTER, filter == kNearest ? GL_NEAREST : GL_LINEAR);
            gl.glTexParameteri(binding->target, GL_TEXTURE_MIN_FILTER, GLint(minFilter(filter, mip)));
        }
        const uint32_t wrap = sampler_token::wrap(token);
        if (binding->target != GL_TEXTURE_CUBE_MAP &&
            (previous == GLTextureBinding::kUnsetSampler || sampler_token::wrap(previous) != wrap)) {
            // Wrap 1 repeats both ways, 2 repeats only T, 3 only S, and any other value clamps
            // both. Cube textures never get here.
            gl.glTexParameteri(binding->target, GL_TEXTURE_WRAP_S, wrap == 1 || wrap == 3 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(binding->target, GL_TEXTURE_WRAP_T, wrap == 1 || wrap == 2 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        }
    }
}

void Context3DDeviceGL::applyBlend(const DeviceRenderState& state)
{
    if (state.blendSource == m_cache.blendSource && state.blendDestination == m_cache.blendDestination)
        return;
    m_cache.blendSource = state.blendSource;
    m_cache.blendDestination = state.blendDestination;
    const host::GlApi& gl = this->gl();
    // One and zero replace the destination with the source, which is what GL does with blending
    // off.
    if (state.blendSource == kBlendOne && state.blendDestination == kBlendZero) {
        gl.glDisable(GL_BLEND);
        return;
    }
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(blendFactor(state.blendSource), blendFactor(state.blendDestination));
}

void Context3DDeviceGL::applyCulling(const DeviceRenderState& state)
{
    if (state.cullFace == m_cache.cullFace)
        return;
    m_cache.cullFace = state.cullFace;
    const host::GlApi& gl = this->gl();
    if (state.cullFace == kFaceNone) {
        gl.glDisable(GL_CULL_FACE);
        return;
    }
    gl.glEnable(GL_CULL_FACE);
    // The view's framebuffer shows the image flipped vertically, which
    // turns the winding round.
    const bool flipped = !m_offscreenOrientation;
    // Stays as it is for a cull face that is neither none, front nor back, so both sides are
    // culled.
    GLenum face = GL_FRONT_AND_BACK;
    if (state.cullFace == kFaceFront)
        face = flipped ? GL_BACK : GL_FRONT;
    else if (state.cullFace == kFaceBack)
        face = flipped ? GL_FRONT : GL_BACK;
    // Culling back faces in the view's framebuffer therefore sends GL_FRONT, while the same state
    // on a texture sends GL_BACK.
    gl.glCullFace(face);
}

// Bit 0x10 of the write mask is depth; the four bits below it belong to applyColorMask().
void Context3DDeviceGL::applyDepth(const DeviceRenderState& state)
{
    const int32_t mask = (state.writeMask & 0x10) ? 1 : 0;
    const int32_t enabled = state.target.depthAndStencil ? 1 : 0;
    if (state.depthCompare == m_cache.depthCompare && enabled == m_cache.depthEnabled && mask == m_cache.depthMask)
        return;
    m_cache.depthCompare = state.depthCompare;
    m_cache.depthEnabled = enabled;
    m_cache.depthMask = mask;
    const host::GlApi& gl = this->gl();
    // A test that always passes and writes nothing has no effect, so it is switched off. With
    // writing on it must stay enabled even for kAlways, because GL stores no depth while the test
    // is disabled.
    if (enabled && (state.depthCompare != kAlways || mask)) {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(compareFunction(state.depthCompare));
        gl.glDepthMask(mask ? GL_TRUE : GL_FALSE);
    } else {
        gl.glDisable(GL_DEPTH_TEST);
    }
}

// Mode 0 turns the test off, modes 1 and 2 use the back or the front actions for both faces, and
// any other mode sets each face by itself.
void Context3DDeviceGL::applyStencil(const DeviceRenderState& state)
{
    const host::GlApi& gl = this->gl();
    const int32_t mode = context3d_validation::stencilMode(state);
    if (mode == 0) {
        // Only the mode is recorded when the test goes off. Turning it on again is then a change
        // of mode, which sends every other value too.
        if (m_cache.stencilMode != 0) {
            gl.glDisable(GL_STENCIL_TEST);
            m_cache.stencilMode = 0;
        }
        return;
    }
    if (mode == m_cache.stencilMode && state.stencilReference == m_cache.stencilReference &&
        state.stencilReadMask == m_cache.stencilReadMask && state.stencilWriteMask == m_cache.stencilWriteMask &&
        state.stencilBack == m_cache.stencilBack && state.stencilFront == m_cache.stencilFront)
        return;
    m_cache.stencilMode = mode;
    m_cache.stencilReference = state.stencilReference;
    m_cache.stencilReadMask = state.stencilReadMask;
    m_cache.stencilWriteMask = state.stencilWriteMask;
    m_cache.stencilBack = state.stencilBack;
    m_cache.stencilFront = state.stencilFront;
    gl.glEnable(GL_STENCIL_TEST);
    gl.glStencilMask(state.stencilWriteMask);
    // The three actions go in GL's order: stencil test failed, depth test failed, both passed.
    const auto apply = [&](GLenum face, const DeviceStencilFace& actions) {
        gl.glStencilFuncSeparate(face, compareFunction(actions.compare), state.stencilReference,
                                 state.stencilReadMask);
        gl.glStencilOpSeparate(face, stencilAction(actions.depthPassStencilFail), stencilAction(actions.depthFail),
                               stencilAction(actions.bothPass));
    };
    // One set of actions serves both of GL's faces here, so the flip of the view makes no
    // difference.
    if (mode == 1 || mode == 2) {
        const DeviceStencilFace& actions = mode == 1 ? state.stencilBack : state.stencilFront;
        gl.glStencilFunc(compareFunction(actions.compare), state.stencilReference, state.stencilReadMask);
        gl.glStencilOp(stencilAction(actions.depthPassStencilFail), stencilAction(actions.depthFail),
                       stencilAction(actions.bothPass));
        return;
    }
    // The view's framebuffer is flipped: its front faces are GL's back ones.
    const bool flipped = !m_offscreenOrientation;
    apply(flipped ? GL_FRONT : GL_BACK, state.stencilBack);
    apply(flipped ? GL_BACK : GL_FRONT, state.stencilFront);
}

void Context3DDeviceGL::applyColorMask(const DeviceRenderState& state)
{
    const uint32_t mask = state.writeMask & 0xf;
    if (mask == m_cache.colorMask)
        return;
    m_cache.colorMask = mask;
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha: a write mask of 0x17 leaves 7, which
    // writes colour but keeps alpha.
    gl().glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

// Walks the streams in use, binds each one's storage and describes it to GL, skipping what the
// attribute records show as already set. Arrays that an earlier draw enabled and this one doesn't
// use are disabled at the end.
void Context3DDeviceGL::bindAttributes(const DeviceRenderState& state)
{
    const host::GlApi& gl = this->gl();
    if (m_cache.attributesUnset) {
        // Without an enabled array an attribute reads this constant, so an input with no stream
        // gets 0, 0, 0, 1.
        for (int32_t index = 0; index < m_maxVertexAttribs; ++index)
            gl.glVertexAttrib4f(GLuint(index), 0, 0, 0, 1);
        m_cache.attributesUnset = false;
    }
    int32_t next = 0;
    for (const DeviceVertexStream& stream : state.streams) {
        if (!stream.buffer || stream.format == 0)
            continue;
        // Attributes are numbered by streams in use, not by slot: with slots 0 and 2 filled, slot
        // 2 becomes attribute 1.
        const int32_t index = next++;
        auto* buffer = static_cast<Context3DVertexBufferGL*>(stream.buffer);
        GLAttributeRecord& record = m_cache.attributes[index];
        // An index beyond what the GPU offers is still counted and recorded, but no attribute call
        // is made for it.
        const bool usable = index < m_maxVertexAttribs;
        GLBufferStorage& storage = buffer->storage();
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(stream.byteOffset));
        const bool rebind = m_adrenoRebind && m_programSwitched;
        if (storage.inBufferObject()) {
            if (m_cache.arrayBuffer != buffer->id() || rebind) {
                gl.glBindBuffer(GL_ARRAY_BUFFER, storage.name());
                m_cache.arrayBuffer = buffer->id();
            }
            storage.flushPending(gl);
        } else {
            if (m_cache.arrayBuffer != 0) {
                gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
                m_cache.arrayBuffer = 0;
            }
            // For client memory the pointer is a real address, which GL accepts only with no array
            // buffer bound.
            pointer = storage.clientMemory() + stream.byteOffset;
        }
        if (!record.enabled) {
            if (usable)
                gl.glEnableVertexAttribArray(GLuint(index));
            record.enabled = true;
        }
        const bool bytes = stream.format == kBytes4;
        // Formats other than four bytes hold 16 for each float, so 48 means 3 components. The byte
        // format is normalised, which turns 255 into 1.0.
        const int32_t components = bytes ? 4 : stream.format / 16;
        const GLenum type = bytes ? GL_UNSIGNED_BYTE : GL_FLOAT;
        const int32_t stride = buffer->dwordsPerVertex() * 4;
        // The buffer's id has to be part of the comparison: two buffers may share offset, layout
        // and stride, yet GL ties the pointer to the buffer bound at the time of the call.
        if (!rebind && record.pointer == pointer && record.components == components && record.type == type &&
            record.normalized == bytes && record.stride == stride && record.bufferId == buffer->id())
            continue;
        record.pointer = pointer;
        record.components = components;
        record.type = type;
        record.normalized = bytes;
        record.stride = stride;
        record.bufferId = buffer->id();
        if (!usable)
            continue;
        gl.glVertexAttribPointer(GLuint(index), components, type, bytes ? GL_TRUE : GL_FALSE, stride, pointer);
        if (buffer->instancesPerElement() != 0 && gl.glVertexAttribDivisor)
            gl.glVertexAttribDivisor(GLuint(index), GLuint(buffer->instancesPerElement()));
    }
    for (int32_t index = next; index < kStreams; ++index) {
        GLAttributeRecord& record = m_cache.attributes[index];
        if (!record.enabled)
            continue;
        if (index < m_maxVertexAttribs)
            gl.glDisableVertexAttribArray(GLuint(index));
        // An empty record makes the next use of this index enable the array and send its pointer
        // again.
        record = GLAttributeRecord{};
    }
}

// The constants go out after glUseProgram because GL writes uniforms into the program in use. The
// y flip is 1 for the view's framebuffer and -1 elsewhere, in line with the orientation
// executeDraw() chose.
void Context3DDeviceGL::applyProgram(const DeviceRenderState& state)
{
    auto* program = static_cast<Context3DProgramGL*>(state.program);
    const host::GlApi& gl = this->gl();
    if (m_cache.program != program->id()) {
        gl.glUseProgram(program->linked()->programName());
        m_cache.program = program->id();
    }
    program->sendFragmentConstants(gl, state.fragmentConstants);
    program->sendVertexConstants(gl, state.vertexConstants);
    program->sendYFlip(gl, m_offscreenOrientation ? -1.0f : 1.0f);
}

void Context3DDeviceGL::applyScissor(const DeviceRenderState& state)
{
    const DeviceScissor& scissor = state.scissor;
    const DeviceScissor& cached = m_cache.scissor;
    if (scissor.x == cached.x && scissor.y == cached.y && scissor.width == cached.width &&
        scissor.height == cached.height)
        return;
    m_cache.scissor = scissor;
    const host::GlApi& gl = this->gl();
    // A rectangle without area means no scissor at all, not an empty one.
    if (scissor.width < 1 || scissor.height < 1) {
        gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    const double scale = double(state.target.scaleX) * double(state.target.scaleY);
    // The edges are rounded rather than the size, so neighbours stay flush. At scale 1.5, x 1 with
    // width 1 covers 2 to 3, and the next rectangle at x 2 starts at 3. The sums are made in 64
    // bits so that large values can't overflow.
    int64_t x0 = roundEven(scissor.x * scale);
    int64_t y0 = roundEven(scissor.y * scale);
    int64_t x1 = roundEven((int64_t(scissor.x) + scissor.width) * scale);
    int64_t y1 = roundEven((int64_t(scissor.y) + scissor.height) * scale);
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, state.target.width);
    y1 = std::min<int64_t>(y1, state.target.height);
    // Clamping can push the edges past each other: x 900 in a target 800 wide gives x0 900 and x1
    // 800. GL rejects a negative size, so such a rectangle becomes the empty one.
    if (x0 == kEmptyMarker || x1 < x0 || y1 < y0)
        x0 = y0 = x1 = y1 = kEmptyMarker;
    gl.glEnable(GL_SCISSOR_TEST);
    if (m_offscreenOrientation) {
        gl.glScissor(GLint(x0), GLint(y0), GLsizei(x1 - x0), GLsizei(y1 - y0));
    } else {
        const int64_t oy = m_surface->viewportY();
        // GL counts rows from the bottom while the rectangle counts from the top. In a target 600
        // high, rows 10 to 60 start at 540 above the viewport's origin.
        gl.glScissor(GLint(x0 + m_surface->viewportX()), GLint(oy + state.target.height - y1), GLsizei(x1 - x0),
                     GLsizei(y1 - y0));
    }
}

} // namespace coreplayer
