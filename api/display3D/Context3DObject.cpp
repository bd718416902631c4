#include "api/display3D/Context3DObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/ApiIndices.h"
#include "api/display3D/Context3DEnumerations.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/geom/Matrix3DObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DDeviceNull.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/Context3DValidation.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "vm/builtins/bytes/ByteArrayInUseScope.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::Atom;
using razuvez::MethodEnv;

namespace {

constexpr int32_t kErrTooManyDrawCalls = 3690;
constexpr int32_t kErrBadInputSize = 3669;
constexpr int32_t kErrNonNegative = 2027;
constexpr int32_t kErrStandardExtended = 3787;
constexpr int32_t kErrBackBufferWidth = 3780;
constexpr int32_t kErrBackBufferHeight = 3781;
constexpr int32_t kErrDepthAndStencilMismatch = 3709;
constexpr int32_t kFirstRangeCheckVersion = 30;
constexpr int32_t kRegisterBytes = 16;

PlayerToplevel* playerToplevel(MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel());
}

using Decimal = Context3DErrorSink::Decimal;

DeviceResource* resourceOf(Display3DResourceObject* object)
{
    return object ? object->holder.resource() : nullptr;
}

} // namespace

Context3DObject::Context3DObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate), m_device(std::make_unique<Context3DDeviceNull>())
{
}

Context3DObject::~Context3DObject()
{
    stopAsyncWork();
    while (!m_textureWork.empty())
        removeTextureWork(m_textureWork.back());
    unbindOwner();
    m_device->teardown();
}

razuvez::VmObject* Context3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Context3DObject>(classObject);
}

// ---- Binding, async work and disposal ---------------------------------------------

void Context3DObject::bindDevice(Context3DOwner* owner, std::unique_ptr<Context3DDevice> device,
                                 uint64_t compatibilityFlags)
{
    m_device->teardown();
    m_device = std::move(device);
    m_device->setCore(PlayerToplevel::from(toplevel())->playerCore());
    m_device->setCompatibility(Context3DCompatibility::fromFlags(compatibilityFlags));
    if (owner != m_owner) {
        unbindOwner();
        m_owner = owner;
        if (owner)
            owner->m_boundContexts.push_back(this);
    }
    m_disposed = false;
    m_driverInfoState = 0;
    Context3DTelemetry* telemetry = this->telemetry();
    if (telemetry && telemetry->isActive()) {
        std::string info;
        m_device->driverInfo(info);
        telemetry->sendText(".platform.3d.driverinfo", info.c_str());
    }
}

void Context3DObject::unbindOwner()
{
    if (Context3DOwner* owner = m_owner) {
        m_owner = nullptr;
        std::erase(owner->m_boundContexts, this);
    }
}

void Context3DObject::addTextureWork(Context3DTextureWork* work)
{
    if (work->m_context == this)
        return;
    if (work->m_context)
        work->m_context->removeTextureWork(work);
    work->m_context = this;
    m_textureWork.push_back(work);
}

void Context3DObject::removeTextureWork(Context3DTextureWork* work)
{
    if (work->m_context != this)
        return;
    work->m_context = nullptr;
    std::erase(m_textureWork, work);
}

void Context3DObject::stopAsyncWork()
{
    for (Context3DTextureWork* work : m_textureWork)
        work->stopUploads();
}

void Context3DObject::completeAsyncUploads()
{
    // By index over the list itself: a completion may raise (a long jump
    // that skips destructors) or change the list, even unlist itself.
    size_t i = 0;
    while (i < m_textureWork.size()) {
        Context3DTextureWork* work = m_textureWork[i];
        const bool remains = work->completeUploads();
        if (i < m_textureWork.size() && m_textureWork[i] == work) {
            if (remains)
                ++i;
            else
                removeTextureWork(work);
        } else if (!remains && std::ranges::find(m_textureWork, work) != m_textureWork.end()) {
            removeTextureWork(work);
        }
    }
}

