/*
 * Carries a script's request for a 3D context from the call to a live device, then keeps the
 * layer's rectangle on the stage up to date. A request call validates its arguments and records
 * mode, profile and a pending flag; processPendingRequest later creates the device, binds it to a
 * new context object and raises context3DCreate, or raises an error event. Position, visibility
 * and context changes go through recomputeLayerRect, which invalidates the display list and moves
 * the view's layer. The view, reached through m_stage, is null until attachToStage has run, and
 * most methods then do nothing or return a default.
 */
#include "api/display3D/Dudud3AObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/StageObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/player/Dudud3ALayer.h"
#include "player/display/DisplayList.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/View.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

using razuvez::Atom;
using razuvez::MethodEnv;

namespace {

using Kind = Context3DErrorSink::Kind;
constexpr int32_t kErrInvalidArgument = 1508;
constexpr int32_t kErrNotAccepted = 2008;
constexpr int32_t kBaselineConstrained = 0;
constexpr int32_t kBaseline = 1;
constexpr int32_t kDisplayStateGpu = 2;
constexpr int32_t kDisplayStateDirect = 3;
constexpr double kLargestCoordinate = 8191;
constexpr double kSmallestCoordinate = -8192;
// The offscreen frame: CPU pixels the display list draws.
constexpr uint32_t kOffscreenFlags = 1 | 256;

// The values are not consecutive and follow no order, so callers must work with the looked-up
// number and not with a position in this table.
constexpr PlayerToplevel::EnumName kRenderModes[] = {{"auto", 0},      {"software", 1},   {"opengl", 2},
                                                     {"directx9", 3},  {"directx10", 6},  {"opengles2", 4},
                                                     {"empty", 23}};
constexpr PlayerToplevel::EnumName kProfiles[] = {{"baseline", 1},         {"baselineConstrained", 0},
                                                  {"baselineExtended", 2}, {"standardConstrained", 3},
                                                  {"standard", 4},         {"standardExtended", 5},
                                                  {"enhanced", 6}};
// By profile: the SWF version ceiling a request for it needs.
constexpr int32_t kProfileGates[] = {0, 0, 30, 42, 38, 44, 62};

// The gate table is indexed by the profile's number, not by its place in kProfiles.
// "standardConstrained" is 3, so it needs a ceiling of at least 42, while 0 and 1 need no more
// than 0. The index is not checked here: the profile must lie in 0 to 6.
bool profileAllowed(int32_t profile)
{
    return Context3DScriptErrors::swfVersionCeiling() >= kProfileGates[profile];
}

// Profiles up to and including the device's.
uint32_t profilesUpTo(int32_t deviceProfile)
{
    // Bit n stands for profile n. A device profile of 2 gives (2 << 2) - 1 = 7, that is bits 0, 1
    // and 2; a number outside 0 to 6 gives an empty mask, so nothing can be chosen from it.
    return deviceProfile >= 0 && deviceProfile <= 6 ? (2u << deviceProfile) - 1 : 0;
}

// Scans from the top bit down, so a mask of 11 (bits 0, 1 and 3) gives 3. An empty mask gives -1,
// which chooseProfile reports as failure.
int32_t highestProfile(uint32_t mask)
{
    for (int32_t profile = 6; profile >= 0; --profile) {
        if (mask & (1u << profile))
            return profile;
    }
    return -1;
}

PlayerToplevel* playerToplevel(MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }

[[noreturn]] void raise(MethodEnv* env, Kind kind, int32_t id, std::initializer_list<std::string_view> arguments = {})
{
    Context3DScriptErrors(env).raise(kind, id, arguments);
}

// A rectangle of zero width or height passes, as a hidden layer has one; an edge at the empty
// marker or edges in reversed order do not. A NaN edge fails too, because its comparison is false.
bool validRect(const double rect[4])
{
    for (int32_t i = 0; i < 4; ++i) {
        if (rect[i] == Dudud3AObject::kEmptyEdge)
            return false;
    }
    return rect[0] <= rect[2] && rect[1] <= rect[3];
}

} // namespace

