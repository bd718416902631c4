#pragma once

// The native part of the script Stage: the root container of one display
// list, where script reads and sets the player's presentation (frame rate,
// quality, scale mode, alignment, colour, size, display state, orientation,
// focus). Almost every member first asks whether the calling code may reach
// the movie that owns the stage. The player makes one Stage for each
// display list; script cannot make one.

#include <cstdint>
#include <memory>
#include <optional>

#include "api/display/DisplayObjectContainerObject.h"
#include "api/display/StagePlatformDelegate.h"
#include "vm/gc/RCList.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VectorBaseObject;
class VmObject;
}

namespace coreplayer {
class DisplayList;
class SecurityContext;
class View;
}

namespace coreplayer::api {

class RectangleObject;
class StageVideoObject;

class StageObject : public DisplayObjectContainerObject {
public:
    using DisplayObjectContainerObject::DisplayObjectContainerObject;

    // ArgumentError 2012 unless the player is making the stage of a list.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    ~StageObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The native window showing the stage, kept as long as the stage; null
    // for none.
    razuvez::VmObject* nativeWindow() const { return m_nativeWindow; }
    void setNativeWindow(razuvez::VmObject* window);

    // The display list whose root the stage shows; null without a node.
    DisplayList* displayList() const;
    StagePlatformDelegate& platformStage() { return m_platformStage; }
    // The sandbox of the movie that owns the stage: the list's root movie's,
    // else the one that made the stage.
    SecurityContext* ownerContext() const;
    // SecurityError 2070 unless the calling code may access the owner.
    void requireOwnerPermissions(razuvez::MethodEnv* env);

    // A listener for "stageVideoAvailability" asks for the next announcement.
    void listenerAdded(razuvez::String* type) override;
    bool stageVideoAvailabilityPending() const { return m_stageVideoAvailabilityPending; }
    // Only when a listener asked since the last one: the event with the
    // availability, its reason (content of SWF 20 on) and driver (SWF 26 on).
    void dispatchStageVideoAvailability(const char* availability, const char* reason, const char* driver);

    // ---- Stage videos (StageObjectVideos.cpp) --------------------------------------

    // The view showing the stage's list; null without one.
    View* view() const;
    // A new StageVideo the stage keeps for its view until it drops it.
    StageVideoObject* makeStageVideo();
    void dropStageVideo(StageVideoObject* video);
    // The view's stage videos, made as its plane limit allows; the same
    // vector while their number stays; always empty for a window's stage.
    // The owner check first.
    static razuvez::VectorBaseObject* getStageVideos(StageObject* self, razuvez::MethodEnv* env);
    // The vector of the stage's Dudud3As, which the 3D family makes on the
    // first read of dudud3As; null until then.
    razuvez::VmObject* dudud3AVector() const { return m_dudud3AVector; }
    void setDudud3AVector(razuvez::VmObject* vector);
    // The view's orientations, asked of its client once; null without a view.
    static razuvez::VectorBaseObject* getSupportedOrientations(StageObject* self, razuvez::MethodEnv* env);
    // Null unless the stage's list is shown in a window; then, after the
    // owner check, the NativeWindow that hosts the stage (null until one did).
    static razuvez::VmObject* getPrivateNativeWindow(StageObject* self, razuvez::MethodEnv* env);

    // ---- Natives ----------------------------------------------------------------------