void Context3DObject::dispose(bool recreate, MethodEnv* env)
{
    stopAsyncWork();
    m_device->finishPendingWork();
    m_disposed = true;
    auto standBy = std::make_unique<Context3DDeviceNull>();
    standBy->setCore(PlayerToplevel::from(toplevel())->playerCore());
    standBy->inheritTelemetry(*m_device);
    m_device->teardown();
    m_device = std::move(standBy);
    if (!m_device->initialize())
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrOperationFailed, {});
    if (Context3DOwner* owner = m_owner) {
        unbindOwner();
        owner->contextDisposed(*this, recreate);
    }
}

void Context3DObject::disposeNative(Context3DObject* self, bool recreate, MethodEnv* env)
{
    self->dispose(recreate, env);
}

// ---- Gates, checked commands and call records ---------------------------------------

void Context3DObject::checkNotDisposed(MethodEnv* env) const
{
    if (m_disposed)
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrDisposed, {});
}

bool Context3DObject::passesQuietGate(MethodEnv* env) const
{
    if (!m_disposed)
        return true;
    if (m_enableErrorChecking)
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrDisposed, {});
    return false;
}

void Context3DObject::raiseCommandFailure(MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    DeviceRenderState& state = const_cast<DeviceRenderState&>(m_device->state());
    context3d_validation::validateState(*m_device, state, &errors);
    errors.raise(Context3DErrorSink::kError, kErrOperationFailed, {});
}

Context3DTelemetry* Context3DObject::telemetry() const { return m_device->telemetry(); }

// ---- Getters --------------------------------------------------------------------------

razuvez::String* Context3DObject::driverInfo(Context3DObject* self, MethodEnv* env)
{
    PlayerVmCore* core = playerToplevel(env)->playerCore();
    if (self->m_disposed) {
        self->m_driverInfoState = 2;
        self->m_driverInfoText = "Disposed";
        return core->newStringFromUtf8CString("Disposed");
    }
    if (self->m_driverInfoState != 1) {
        std::string text;
        self->m_device->driverInfo(text);
        const int32_t state = self->m_owner ? self->m_owner->displayState() : -1;
        static constexpr const char* kProfileSuffixes[] = {" (Baseline Constrained)", "", " (Baseline Extended)",
                                                           " (Standard Constrained)", " (Standard)",
                                                           " (Standard Extended)", " (Enhanced)"};
        const int32_t profile = self->m_device->profile();
        if (state == 0 || state == 1 || state == 4 || state == 5)
            text += " (Embedded)";
        else if ((state == 2 || state == 3) && profile >= 0 && profile < int32_t(std::size(kProfileSuffixes)))
            text += kProfileSuffixes[profile];
        self->m_driverInfoText = text;
        self->m_driverInfoState = 1;
    }
    return core->newStringFromUtf8(self->m_driverInfoText.data(), int32_t(self->m_driverInfoText.size()));
}

Atom Context3DObject::profile(Context3DObject* self, MethodEnv* env)
{
    razuvez::String* name = context3d_enums::profileName(env, self->m_device->profile());
    return name ? name->toAtom() : razuvez::nullObjectAtom;
}

double Context3DObject::totalGPUMemory(Context3DObject* self, MethodEnv*)
{
    return self->m_device->totalGPUMemory();
}

bool Context3DObject::getEnableErrorChecking(Context3DObject* self, MethodEnv*)
{
    return self->m_enableErrorChecking;
}

void Context3DObject::setEnableErrorChecking(Context3DObject* self, bool value, MethodEnv*)
{
    self->m_enableErrorChecking = value;
}

int32_t Context3DObject::backBufferWidth(Context3DObject* self, MethodEnv*)
{
    return self->m_backBufferConfigured && !self->m_disposed ? self->m_device->backBufferWidth() : 0;
}

int32_t Context3DObject::backBufferHeight(Context3DObject* self, MethodEnv*)
{
    return self->m_backBufferConfigured && !self->m_disposed ? self->m_device->backBufferHeight() : 0;
}

int32_t Context3DObject::maxBackBufferWidth(Context3DObject* self, MethodEnv*)
{
    return int32_t(self->m_device->effectiveMaxBackBufferWidth());
}

int32_t Context3DObject::maxBackBufferHeight(Context3DObject* self, MethodEnv*)
{
    return int32_t(self->m_device->effectiveMaxBackBufferHeight());
}