Dudud3AObject::Dudud3AObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

Dudud3AObject::~Dudud3AObject()
{
    // The view's slot must not keep a Dudud3A that goes.
    if (View* shown = view(); shown && shown->dudud3AAt(m_layerIndex) == this)
        shown->clearDudud3A();
    // The slots are cleared after the view lookup above, since view() goes through m_stage.
    TVgc::GC::clearRCSlot(&m_context3D);
    TVgc::GC::clearRCSlot(&m_stage);
    TVgc::GC::clearRCSlot(&m_requestFlags);
}

razuvez::VmObject* Dudud3AObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Dudud3AObject>(classObject);
}

// Each collected reference this object holds has to be marked here as well as cleared in the
// destructor; a new reference field needs both.
bool Dudud3AObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_context3D);
    gc->markReference(m_stage);
    gc->markReference(m_requestFlags);
    return false;
}

void Dudud3AObject::attachToStage(StageObject* stage, int32_t layerIndex)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_stage, stage);
    m_layerIndex = layerIndex;
}

Context3DObject* Dudud3AObject::context() const { return static_cast<Context3DObject*>(m_context3D); }

// A context object alone is not enough: until its back buffer is configured there is no size to
// lay out, and a disposed one may still be held in m_context3D.
bool Dudud3AObject::contextLive() const
{
    Context3DObject* made = context();
    return made && made->backBufferConfigured() && !made->disposed();
}

View* Dudud3AObject::view() const { return m_stage ? static_cast<StageObject*>(m_stage)->view() : nullptr; }

// Gives null when this object is itself the first layer, so a layer is not compared with itself,
// and also when the first layer has no live context.
Context3DDevice* Dudud3AObject::firstLayerDevice() const
{
    View* shown = view();
    auto* first = shown ? static_cast<Dudud3AObject*>(shown->dudud3AAt(0)) : nullptr;
    return first && first != this && first->contextLive() ? &first->context()->device() : nullptr;
}

// Tested when a request is made and again when a lost context is to be made anew, since listeners
// can be removed in between.
bool Dudud3AObject::hasCreateListener()
{
    return hasListenersFor(core()->internLatin1("context3DCreate"), false);
}

// ---- Requests -------------------------------------------------------------------------

void Dudud3AObject::checkAgainstFirstLayer(bool baselineConstrainedRequested, MethodEnv* env) const
{
    // The first layer sets the terms for the others. If its device was cleared at the last
    // present, a further layer is refused when either side is baselineConstrained. The first layer
    // itself is exempt.
    if (m_layerIndex == 0)
        return;
    Context3DDevice* first = firstLayerDevice();
    if (first && first->clearedAtLastPresent()
        && (baselineConstrainedRequested || first->profile() == kBaselineConstrained))
        raise(env, Context3DErrorSink::kArgumentError, kErrCouldNotCreate);
}

// Records the caller's compatibility flags, because the context is bound later, when other code
// may be current; bindContext takes its player mask from them. An existing context is disposed and
// dropped at once, so scripts read null until the new one is bound.
void Dudud3AObject::beginRequest(MethodEnv* env)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_requestFlags, env->core()->currentContextFlags());
    m_requestPending = true;
    if (Context3DObject* made = context()) {
        made->dispose(true, env);
        TVgc::GC::writeBarrierRC(gc(), this, &m_context3D, nullptr);
    }
}