    static void checkOwner(StageObject* self, razuvez::MethodEnv* env) { self->requireOwnerPermissions(env); }
    static double getFrameRate(StageObject* self, razuvez::MethodEnv* env);
    static void setFrameRate(StageObject* self, double rate, razuvez::MethodEnv* env);
    static razuvez::String* getQuality(StageObject* self, razuvez::MethodEnv* env);
    // A name outside the table changes nothing.
    static void setQuality(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static razuvez::String* getScaleMode(StageObject* self, razuvez::MethodEnv* env);
    // Names are matched exactly.
    static void setScaleMode(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    // The letters in the order T, B, L, R.
    static razuvez::String* getAlign(StageObject* self, razuvez::MethodEnv* env);
    // L, R, T and B in either case; other characters are passed over.
    static void setAlign(StageObject* self, razuvez::String* align, razuvez::MethodEnv* env);
    static int32_t getStageWidth(StageObject* self, razuvez::MethodEnv* env);
    static int32_t getStageHeight(StageObject* self, razuvez::MethodEnv* env);
    // A size of 0 or less, or one asked for in full screen, is ignored.
    static void setStageWidth(StageObject* self, int32_t width, razuvez::MethodEnv* env);
    static void setStageHeight(StageObject* self, int32_t height, razuvez::MethodEnv* env);
    static uint32_t getColor(StageObject* self, razuvez::MethodEnv* env);
    // Always opaque.
    static void setColor(StageObject* self, uint32_t color, razuvez::MethodEnv* env);
    static bool getStageFocusRect(StageObject* self, razuvez::MethodEnv* env);
    static void setStageFocusRect(StageObject* self, bool on, razuvez::MethodEnv* env);
    static bool getShowDefaultContextMenu(StageObject* self, razuvez::MethodEnv* env);
    // A change is told to the host as "VXCommand:showmenu".
    static void setShowDefaultContextMenu(StageObject* self, bool on, razuvez::MethodEnv* env);
    static razuvez::String* getDisplayState(StageObject* self, razuvez::MethodEnv* env);
    static void setDisplayState(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    // Null until a source rectangle is set.
    static razuvez::VmObject* getFullScreenSourceRect(StageObject* self, razuvez::MethodEnv* env);
    // Content of SWF 17 and later changes nothing; null or a rectangle of
    // negative width or height clears it.
    static void setFullScreenSourceRect(StageObject* self, RectangleObject* rect, razuvez::MethodEnv* env);
    static uint32_t getFullScreenWidth(StageObject* self, razuvez::MethodEnv* env);
    static uint32_t getFullScreenHeight(StageObject* self, razuvez::MethodEnv* env);
    static bool getAllowsFullScreen(StageObject* self, razuvez::MethodEnv* env);
    static bool getWmodeGPU(StageObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getOrientation(StageObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getDeviceOrientation(StageObject* self, razuvez::MethodEnv* env);
    static void setOrientationValue(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static void setAspectRatioValue(StageObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static bool getAutoOrients(StageObject* self, razuvez::MethodEnv* env);
    static void setAutoOrients(StageObject* self, bool on, razuvez::MethodEnv* env);
    static bool supportsOrientationChange(razuvez::VmObject* stageClass, razuvez::MethodEnv* env);
    // (0, 0, 0, 0) until the platform's keyboard covers part of the stage.
    static razuvez::VmObject* getSoftKeyboardRect(StageObject* self, razuvez::MethodEnv* env);
    // The platform's keyboard now covers this Rectangle of the stage.
    void setSoftKeyboardRect(razuvez::VmObject* rect);
    static double getContentsScaleFactor(StageObject* self, razuvez::MethodEnv* env);
    static double getBrowserZoomFactor(StageObject* self, razuvez::MethodEnv* env);
    static bool getMouseLock(StageObject* self, razuvez::MethodEnv* env);
    // Error 3708: the phone's pointer cannot be locked.
    static void setMouseLock(StageObject* self, bool on, razuvez::MethodEnv* env);
    // Null for every owner: no content learns the render interface's description.
    static razuvez::String* getDisplayContextInfo(StageObject* self, razuvez::MethodEnv* env);
    // The focused object, unless the caller may not access it or it hosts a
    // native view.
    static razuvez::VmObject* getFocus(StageObject* self, razuvez::MethodEnv* env);
    static void setFocus(StageObject* self, razuvez::VmObject* object, razuvez::MethodEnv* env);
    static void assignFocusTo(StageObject* self, razuvez::VmObject* object, razuvez::String* direction,
                              razuvez::MethodEnv* env);
    static bool isFocusInaccessible(StageObject* self, razuvez::MethodEnv* env);
    // The next render pass sends "render" to the listeners the caller's code may reach.
    static void invalidate(StageObject* self, razuvez::MethodEnv* env);
    // SecurityError 2047 for a child the caller may not access, before the
    // container's own tests.
    static razuvez::VmObject* removeChildAt(StageObject* self, int32_t index, razuvez::MethodEnv* env);
    static void swapChildrenAt(StageObject* self, int32_t index1, int32_t index2, razuvez::MethodEnv* env);

private:
    // SecurityError 2047 naming the operation when the caller may not access the child.
    void requireChildAccess(DisplayObjectObject* child, const char* operation, razuvez::MethodEnv* env);

    StagePlatformDelegate m_platformStage;
    // Counted; made on first read.
    razuvez::VmObject* m_softKeyboardRect = nullptr;
    // Counted.
    razuvez::VmObject* m_nativeWindow = nullptr;
    bool m_stageVideoAvailabilityPending = false;
    // The view's stage videos, each counted while the view keeps it.
    std::optional<TVgc::RCList<razuvez::VmObject>> m_viewStageVideos;
    // Counted; what stageVideos answered last.
    razuvez::VmObject* m_stageVideoVector = nullptr;
    // Counted.
    razuvez::VmObject* m_dudud3AVector = nullptr;
};

} // namespace coreplayer::api
