#include "api/display/StageVideoObject.h"

#include <cmath>
#include <limits>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/VideoObject.h"
#include "api/events/EventRaising.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/gpu/GpuRenderer.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/media/component/MediaComponent.h"
#include "player/net/security/SecurityContext.h"
#include "player/view/View.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrOutOfRange = 2006;
// From this version the range errors are RangeErrors, before it ArgumentErrors.
constexpr int32_t kFirstVersionWithRangeErrors = 13;
constexpr double kLowestCorner = -8192;
constexpr double kHighestCorner = 8191;
constexpr double kLongestSide = 8191;
constexpr double kLowestZoom = 1;
constexpr double kHighestZoom = 16;
// The colour-space index with no name: left out of colorSpaces.
constexpr int32_t kNamelessColorSpace = 21;

[[noreturn]] void throwRangeOrArgument(razuvez::MethodEnv* env, int32_t id)
{
    const SecurityContext* caller = callerContext(env->core());
    if (caller && caller->swfVersion() >= kFirstVersionWithRangeErrors)
        env->toplevel()->throwRangeError(id);
    env->toplevel()->throwArgumentError(id);
}

bool finite(double value) { return std::isfinite(value); }

// Whole and within 32 bits, for what the placement works out in doubles.
int32_t truncated(double value)
{
    const double whole = std::trunc(value);
    if (!(whole > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(whole < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(whole);
}

} // namespace

StageVideoObject::StageVideoObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

StageVideoObject::~StageVideoObject()
{
    m_consumer.disconnect();
    if (view)
        view->forgetStageVideo(this);
    view = nullptr;
    TVgc::GC::clearRCSlot(&m_source);
    TVgc::GC::clearRCSlot(&m_colorSpaces);
}

razuvez::VmObject* StageVideoObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        StageVideoObject(table, classObject->prototype());
}

StageVideoObject* StageVideoObject::create(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* videoClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_media_StageVideo);
    razuvez::Atom argv[1] = {videoClass->toAtom()};
    return static_cast<StageVideoObject*>(razuvez::atomObject(videoClass->construct(0, argv)));
}

bool StageVideoObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_source);
    gc->markReference(m_colorSpaces);
    return false;
}

const char* StageVideoObject::colorSpaceName(int32_t index) { return coreplayer::colorSpaceName(index); }

void StageVideoObject::requestRedraw()
{
    if (view)
        view->requestRedraw(false);
}

void StageVideoObject::dispatchRenderState(int32_t status, int32_t colorSpaceIndex)
{
    const char* statusName = renderStatusName(status);
    std::string info;
    const bool streamAttached = m_consumer.source && m_consumer.sourceIsStream;
    CorePlayer* owner = playerOf(toplevel());
    const bool withInfo = streamAttached && owner && owner->isMainMovieFromMakerDomain()
                          && m_consumer.source->componentInfo(info);
    razuvez::VmCore* vm = core();
    EventRaising::dispatchStageVideoEvent(this, vm->internCString("renderState"), false, false,
                                          vm->internCString(statusName),
                                          vm->internCString(colorSpaceName(colorSpaceIndex)),
                                          withInfo ? info.c_str() : nullptr);
}

void StageVideoObject::setPlane(IVideoPlane* newPlane)
{
    if (!newPlane) {
        if (m_visible) {
            m_visible = false;
            requestRedraw();
        }
        if (view)
            view->releaseStageVideo(this);
    }
    plane = newPlane;
}

void StageVideoObject::setVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    requestRedraw();
}

void StageVideoObject::detachSource()
{
    m_consumer.disconnect();
    TVgc::GC::writeBarrierRC(gc(), this, &m_source, nullptr);
}

void StageVideoObject::remove()
{
    dispatchRenderState(0, kUnknownColorSpace);
    detachSource();
    setPlane(nullptr);
    placeholder = nullptr;
    m_consumer.display = nullptr;
}