void Dudud3AObject::requestContext3D(Dudud3AObject* self, razuvez::String* renderMode, razuvez::String* profile,
                                     MethodEnv* env)
{
    if (!self->hasCreateListener())
        raise(env, Context3DErrorSink::kArgumentError, kErrNoCreateListener);
    PlayerToplevel* toplevel = playerToplevel(env);
    const int32_t mode = toplevel->lookupEnumString(kRenderModes, "renderMode", renderMode);
    // A null profile stands for baseline and skips the gate check.
    int32_t requested = kBaseline;
    if (profile) {
        requested = toplevel->lookupEnumString(kProfiles, "profile", profile);
        if (!profileAllowed(requested))
            raise(env, Context3DErrorSink::kArgumentError, kErrNotAccepted, {"profile"});
    }
    self->checkAgainstFirstLayer(requested == kBaselineConstrained, env);
    // A repeated call while a request is pending is accepted if mode, profile and compatibility
    // flags all match, and it then changes nothing. A pending profile-list request holds -1 as its
    // profile, a value no name in kProfiles has, so a call to this method cannot match it.
    if (!self->m_requestPending) {
        self->m_requestedRenderMode = mode;
        self->m_requestedProfile = requested;
        self->beginRequest(env);
    } else if (mode != self->m_requestedRenderMode || requested != self->m_requestedProfile
               || env->core()->currentContextFlags() != self->m_requestFlags) {
        raise(env, Context3DErrorSink::kArgumentError, kErrCouldNotCreate);
    }
    // An empty mask together with a profile of 0 or more tells processPendingRequest that one
    // profile was named, so it skips chooseProfile.
    self->m_profileMask = 0;
    recordCall<Dudud3A_requestContext3DRecord>(toplevel->playerCore()->playerTelemetry(),
                                               ".3d.as.Dudud3A.requestContext3D", uint32_t(mode), uint32_t(requested));
}

void Dudud3AObject::requestContext3DMatchingProfiles(Dudud3AObject* self, razuvez::ObjectVectorObject* profiles,
                                                     MethodEnv* env)
{
    // Unlike the single-profile request, this one refuses every call while a request is pending,
    // even one with the same list.
    if (self->m_requestPending)
        raise(env, Context3DErrorSink::kArgumentError, kErrCouldNotCreate);
    if (!self->hasCreateListener())
        raise(env, Context3DErrorSink::kArgumentError, kErrNoCreateListener);
    PlayerToplevel* toplevel = playerToplevel(env);
    if (!profiles)
        toplevel->playerCore()->throwFormattedError(toplevel->builtinClass(razuvez::Toplevel::kArgumentErrorClass),
                                                    kErrInvalidArgument,
                                                    {toplevel->playerCore()->newStringLatin1CString("profiles")});
    // With a list, the profile is -1 and the mask carries the choice; processPendingRequest tells
    // the two kinds of request apart by these fields.
    self->m_requestedRenderMode = kRenderModeAuto;
    self->m_requestedProfile = -1;
    self->m_profileMask = 0;
    const uint32_t count = profiles->getLength();
    for (uint32_t i = 0; i < count; ++i) {
        const Atom element = profiles->getByIndex(i);
        razuvez::String* name = razuvez::isStringAtom(element) ? razuvez::atomString(element) : nullptr;
        const int32_t profile = toplevel->lookupEnumString(kProfiles, "profile", name);
        // A profile above the version ceiling is dropped without an error, and a duplicate sets
        // the same bit again. At a ceiling of 30, "baseline" and "standard" leave a mask of 2,
        // baseline alone. An error comes if nothing is left, which includes an empty vector.
        if (profileAllowed(profile))
            self->m_profileMask |= 1u << profile;
    }
    if (self->m_profileMask == 0)
        raise(env, Context3DErrorSink::kArgumentError, kErrNotAccepted, {"profiles"});
    if (self->m_layerIndex != 0) {
        self->checkAgainstFirstLayer(false, env);
        Context3DDevice* first = self->firstLayerDevice();
        // Bit 0 is baselineConstrained, which may not join a first layer that is already drawing.
        // If it was the sole entry, the mask goes from 1 to 0 and the request still starts, to end
        // in the error event.
        if (first && first->clearedAtLastPresent())
            self->m_profileMask &= ~1u;
    }
    self->beginRequest(env);
}

// ---- The tick's step --------------------------------------------------------------------

void Dudud3AObject::dispatchNotAvailable()
{
    // Cleared before the event goes out, so a listener that requests again from its handler is not
    // turned down for a pending request.
    m_requestPending = false;
    EventRaising::dispatchErrorEventById(this, core()->internLatin1("error"), false, false, kErrNotAvailable);
}

