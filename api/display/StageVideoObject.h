#pragma once

// The native part of a script StageVideo: one video plane of the stage,
// showing a stream's or the camera's video in a rectangle of the stage
// (its viewport) under the display list, with pan and zoom applied by the
// plane. The view makes them for its stage and keeps their records; the
// source's pictures reach the plane through the placeholder display object
// the view put on the list for it.

#include <array>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/media/video/VideoFeed.h"
#include "player/view/StageVideoRecord.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class VectorBaseObject;
}

namespace coreplayer::api {

class PointObject;
class RectangleObject;

class StageVideoObject final : public EventDispatcherObject, public StageVideoRecord {
public:
    // The statuses of dispatchRenderState are renderStatusName's.
    static constexpr int32_t kUnknownColorSpace = 5;

    StageVideoObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    // Leaves its view's list and its source's feed.
    ~StageVideoObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new StageVideo of the toplevel, as the view asks its stage for one.
    static StageVideoObject* create(razuvez::Toplevel* toplevel);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- What the rest of the player uses ------------------------------------------

    // "renderState", neither bubbling nor cancelable: "software" (1),
    // "accelerated" (2) or "unavailable", the colour space's name, and the
    // attached stream's codec information for the maker's own content only.
    void dispatchRenderState(int32_t status, int32_t colorSpaceIndex);
    // A null plane clears the visible flag, and the view forgets the plane.
    void setPlane(IVideoPlane* plane);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    // The source's feed lets go of the placeholder; the source goes.
    void detachSource();
    void remove() override;
    // Once a frame, for a stage video whose stream has a plane: the part of
    // the decoded picture pan and zoom show; a plane that takes its geometry
    // from the stage video is given it when either part changed. A clip
    // that leaves nothing of the viewport places nothing.
    void layoutVideo(const SRECT* clip) override;
    const std::array<int32_t, 4>& lastSourceRect() const { return m_lastSource; }
    razuvez::VmObject* source() const { return m_source; }
    // Set while the platform's media player plays the stage video's stream
    // on its plane: the plane's picture size is then the video's.
    void setPlatformPlayback(bool on) { m_platformPlayback = on; }
    // What the source's feed draws through.
    VideoConsumer& consumer() { return m_consumer; }

    // The name of a colour-space index.
    static const char* colorSpaceName(int32_t index);

    // ---- Natives -------------------------------------------------------------------

    static void attachNetStream(StageVideoObject* self, EventDispatcherObject* stream, razuvez::MethodEnv* env);
    // PermissionError 3800 ("Camera") without the camera permission.
    static void attachCamera(StageVideoObject* self, EventDispatcherObject* camera, razuvez::MethodEnv* env);
    static razuvez::VmObject* getViewPort(StageVideoObject* self, razuvez::MethodEnv* env);
    // 2007 for null; 2004 for a coordinate that is no finite number, an edge
    // at the undefined marker or an inverted side; 2006 for a corner outside
    // -8192..8191 or a side above 8191. A refused value changes nothing.
    static void setViewPort(StageVideoObject* self, RectangleObject* rect, razuvez::MethodEnv* env);
    static razuvez::VmObject* getPan(StageVideoObject* self, razuvez::MethodEnv* env);
    // Each within -1..1.
    static void setPan(StageVideoObject* self, PointObject* point, razuvez::MethodEnv* env);
    static razuvez::VmObject* getZoom(StageVideoObject* self, razuvez::MethodEnv* env);
    // Each within 1..16.
    static void setZoom(StageVideoObject* self, PointObject* point, razuvez::MethodEnv* env);
    static int32_t getDepth(StageVideoObject* self, razuvez::MethodEnv* env);
    static void setDepth(StageVideoObject* self, int32_t depth, razuvez::MethodEnv* env);
    static int32_t getVideoWidth(StageVideoObject* self, razuvez::MethodEnv* env);
    static int32_t getVideoHeight(StageVideoObject* self, razuvez::MethodEnv* env);
    // The same vector each time, refilled from the plane, else the view's
    // GPU renderer; empty with neither.
    static razuvez::VectorBaseObject* getColorSpaces(StageVideoObject* self, razuvez::MethodEnv* env);

private:
    // The source becomes the counted one; a stream's feed takes the
    // placeholder (null detaches it).
    void attachSource(EventDispatcherObject* source, bool stream);
    void requestRedraw();
    // Width (false: height) of the picture, by the rule's order.
    int32_t videoSize(bool width);

    // Counted.
    razuvez::VmObject* m_source = nullptr;
    // Counted; made on the first colorSpaces read.
    razuvez::VmObject* m_colorSpaces = nullptr;
    VideoConsumer m_consumer;
    bool m_visible = false;
    bool m_platformPlayback = false;
    // Left, right, top, bottom of the part of the picture last given.
    std::array<int32_t, 4> m_lastSource{};
    SRECT m_lastDestination{0, 0, 0, 0};
};

} // namespace coreplayer::api