void Context3DObject::setMaxBackBufferSide(int32_t value, bool width)
{
    int32_t side = std::max(value, 0);
    if (m_backBufferConfigured && !m_disposed && m_backBufferRequest) {
        // The configured back buffer stays within the limit.
        const int32_t requested = width ? m_backBufferRequest->width : m_backBufferRequest->height;
        side = std::max(side, requested);
    }
    if (width)
        m_device->setMaxBackBufferWidth(uint32_t(side));
    else
        m_device->setMaxBackBufferHeight(uint32_t(side));
}

void Context3DObject::setMaxBackBufferWidth(Context3DObject* self, int32_t value, MethodEnv*)
{
    self->setMaxBackBufferSide(value, true);
}

void Context3DObject::setMaxBackBufferHeight(Context3DObject* self, int32_t value, MethodEnv*)
{
    self->setMaxBackBufferSide(value, false);
}

// ---- Back buffer ------------------------------------------------------------------------

void Context3DObject::configureBackBuffer(Context3DObject* self, int32_t width, int32_t height, int32_t antiAlias,
                                          bool enableDepthAndStencil, bool bestResolution,
                                          bool bestResolutionOnZoom, MethodEnv* env)
{
    if (!playerToplevel(env)->playerCore()->player()->depthAndStencil(enableDepthAndStencil))
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrDepthAndStencilMismatch, {});
    self->checkNotDisposed(env);
    self->m_backBufferRequest = BackBufferRequest{width,          height,         std::clamp(antiAlias, 0, 8),
                                                  enableDepthAndStencil, bestResolution, bestResolutionOnZoom};
    self->applyBackBufferRequest(env);
    Context3DScriptErrors errors(env);
    const Context3DDevice& device = *self->m_device;
    if (errors.swfVersion() >= kFirstRangeCheckVersion) {
        if (!self->m_backBufferWidthInRange) {
            const Decimal maximum(device.effectiveMaxBackBufferWidth());
            errors.raise(Context3DErrorSink::kError, kErrBackBufferWidth, {"32", maximum});
        }
        if (!self->m_backBufferHeightInRange) {
            const Decimal maximum(device.effectiveMaxBackBufferHeight());
            errors.raise(Context3DErrorSink::kError, kErrBackBufferHeight, {"32", maximum});
        }
    }
    if (!self->m_backBufferConfigured)
        errors.raise(Context3DErrorSink::kError, kErrBadInputSize, {});
}