// Picks the highest profile that both the device and the list hold. With a device at 2 and a mask
// of 10 (bits 1 and 3), 7 & 10 = 2, so baseline is set. With no bit in common it returns false and
// the caller gives up the device.
bool Dudud3AObject::chooseProfile(Context3DDevice& device) const
{
    const int32_t chosen = highestProfile(profilesUpTo(device.profile()) & m_profileMask);
    device.setProfile(chosen);
    return chosen >= 0;
}

void Dudud3AObject::processPendingRequest(View& shown)
{
    if (m_requestPending) {
        const int32_t state = shown.displayState();
        CorePlayer* player = shown.player();
        // Without a player, in CPU rendering, or in a display state other than gpu or direct, the
        // mode the script asked for is replaced by software before the device is created.
        if (!player || player->renderMode() == CorePlayer::kRenderCpu
            || (state != kDisplayStateGpu && state != kDisplayStateDirect))
            m_requestedRenderMode = kRenderModeSoftware;
        bool tryAgain = false;
        std::unique_ptr<Context3DDevice> device(
            player ? player->createContext3DDevice(&shown, m_requestedRenderMode, m_requestedProfile, tryAgain,
                                                   m_layerIndex)
                   : nullptr);
        // The pending flag stays set here, so the next call makes a fresh attempt with the same
        // request and no event is raised yet.
        if (!device && tryAgain)
            return;
        // A profile list that a secondary layer emptied leaves no choice the
        // request may make: the device's own profile would pass by the gates.
        const bool noChoice = m_requestedProfile < 0 && m_profileMask == 0;
        // The order of the tests matters: the device must exist before initialize() runs, and must
        // be initialized before chooseProfile reads and sets its profile. A failure after creation
        // still needs the explicit teardown below.
        if (!device || noChoice || !device->initialize() || (m_profileMask != 0 && !chooseProfile(*device))) {
            if (device)
                device->teardown();
            dispatchNotAvailable();
            return;
        }
        device->setBackgroundWorkers(BackgroundWorkerPool::current());
        bindContext(std::move(device));
    }
    // Reached on calls with no pending request as well, and directly after a successful bind.
    if (Context3DObject* made = context())
        made->completeAsyncUploads();
}

void Dudud3AObject::bindContext(std::unique_ptr<Context3DDevice> device)
{
    razuvez::VmObject* made = nullptr;
    // Constructing the context runs class code that can throw, and no script called us to catch
    // it, so it runs inside reported(). On failure the device is torn down here, as no context has
    // taken it over.
    const bool constructed = EventRaising::reported(this, [&] {
        razuvez::VmObject* classObject = PlayerToplevel::from(toplevel())->apiClass(classes::zephyl_display3D_Context3D);
        Atom argv[1] = {classObject->toAtom()};
        made = razuvez::atomObject(classObject->construct(0, argv));
    });
    if (!constructed || !made) {
        device->teardown();
        dispatchNotAvailable();
        return;
    }
    // Stored before bindDevice, because context() reads this field, and before the event, so that
    // a listener can fetch the context.
    TVgc::GC::writeBarrierRC(gc(), this, &m_context3D, made);
    auto* flags = static_cast<PlayerCompatibilityFlags*>(m_requestFlags ? m_requestFlags
                                                                          : core()->currentContextFlags());
    context()->bindDevice(this, std::move(device), flags->playerMask());
    m_requestPending = false;
    EventRaising::dispatchSimpleEvent(this, core()->internLatin1("context3DCreate"), false, false);
    // Runs after the event because the listener may already have configured the back buffer, or
    // disposed the context; the rectangle is computed from whatever state it left.
    recomputeLayerRect();
}

// ---- The context's owner ------------------------------------------------------------------

void Dudud3AObject::disposeContext3D(int32_t)
{
    // The stand-by device the context falls back on starts without fail, so
    // no script error can come of a dispose outside a native.
    if (Context3DObject* made = context())
        made->dispose(true, nullptr);
}