void StageVideoObject::layoutVideo(const SRECT* clip)
{
    int32_t decodedWidth = 0;
    int32_t decodedHeight = 0;
    if (!plane || !m_consumer.source || !m_consumer.sourceIsStream
        || !m_consumer.source->decodedSize(decodedWidth, decodedHeight))
        return;
    SRECT shown = deviceRect;
    if (clip)
        SRECT::intersect(shown, deviceRect, *clip);
    const int64_t shownWidth = int64_t(shown.xmax) - shown.xmin;
    const int64_t shownHeight = int64_t(shown.ymax) - shown.ymin;
    // Nothing of the viewport is left to place the picture in this frame.
    if (shown.isEmpty() || shownWidth <= 0 || shownHeight <= 0)
        return;
    const bool fromStageVideo = plane->mode() == IVideoPlane::kGeometryFromStageVideo;
    const double scaleX = fromStageVideo ? 1.0 : double(int64_t(deviceRect.xmax) - deviceRect.xmin) / double(shownWidth);
    const double scaleY = fromStageVideo ? 1.0 : double(int64_t(deviceRect.ymax) - deviceRect.ymin) / double(shownHeight);
    const int32_t width = truncated(truncated(scaleX * decodedWidth) / zoomX);
    const int32_t height = truncated(truncated(scaleY * decodedHeight) / zoomY);
    const int32_t offsetX = int32_t((int64_t(decodedWidth) - width) / 2);
    const int32_t offsetY = int32_t((int64_t(decodedHeight) - height) / 2);
    const int32_t left = truncated(panX * offsetX) + offsetX;
    const int32_t top = truncated(panY * offsetY) + offsetY;
    const std::array<int32_t, 4> source{left, truncated(double(left) + width), top, truncated(double(top) + height)};
    if (fromStageVideo) {
        const SRECT destination = shown;
        const bool sourceChanged = source != m_lastSource;
        const bool destinationChanged = destination.xmin != m_lastDestination.xmin
                                        || destination.xmax != m_lastDestination.xmax
                                        || destination.ymin != m_lastDestination.ymin
                                        || destination.ymax != m_lastDestination.ymax;
        if (sourceChanged || destinationChanged)
            plane->setGeometry(destination, SRECT{source[0], source[1], source[2], source[3]});
        m_lastDestination = destination;
    }
    m_lastSource = source;
}

// ---- Natives ------------------------------------------------------------------------

void StageVideoObject::attachSource(EventDispatcherObject* newSource, bool stream)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_source, newSource);
    if (!placeholder || !newSource)
        return;
    m_consumer.display = placeholder;
    m_consumer.connect(newSource->videoFeed(), stream);
}

void StageVideoObject::attachNetStream(StageVideoObject* self, EventDispatcherObject* stream, razuvez::MethodEnv*)
{
    if (!stream) {
        self->detachSource();
        return;
    }
    self->attachSource(stream, true);
}

void StageVideoObject::attachCamera(StageVideoObject* self, EventDispatcherObject* camera, razuvez::MethodEnv* env)
{
    VideoObject::requireCameraPermission(env);
    self->detachSource();
    self->attachSource(camera, false);
}

razuvez::VmObject* StageVideoObject::getViewPort(StageVideoObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(
        RectangleObject::construct(frame, self->xmin, self->ymin, self->xmax - self->xmin, self->ymax - self->ymin));
}

void StageVideoObject::setViewPort(StageVideoObject* self, RectangleObject* rect, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(rect, "rect");
    const double x = rect->x();
    const double y = rect->y();
    const double width = rect->width();
    const double height = rect->height();
    if (!finite(x) || !finite(y) || !finite(width) || !finite(height))
        throwRangeOrArgument(env, kErrInvalidParameter);
    const double right = x + width;
    const double bottom = y + height;
    const auto outside = [](double value) { return value < kLowestCorner || value > kHighestCorner; };
    if (outside(x) || outside(y) || right - x > kLongestSide || bottom - y > kLongestSide)
        throwRangeOrArgument(env, kErrOutOfRange);
    for (double edge : {x, y, right, bottom}) {
        if (edge == kUndefinedCoordinate)
            throwRangeOrArgument(env, kErrInvalidParameter);
    }
    if (x > right || y > bottom)
        throwRangeOrArgument(env, kErrInvalidParameter);
    const bool changed = !self->viewportSet || x != self->xmin || y != self->ymin || right != self->xmax
                         || bottom != self->ymax;
    self->xmin = x;
    self->ymin = y;
    self->xmax = right;
    self->ymax = bottom;
    self->viewportSet = true;
    if (changed)
        self->requestRedraw();
}