void Context3DObject::applyBackBufferRequest(MethodEnv* env)
{
    const BackBufferRequest& request = *m_backBufferRequest;
    m_device->finishPendingWork();
    m_contentScale[0] = m_contentScale[1] = m_contentScale[2] = 1.0f;
    const int64_t maxW = m_device->effectiveMaxBackBufferWidth();
    const int64_t maxH = m_device->effectiveMaxBackBufferHeight();
    int64_t w = request.width;
    int64_t h = request.height;
    float stage[3] = {1.0f, 1.0f, 1.0f};
    const bool wantsScale = request.bestResolution || request.bestResolutionOnZoom;
    if (w <= maxW && h <= maxH && wantsScale && m_owner && m_owner->stageScale(stage)) {
        const auto setComponent = [this](int32_t i, float value) {
            if (value > 0 && value != m_contentScale[i]) {
                m_contentScale[i] = value;
                m_contentScale[2] = m_contentScale[0] * m_contentScale[1];
            }
        };
        if (request.bestResolution)
            setComponent(0, stage[0]);
        if (request.bestResolutionOnZoom) {
            const int64_t w1 = std::lrint(double(request.width) * m_contentScale[2]);
            const int64_t h1 = std::lrint(double(request.height) * m_contentScale[2]);
            if (w1 > maxW || h1 > maxH) {
                setComponent(0, w1 < h1 ? float(maxH) / float(request.height) : float(maxW) / float(request.width));
            } else {
                setComponent(1, stage[1]);
                const int64_t w2 = std::lrint(double(request.width) * m_contentScale[2]);
                const int64_t h2 = std::lrint(double(request.height) * m_contentScale[2]);
                if (w2 > maxW || h2 > maxH)
                    setComponent(1, w2 < h2 ? float(maxH) / float(h1) : float(maxW) / float(w1));
                else if (w2 < 32 || h2 < 32)
                    setComponent(1, w2 <= h2 ? 32.0f / float(w1) : 32.0f / float(h1));
            }
        }
        w = std::lrint(double(request.width) * m_contentScale[2]);
        h = std::lrint(double(request.height) * m_contentScale[2]);
    }
    const int32_t width = int32_t(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
    const int32_t height = int32_t(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
    const float scale[2] = {m_contentScale[0], m_contentScale[1]};
    m_backBufferConfigured =
        m_device->configureBackBuffer(width, height, request.antiAlias, request.depthAndStencil, scale);
    recordCall<Context3D_configureBackBufferRecord>(telemetry(), ".3d.as.Context3D.configureBackBuffer", width, height,
                                                    request.antiAlias, request.depthAndStencil);
    m_backBufferWidthInRange = width >= 32 && width <= maxW;
    m_backBufferHeightInRange = height >= 32 && height <= maxH;
    if (m_owner)
        m_owner->refreshLayer(env);
}

// ---- Commands -----------------------------------------------------------------------------

void Context3DObject::clear(Context3DObject* self, double red, double green, double blue, double alpha, double depth,
                            uint32_t stencil, uint32_t mask, MethodEnv* env)
{
    if (!self->passesQuietGate(env))
        return;
    const double clearDepth = std::isnan(depth) ? 1.0 : std::clamp(depth, 0.0, 1.0);
    const uint8_t clearStencil = uint8_t(std::min<uint32_t>(stencil, 255));
    recordCall<Context3D_clearRecord>(self->telemetry(), ".3d.as.Context3D.clear", red, green, blue, alpha, clearDepth,
                                      uint32_t(clearStencil), mask);
    const bool checking = self->m_enableErrorChecking;
    if (!self->m_device->clear(clearStencil, uint8_t(mask), checking, float(red), float(green), float(blue),
                               float(alpha), float(clearDepth)) &&
        checking)
        self->raiseCommandFailure(env);
}

void Context3DObject::runCheckedDraw(Display3DResourceObject* indexBuffer, int32_t numTriangles, int32_t firstIndex,
                                     int32_t numInstances, bool instanced, MethodEnv* env)
{
    if (!m_device->countDrawCall()) {
        if (m_enableErrorChecking)
            Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrTooManyDrawCalls, {});
        return;
    }
    if (instanced)
        recordCall<Context3D_drawTrianglesInstancedRecord>(telemetry(), ".3d.as.Context3D.drawTrianglesInstanced",
                                                           RecordedObject{indexBuffer}, numInstances, firstIndex,
                                                           numTriangles);
    else
        recordCall<Context3D_drawTrianglesRecord>(telemetry(), ".3d.as.Context3D.drawTriangles",
                                                  RecordedObject{indexBuffer}, firstIndex, numTriangles);
    const bool checking = m_enableErrorChecking;
    auto* deviceBuffer = static_cast<DeviceIndexBuffer*>(resourceOf(indexBuffer));
    if (!m_device->drawTriangles(deviceBuffer, numTriangles, firstIndex, checking, numInstances, instanced) &&
        checking)
        raiseCommandFailure(env);
}

void Context3DObject::drawTriangles(Context3DObject* self, Display3DResourceObject* indexBuffer, int32_t firstIndex,
                                    int32_t numTriangles, MethodEnv* env)
{
    if (!self->passesQuietGate(env))
        return;
    playerToplevel(env)->checkNotNull(indexBuffer, "indexBuffer");
    self->runCheckedDraw(indexBuffer, numTriangles, firstIndex, 0, false, env);
}

void Context3DObject::drawTrianglesInstanced(Context3DObject* self, Display3DResourceObject* indexBuffer,
                                             int32_t numInstances, int32_t firstIndex, int32_t numTriangles,
                                             MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    if (numInstances < 0) {
        const Decimal got(numInstances);
        errors.raise(Context3DErrorSink::kRangeError, kErrNonNegative, {"numInstances", got});
    }
    if (self->m_device->profile() < device3d::kStandardExtended)
        errors.raise(Context3DErrorSink::kError, kErrStandardExtended, {});
    if (!self->passesQuietGate(env))
        return;
    playerToplevel(env)->checkNotNull(indexBuffer, "indexBuffer");
    self->runCheckedDraw(indexBuffer, numTriangles, firstIndex, numInstances, true, env);
}

void Context3DObject::present(Context3DObject* self, MethodEnv* env)
{
    if (!self->passesQuietGate(env))
        return;
    Context3DScriptErrors errors(env);
    self->m_device->reportResourceMetrics();
    bool recomposite = false;
    self->m_device->prePresent(self->m_enableErrorChecking, &errors, recomposite);
    recordCall<Context3D_presentRecord>(self->telemetry(), ".3d.as.Context3D.present");
    // Last: the owner may dispose this context, and with it the device.
    if (self->m_owner)
        self->m_owner->afterPresent(*self->m_device, recomposite);
}

// ---- State setters -------------------------------------------------------------------------

void Context3DObject::setFillMode(Context3DObject* self, razuvez::String* mode, MethodEnv* env)
{
    self->m_device->setFillMode(context3d_enums::fillMode(env, mode));
}

void Context3DObject::setVertexBufferAt(Context3DObject* self, int32_t index, Display3DResourceObject* buffer,
                                        int32_t bufferOffset, razuvez::String* format, MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    auto* vertices = static_cast<DeviceVertexBuffer*>(resourceOf(buffer));
    int32_t offset = 0;
    int32_t formatCode = 0;
    if (vertices && vertices->device()) {
        offset = bufferOffset;
        formatCode = context3d_enums::vertexFormat(env, format);
        self->m_device->setVertexStream(index, vertices, offset, formatCode, &errors);
    } else {
        self->m_device->setVertexStream(index, nullptr, 0, 0, &errors);
    }
    recordCall<Context3D_setVertexBufferAtRecord>(self->telemetry(), ".3d.as.Context3D.setVertexBufferAt", index,
                                                  RecordedObject{buffer}, offset, formatCode);
}

void Context3DObject::setProgram(Context3DObject* self, Display3DResourceObject* program, MethodEnv*)
{
    self->m_device->setProgram(static_cast<DeviceProgram*>(resourceOf(program)));
    recordCall<Context3D_setProgramRecord>(self->telemetry(), ".3d.as.Context3D.setProgram", RecordedObject{program});
}

void Context3DObject::setProgramConstantsFromVector(Context3DObject* self, razuvez::String* programType,
                                                    int32_t firstRegister, razuvez::DoubleVectorObject* data,
                                                    int32_t numRegisters, MethodEnv* env)
{
    playerToplevel(env)->checkNotNull(data, "data");
    int32_t registers = int32_t(std::min<uint32_t>(data->getLength() / 4, INT32_MAX));
    if (numRegisters >= 0) {
        if (registers < numRegisters)
            Context3DScriptErrors(env).raise(Context3DErrorSink::kRangeError, kErrBadInputSize, {});
        registers = numRegisters;
    }
    const int32_t type = context3d_enums::programType(env, programType);
    // On the stack: the device's range check may raise. A count beyond the
    // largest register file fails that check before anything is read.
    double values[device3d::kVertexRegisters * 4];
    const uint32_t copied = uint32_t(std::min(registers, device3d::kVertexRegisters)) * 4;
    for (uint32_t i = 0; i < copied; ++i)
        values[i] = razuvez::DoubleVectorObject::getAtUint(data, i);
    Context3DScriptErrors errors(env);
    self->m_device->setProgramConstants(type, firstRegister, values, registers, &errors);
    // Four doubles a register, of those the device took.
    recordCall<Context3D_setProgramConstantsDoubleRecord>(
        self->telemetry(), ".3d.as.Context3D.setProgramConstantsDouble", type, uint32_t(firstRegister),
        TelemetryBytes{values, copied * sizeof(double)}, uint32_t(registers));
}

void Context3DObject::setProgramConstantsFromMatrix(Context3DObject* self, razuvez::String* programType,
                                                    int32_t firstRegister, Matrix3DObject* matrix, bool transposed,
                                                    MethodEnv* env)
{
    playerToplevel(env)->checkNotNull(matrix, "matrix");
    const int32_t type = context3d_enums::programType(env, programType);
    // Register k takes raw values 4k to 4k + 3, or transposed k, 4 + k,
    // 8 + k and 12 + k.
    const float* raw = matrix->rawData();
    float registers[16];
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t c = 0; c < 4; ++c)
            registers[k * 4 + c] = transposed ? raw[c * 4 + k] : raw[k * 4 + c];
    }
    Context3DScriptErrors errors(env);
    self->m_device->setProgramConstants(type, firstRegister, registers, 4, &errors);
    recordCall<Context3D_setProgramConstantsRecord>(self->telemetry(), ".3d.as.Context3D.setProgramConstants", type,
                                                    uint32_t(firstRegister), TelemetryBytes{registers, sizeof registers},
                                                    4u);
}