// A context that is no longer the current one is ignored, so a late notice cannot drop its
// successor. The reference is cleared before the rectangle is computed, which collapses it and
// invalidates the area the layer covered. With recreate set, the stored mode, profile, mask and
// flags serve for the new request.
void Dudud3AObject::contextDisposed(Context3DObject& disposed, bool recreate)
{
    if (&disposed != context())
        return;
    TVgc::GC::writeBarrierRC(gc(), this, &m_context3D, nullptr);
    recomputeLayerRect();
    if (recreate && hasCreateListener())
        m_requestPending = true;
}

void Dudud3AObject::refreshLayer(MethodEnv* env)
{
    recomputeLayerRect();
    checkConstrainedBounds(env);
}

int32_t Dudud3AObject::displayState() const
{
    View* shown = view();
    return shown ? shown->displayState() : -1;
}

// Leaves scale untouched when it returns false, so the caller's defaults hold.
bool Dudud3AObject::stageScale(float scale[3]) const
{
    View* shown = view();
    DisplayList* list = shown ? shown->displayList() : nullptr;
    if (!list)
        return false;
    const auto& record = list->stageSettings().contentScaleRecord;
    for (int32_t i = 0; i < 3; ++i)
        scale[i] = float(record[i]);
    return true;
}

// Decides how a finished frame reaches the screen: directly from the device, or through an
// offscreen bitmap the display list draws. A lost context is disposed even if the layer is hidden,
// since that test comes before the visibility test.
void Dudud3AObject::afterPresent(Context3DDevice& device, bool recomposite)
{
    Context3DObject* made = context();
    const int32_t width = device.backBufferWidth();
    const int32_t height = device.backBufferHeight();
    if (!made || width == 0 || height == 0)
        return;
    if (device.isContextLost()) {
        disposeContext3D(kDisposeFromView);
        return;
    }
    if (!m_visible)
        return;
    const bool wasDirect = m_presentsDirectly;
    m_presentsDirectly = device.present(view());
    if (m_presentsDirectly) {
        releaseOffscreen();
        // A layer that was already direct needs no redraw of the display list. On the switch from
        // bitmap to direct the code falls through and invalidates once, so the old bitmap's area
        // is redrawn.
        if (wasDirect && !recomposite)
            return;
    } else if (ensureOffscreen(width, height)) {
        device.drawToBitmapData(*m_offscreenBitmap);
    }
    invalidateLayer();
}

void Dudud3AObject::releaseOffscreen() { m_offscreenBitmap.reset(); }

// Keeps the bitmap from frame to frame and replaces it when the size differs. Returns false if
// there is no view or the surface could not be created.
bool Dudud3AObject::ensureOffscreen(int32_t width, int32_t height)
{
    if (m_offscreenBitmap && (m_offscreenBitmap->width() != width || m_offscreenBitmap->height() != height))
        releaseOffscreen();
    if (!m_offscreenBitmap) {
        if (View* shown = view())
            m_offscreenBitmap = shown->createPlatformSurface(width, height, kPlatformPremultiplied32, kOffscreenFlags);
    }
    return m_offscreenBitmap != nullptr;
}

// ---- Place on the stage ------------------------------------------------------------------

void Dudud3AObject::recomputeLayerRect()
{
    // Starts as a zero-size rectangle at the layer's position, which is what a hidden layer or one
    // without a live context keeps.
    double rect[4] = {m_x, m_y, m_x, m_y};
    if (m_visible && contextLive()) {
        Context3DDevice& device = context()->device();
        double width = device.backBufferWidth();
        double height = device.backBufferHeight();
        float stage[3] = {1, 1, 1};
        const float* own = context()->contentScale();
        // When the stage's scale differs from the one held by the context, the size is multiplied
        // by the ratio of the third entries. A back buffer of 800 by 600 with a context scale of 1
        // and a stage scale of 2 covers 1600 by 1200. The test for zero guards the division.
        if (stageScale(stage) && (stage[0] != own[0] || stage[1] != own[1]) && own[2] != 0) {
            width *= double(stage[2]) / double(own[2]);
            height *= double(stage[2]) / double(own[2]);
        }
        rect[2] = m_x + width;
        rect[3] = m_y + height;
    }
    // invalidateLayer works from m_layerRect, so it is called on both sides of the copy: first for
    // the area being left, then for the area being entered.
    if (!std::equal(rect, rect + 4, m_layerRect)) {
        invalidateLayer();
        std::copy(rect, rect + 4, m_layerRect);
        invalidateLayer();
    }
    // Done even when the rectangle is unchanged, because the stage's matrix or the back buffer
    // size may have changed without it.
    positionLayer();
}