razuvez::VmObject* StageVideoObject::getPan(StageVideoObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(PointObject::construct(frame, self->panX, self->panY));
}

void StageVideoObject::setPan(StageVideoObject* self, PointObject* point, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(point, "pan");
    const double x = point->x();
    const double y = point->y();
    if (!finite(x) || !finite(y))
        throwRangeOrArgument(env, kErrInvalidParameter);
    if (x < -1 || x > 1 || y < -1 || y > 1)
        throwRangeOrArgument(env, kErrOutOfRange);
    const bool changed = x != self->panX || y != self->panY;
    self->panX = x;
    self->panY = y;
    if (changed)
        self->requestRedraw();
}

razuvez::VmObject* StageVideoObject::getZoom(StageVideoObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(PointObject::construct(frame, self->zoomX, self->zoomY));
}

void StageVideoObject::setZoom(StageVideoObject* self, PointObject* point, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(point, "zoom");
    const double x = point->x();
    const double y = point->y();
    if (!finite(x) || !finite(y))
        throwRangeOrArgument(env, kErrInvalidParameter);
    if (x < kLowestZoom || x > kHighestZoom || y < kLowestZoom || y > kHighestZoom)
        throwRangeOrArgument(env, kErrOutOfRange);
    const bool changed = x != self->zoomX || y != self->zoomY;
    self->zoomX = x;
    self->zoomY = y;
    if (changed)
        self->requestRedraw();
}

int32_t StageVideoObject::getDepth(StageVideoObject* self, razuvez::MethodEnv*) { return self->depth; }

void StageVideoObject::setDepth(StageVideoObject* self, int32_t newDepth, razuvez::MethodEnv*)
{
    if (newDepth == self->depth)
        return;
    self->depth = newDepth;
    self->requestRedraw();
}

int32_t StageVideoObject::videoSize(bool wantWidth)
{
    if (!placeholder)
        return 0;
    int32_t width = 0;
    int32_t height = 0;
    // A stream's decoder answers alone: 0 until it decoded a picture.
    if (m_consumer.source && m_consumer.sourceIsStream)
        return m_consumer.source->decodedSize(width, height) ? (wantWidth ? width : height) : 0;
    if (m_platformPlayback && plane)
        return wantWidth ? plane->frameWidth() : plane->frameHeight();
    const VideoSurfaceGeometry& surface = m_consumer.surface;
    if (wantWidth ? surface.width > 0 : surface.height > 0)
        return wantWidth ? surface.shownWidth() : surface.shownHeight();
    if (wantWidth ? surface.sourceWidth > 0 : surface.sourceHeight > 0)
        return wantWidth ? surface.sourceWidth : surface.sourceHeight;
    if (plane && m_lastSource[0] != m_lastSource[1])
        return wantWidth ? m_lastSource[1] - m_lastSource[0] : m_lastSource[3] - m_lastSource[2];
    return 0;
}

int32_t StageVideoObject::getVideoWidth(StageVideoObject* self, razuvez::MethodEnv*) { return self->videoSize(true); }

int32_t StageVideoObject::getVideoHeight(StageVideoObject* self, razuvez::MethodEnv*) { return self->videoSize(false); }

razuvez::VectorBaseObject* StageVideoObject::getColorSpaces(StageVideoObject* self, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (!self->m_colorSpaces) {
        auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
        razuvez::VmObject* made = razuvez::VectorClass::of(toplevel)->newVector(stringClass, 0);
        TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_colorSpaces, made);
    }
    auto* vector = static_cast<razuvez::VectorBaseObject*>(self->m_colorSpaces);
    DisplayList* list = self->view ? self->view->displayList() : nullptr;
    const GpuRenderer* renderer = list ? list->getGPURenderer() : nullptr;
    uint32_t stored = 0;
    int32_t type = 0;
    for (int32_t i = 0;; ++i) {
        const bool answered = self->plane      ? self->plane->colorSpaceAt(i, &type)
                              : renderer ? renderer->videoColorSpace(i, &type)
                                         : false;
        if (!answered)
            break;
        if (type == kNamelessColorSpace)
            continue;
        const char* name = type > kNamelessColorSpace ? "Unknown" : colorSpaceName(type);
        vector->setByIndex(stored++, env->core()->internCString(name)->toAtom());
    }
    vector->setLength(stored);
    return vector;
}

} // namespace coreplayer::api