void Context3DObject::setProgramConstantsFromByteArray(Context3DObject* self, razuvez::String* programType,
                                                       int32_t firstRegister, int32_t numRegisters,
                                                       razuvez::ByteArrayObject* data, uint32_t offset,
                                                       MethodEnv* env)
{
    playerToplevel(env)->checkNotNull(data, "data");
    const int32_t type = context3d_enums::programType(env, programType);
    Context3DScriptErrors errors(env);
    razuvez::ByteArray& array = data->byteArray();
    // In 64 bits, so that no register count wraps the size; a negative
    // count reads as a huge unsigned one and fails.
    const uint64_t needed = uint64_t(uint32_t(numRegisters)) * kRegisterBytes;
    const auto fits = [&] { return offset < array.length() && uint64_t(array.length() - offset) >= needed; };
    if (!fits())
        errors.raise(Context3DErrorSink::kRangeError, kErrBadInputSize, {});
    // The registers are copied while the array is held in use (a shareable
    // one is refused), its length checked again under the hold; the device
    // reads the copy. A count beyond the largest register file fails the
    // device's range check before anything is read.
    float registers[device3d::kVertexRegisters * 4];
    const size_t copied = size_t(std::min(numRegisters, device3d::kVertexRegisters)) * kRegisterBytes;
    bool stillFits = false;
    razuvez::ByteArrayInUseScope::run(array, [&] {
        stillFits = fits();
        if (stillFits)
            std::memcpy(registers, array.dataPointer() + offset, copied);
    });
    if (!stillFits)
        errors.raise(Context3DErrorSink::kRangeError, kErrBadInputSize, {});
    self->m_device->setProgramConstants(type, firstRegister, registers, numRegisters, &errors);
    recordCall<Context3D_setProgramConstantsRecord>(self->telemetry(), ".3d.as.Context3D.setProgramConstants", type,
                                                    uint32_t(firstRegister), TelemetryBytes{registers, copied},
                                                    uint32_t(numRegisters));
}