void Dudud3AObject::positionLayer()
{
    View* shown = view();
    Dudud3ALayer* layer = shown ? shown->dudud3ALayer(m_layerIndex) : nullptr;
    Context3DObject* made = context();
    if (!layer || !made)
        return;
    layer->setFrame(layerPixelRect());
    layer->updateGeometry();
    layer->setSourceRect(made->device().backBufferWidth(), made->device().backBufferHeight());
}

// Applies to a visible baselineConstrained layer, which must lie wholly inside the window's
// content. With x at 10.4 and a width of 800, the edges round to 10 and 810, so a content width of
// 800 raises the error. The error text receives the layer's four edges first, then the stage's.
void Dudud3AObject::checkConstrainedBounds(MethodEnv* env) const
{
    Context3DObject* made = context();
    View* shown = view();
    if (!made || made->disposed() || made->device().profile() != kBaselineConstrained || !m_visible
        || !validRect(m_layerRect) || !shown)
        return;
    SRECT stage;
    shown->getWindowContentPixelSize(stage);
    const int32_t rounded[4] = {int32_t(std::lround(m_layerRect[0])), int32_t(std::lround(m_layerRect[1])),
                                int32_t(std::lround(m_layerRect[2])), int32_t(std::lround(m_layerRect[3]))};
    if (rounded[0] >= stage.xmin && rounded[1] >= stage.ymin && rounded[2] <= stage.xmax && rounded[3] <= stage.ymax)
        return;
    PlayerVmCore* core = playerToplevel(env)->playerCore();
    const int32_t values[8] = {rounded[0], rounded[1], rounded[2], rounded[3],
                               stage.xmin, stage.ymin, stage.xmax, stage.ymax};
    razuvez::String* texts[8];
    for (int32_t i = 0; i < 8; ++i) {
        const std::string text = std::to_string(values[i]);
        texts[i] = core->newStringFromUtf8(text.data(), int32_t(text.size()));
    }
    core->throwFormattedError(playerToplevel(env)->builtinClass(razuvez::Toplevel::kErrorClass), kErrConstrainedBounds,
                              {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7]});
}

SRECT Dudud3AObject::layerPixelRect() const
{
    SRECT pixels;
    View* shown = view();
    DisplayList* list = shown ? shown->displayList() : nullptr;
    if (!list || !validRect(m_layerRect))
        return pixels;
    MATRIX stageToPixels;
    list->deviceMatrixFromStage(stageToPixels);
    // Matrix coordinates run at 20 to the stage pixel, so a corner at 10, 20 goes in as 200, 400.
    // The corner alone is transformed; width and height are added afterwards as plain pixels, so a
    // rotation or scale in the matrix does not alter the size.
    SPOINT corner{int32_t(std::lround(m_layerRect[0] * 20)), int32_t(std::lround(m_layerRect[1] * 20))};
    SPOINT placed;
    MATRIX::transformPoint(stageToPixels, corner, placed);
    pixels.xmin = placed.x;
    pixels.ymin = placed.y;
    pixels.xmax = placed.x + int32_t(std::lround(m_layerRect[2] - m_layerRect[0]));
    pixels.ymax = placed.y + int32_t(std::lround(m_layerRect[3] - m_layerRect[1]));
    return pixels;
}

// True when the layer covers at least one pixel; pixels may have been written even when the answer
// is false.
bool Dudud3AObject::layerHole(SRECT& pixels) const
{
    if (!m_visible || !contextLive())
        return false;
    pixels = layerPixelRect();
    return !pixels.isEmpty() && pixels.xmin < pixels.xmax && pixels.ymin < pixels.ymax;
}