void Context3DObject::setStencilActions(Context3DObject* self, razuvez::String* face, razuvez::String* compare,
                                        razuvez::String* bothPass, razuvez::String* depthFail,
                                        razuvez::String* depthPassStencilFail, MethodEnv* env)
{
    const int32_t faceCode = context3d_enums::triangleFace(env, "triangleFace", face);
    const int32_t compareCode = context3d_enums::compareMode(env, "compareMode", compare);
    const int32_t bothPassCode = context3d_enums::stencilAction(env, "actionOnBothPass", bothPass);
    const int32_t depthFailCode = context3d_enums::stencilAction(env, "actionOnDepthFail", depthFail);
    const int32_t stencilFailCode =
        context3d_enums::stencilAction(env, "actionOnDepthPassStencilFail", depthPassStencilFail);
    self->m_device->setStencilActions(faceCode, compareCode, depthFailCode, stencilFailCode, bothPassCode);
    recordCall<Context3D_setStencilActionsRecord>(self->telemetry(), ".3d.as.Context3D.setStencilActions",
                                                  uint32_t(faceCode), uint32_t(compareCode), uint32_t(bothPassCode),
                                                  uint32_t(depthFailCode), uint32_t(stencilFailCode));
}

void Context3DObject::setStencilReferenceValue(Context3DObject* self, uint32_t reference, uint32_t readMask,
                                               uint32_t writeMask, MethodEnv*)
{
    self->m_device->setStencilReference(reference, readMask, writeMask);
    recordCall<Context3D_setStencilReferenceValueRecord>(self->telemetry(), ".3d.as.Context3D.setStencilReferenceValue",
                                                         reference, readMask, writeMask);
}

void Context3DObject::setDepthTest(Context3DObject* self, bool depthMask, razuvez::String* compare, MethodEnv* env)
{
    const int32_t compareCode = context3d_enums::compareMode(env, "passCompareMode", compare);
    self->m_device->setDepthTest(depthMask, compareCode);
    recordCall<Context3D_setDepthTestRecord>(self->telemetry(), ".3d.as.Context3D.setDepthTest", depthMask,
                                             compareCode);
}

void Context3DObject::setScissorRectangle(Context3DObject* self, RectangleObject* rectangle, MethodEnv*)
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (rectangle) {
        const SRECT corners = rectangle->toIntegerRect();
        x = corners.xmin;
        y = corners.ymin;
        width = corners.xmax - corners.xmin;
        height = corners.ymax - corners.ymin;
    }
    self->m_device->setScissor(x, y, width, height);
    recordCall<Context3D_setScissorRectangleRecord>(self->telemetry(), ".3d.as.Context3D.setScissorRectangle", x, y,
                                                    width, height);
}

void Context3DObject::setTextureInternal(Context3DObject* self, int32_t sampler, TextureBaseObject* texture,
                                         MethodEnv* env)
{
    Context3DScriptErrors errors(env);
    auto* deviceTexture = texture ? static_cast<DeviceTextureBase*>(texture->holder.resource()) : nullptr;
    self->m_device->setTexture(sampler, deviceTexture, &errors);
    recordCall<Context3D_setTextureAtRecord>(self->telemetry(), ".3d.as.Context3D.setTextureAt", sampler,
                                             RecordedObject{texture});
}

void Context3DObject::setSamplerStateAt(Context3DObject* self, int32_t sampler, razuvez::String* wrap,
                                        razuvez::String* filter, razuvez::String* mipFilter, MethodEnv* env)
{
    const int32_t wrapCode = context3d_enums::wrapMode(env, wrap);
    const int32_t filterCode = context3d_enums::textureFilter(env, filter);
    const int32_t mipCode = context3d_enums::mipFilter(env, mipFilter);
    Context3DScriptErrors errors(env);
    self->m_device->setSamplerState(sampler, wrapCode, filterCode, mipCode, &errors);
    recordCall<Context3D_setSamplerStateAtRecord>(self->telemetry(), ".3d.as.Context3D.setSamplerStateAt", sampler,
                                                  wrapCode, filterCode, mipCode);
}

void Context3DObject::setCulling(Context3DObject* self, razuvez::String* face, MethodEnv* env)
{
    const int32_t faceCode = context3d_enums::triangleFace(env, "triangleFaceToCull", face);
    self->m_device->setCulling(faceCode);
    recordCall<Context3D_setCullingRecord>(self->telemetry(), ".3d.as.Context3D.setCulling", uint32_t(faceCode));
}

void Context3DObject::setRenderToBackBuffer(Context3DObject* self, MethodEnv*)
{
    for (int32_t output = 0; output < device3d::kRenderTargets; ++output) {
        self->m_device->setRenderTarget(nullptr, false, 0, 0, output);
        recordCall<Context3D_setRenderToTextureRecord>(self->telemetry(), ".3d.as.Context3D.setRenderToTexture",
                                                       RecordedObject{nullptr}, false, 0u, 0u, uint32_t(output));
    }
}

void Context3DObject::setBlendFactors(Context3DObject* self, razuvez::String* source, razuvez::String* destination,
                                      MethodEnv* env)
{
    const int32_t sourceCode = context3d_enums::blendFactor(env, "sourceFactor", source);
    const int32_t destinationCode = context3d_enums::blendFactor(env, "destinationFactor", destination);
    self->m_device->setBlendFactors(sourceCode, destinationCode);
    recordCall<Context3D_setBlendFactorsRecord>(self->telemetry(), ".3d.as.Context3D.setBlendFactors", sourceCode,
                                                destinationCode);
}

void Context3DObject::setColorMask(Context3DObject* self, bool red, bool green, bool blue, bool alpha, MethodEnv*)
{
    self->m_device->setColorMask(red, green, blue, alpha);
    recordCall<Context3D_setColorMaskRecord>(self->telemetry(), ".3d.as.Context3D.setColorMask", red, green, blue,
                                             alpha);
}

} // namespace coreplayer::api