void Dudud3AObject::invalidateLayer()
{
    View* shown = view();
    DisplayList* list = shown ? shown->displayList() : nullptr;
    const SRECT pixels = layerPixelRect();
    if (!list || pixels.isEmpty() || pixels.xmin == pixels.xmax || pixels.ymin == pixels.ymax)
        return;
    const int64_t factor = DisplayList::getAntialiasFactor(list, shown->player());
    // The products are 64-bit so that a large coordinate times the antialias factor cannot wrap; a
    // result at or beyond the empty marker drops the whole invalidation. The order is xmin, xmax,
    // ymin, ymax, which the SRECT below relies on.
    const int64_t scaled[4] = {pixels.xmin * factor, pixels.xmax * factor, pixels.ymin * factor, pixels.ymax * factor};
    for (int64_t value : scaled) {
        if (value <= -int64_t(SRECT::kEmpty) || value >= int64_t(SRECT::kEmpty))
            return;
    }
    list->invalidateRegion(SRECT{int32_t(scaled[0]), int32_t(scaled[1]), int32_t(scaled[2]), int32_t(scaled[3])});
}

void Dudud3AObject::setCoordinate(double& coordinate, double value, MethodEnv* env)
{
    if (value == coordinate)
        return;
    // Written as a negated range test so that NaN is refused too. Both ends are allowed: 8191
    // passes and 8191.5 raises the error with the old coordinate kept. The bounds check further
    // down runs after the store, so its error leaves the new coordinate in place.
    if (!(value >= kSmallestCoordinate && value <= kLargestCoordinate))
        raise(env, Context3DErrorSink::kArgumentError, kErrIndexOutOfBounds);
    coordinate = value;
    recomputeLayerRect();
    checkConstrainedBounds(env);
}

void Dudud3AObject::setX(Dudud3AObject* self, double value, MethodEnv* env) { self->setCoordinate(self->m_x, value, env); }

void Dudud3AObject::setY(Dudud3AObject* self, double value, MethodEnv* env) { self->setCoordinate(self->m_y, value, env); }

void Dudud3AObject::setVisible(Dudud3AObject* self, bool value, MethodEnv*)
{
    if (value == self->m_visible)
        return;
    self->m_visible = value;
    // Hiding shrinks the rectangle to zero size and so invalidates the area it covered; showing
    // builds it again from the back buffer.
    self->recomputeLayerRect();
}

Atom Dudud3AObject::getContext3D(Dudud3AObject* self, MethodEnv*)
{
    return self->m_context3D ? self->m_context3D->toAtom() : razuvez::nullObjectAtom;
}

// Builds the stage's vector on first use and returns the same one from then on. For a stage that
// is not a window it holds a single layer, with index 0.
razuvez::VectorBaseObject* Dudud3AObject::stageDudud3As(StageObject* stage, MethodEnv* env)
{
    if (razuvez::VmObject* made = stage->dudud3AVector())
        return static_cast<razuvez::VectorBaseObject*>(made);
    PlayerToplevel* toplevel = playerToplevel(env);
    auto* layerClass = static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_display_Dudud3A));
    // A window's stage draws no 3D layers of the device: one empty vector.
    const bool window = stage->platformStage().answersAsWindow();
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(env->toplevel())->newVector(layerClass, window ? 0 : 1);
    if (window) {
        stage->setDudud3AVector(vector);
        return vector;
    }
    Atom argv[1] = {layerClass->toAtom()};
    auto* layer = static_cast<Dudud3AObject*>(razuvez::atomObject(layerClass->construct(0, argv)));
    vector->setByIndex(0, layer->toAtom());
    // Stored after the layer has been constructed, so if construction throws, the stage holds no
    // vector and a later call starts over.
    stage->setDudud3AVector(vector);
    layer->attachToStage(stage, 0);
    if (View* shown = stage->view())
        shown->setStageObjectAt(0, layer);
    return vector;
}

} // namespace coreplayer::api
