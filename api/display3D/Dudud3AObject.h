#pragma once

// The native object of a script Dudud3A: one 3D layer of the stage, the
// request for its Context3D (recorded by the script, served by the view
// once a tick), the context it made, and the layer's place on the stage.
// The view reaches it through its slot 0 (ViewDudud3A); the context it
// made reaches it as its owner (Context3DOwner).

#include <cstdint>
#include <memory>

#include "api/display3D/Context3DOwner.h"
#include "api/events/EventDispatcherObject.h"
#include "player/view/ViewDudud3A.h"

namespace razuvez {
class ClassClosure;
class CompatibilityFlags;
class MethodEnv;
class ObjectVectorObject;
class String;
class VectorBaseObject;
}

namespace coreplayer {
class PlatformBitmap;
struct SRECT;
}

namespace coreplayer::api {

class StageObject;

class Dudud3AObject final : public EventDispatcherObject, public ViewDudud3A, public Context3DOwner {
public:
    static constexpr int32_t kErrIndexOutOfBounds = 2006;
    static constexpr int32_t kErrCouldNotCreate = 3685;
    static constexpr int32_t kErrNoCreateListener = 3688;
    static constexpr int32_t kErrNotAvailable = 3702;
    static constexpr int32_t kErrConstrainedBounds = 3723;
    static constexpr int32_t kRenderModeAuto = 0;
    static constexpr int32_t kRenderModeSoftware = 1;
    // A coordinate of the empty layer rectangle.
    static constexpr double kEmptyEdge = 134217727.0;

    Dudud3AObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~Dudud3AObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void attachToStage(StageObject* stage, int32_t layerIndex);
    int32_t layerIndex() const { return m_layerIndex; }
    bool requestPending() const { return m_requestPending; }
    int32_t requestedRenderMode() const { return m_requestedRenderMode; }
    int32_t requestedProfile() const { return m_requestedProfile; }
    uint32_t profileMask() const { return m_profileMask; }
    bool presentsDirectly() const { return m_presentsDirectly; }
    // xmin, ymin, xmax, ymax on the stage.
    const double* layerRect() const { return m_layerRect; }
    // The frame the display list draws when the device does not present
    // into the stage view; null while it does.
    PlatformBitmap* offscreenBitmap() const { return m_offscreenBitmap.get(); }
    // The layer rectangle in view pixels: its corner through the stage
    // matrix, its size unchanged.
    SRECT layerPixelRect() const;

    // ---- The view's slot ---------------------------------------------------------------

    bool hasContext3D() const override { return m_context3D != nullptr; }
    void disposeContext3D(int32_t flag) override;
    void processPendingRequest(View& view) override;
    bool layerHole(SRECT& pixels) const override;

    // ---- The context's owner -------------------------------------------------------------

    void refreshLayer(razuvez::MethodEnv* env) override;
    void afterPresent(Context3DDevice& device, bool recomposite) override;
    int32_t displayState() const override;
    bool stageScale(float scale[3]) const override;
    void contextDisposed(Context3DObject& context, bool recreate) override;

    // ---- Natives -------------------------------------------------------------------------

    static razuvez::Atom getContext3D(Dudud3AObject* self, razuvez::MethodEnv* env);
    static void requestContext3D(Dudud3AObject* self, razuvez::String* renderMode, razuvez::String* profile,
                                 razuvez::MethodEnv* env);
    static void requestContext3DMatchingProfiles(Dudud3AObject* self, razuvez::ObjectVectorObject* profiles,
                                                 razuvez::MethodEnv* env);
    static double getX(Dudud3AObject* self, razuvez::MethodEnv*) { return self->m_x; }
    static double getY(Dudud3AObject* self, razuvez::MethodEnv*) { return self->m_y; }
    static void setX(Dudud3AObject* self, double value, razuvez::MethodEnv* env);
    static void setY(Dudud3AObject* self, double value, razuvez::MethodEnv* env);
    static bool getVisible(Dudud3AObject* self, razuvez::MethodEnv*) { return self->m_visible; }
    static void setVisible(Dudud3AObject* self, bool value, razuvez::MethodEnv* env);
    // Stage/get dudud3As: one Dudud3A of layer 0, made on the first call and
    // installed in the view's slot 0; the same vector afterwards. A window's
    // stage (a worker's) answers one empty vector.
    static razuvez::VectorBaseObject* stageDudud3As(StageObject* stage, razuvez::MethodEnv* env);

private:
    Context3DObject* context() const;
    // Backed, not disposed.
    bool contextLive() const;
    // The device of the first Dudud3A's live context, null otherwise.
    Context3DDevice* firstLayerDevice() const;
    View* view() const;
    bool hasCreateListener();
    // The checks a secondary layer's request makes against the first layer.
    void checkAgainstFirstLayer(bool baselineConstrainedRequested, razuvez::MethodEnv* env) const;
    // Records the request and lets an existing context go.
    void beginRequest(razuvez::MethodEnv* env);
    void setCoordinate(double& coordinate, double value, razuvez::MethodEnv* env);
    void dispatchNotAvailable();
    // The device's profile from the request's mask; false when none is left.
    bool chooseProfile(Context3DDevice& device) const;
    void bindContext(std::unique_ptr<Context3DDevice> device);
    void recomputeLayerRect();
    void checkConstrainedBounds(razuvez::MethodEnv* env) const;
    void invalidateLayer();
    // The view's platform layer for the index takes the pixel rectangle and
    // the back buffer's size.
    void positionLayer();
    void releaseOffscreen();
    bool ensureOffscreen(int32_t width, int32_t height);

    bool m_requestPending = false;
    int32_t m_requestedRenderMode = kRenderModeAuto;
    int32_t m_requestedProfile = 1;
    uint32_t m_profileMask = 0;
    razuvez::CompatibilityFlags* m_requestFlags = nullptr;
    std::unique_ptr<PlatformBitmap> m_offscreenBitmap;
    bool m_presentsDirectly = true;
    razuvez::VmObject* m_context3D = nullptr;
    razuvez::VmObject* m_stage = nullptr;
    int32_t m_layerIndex = 0;
    double m_x = 0;
    double m_y = 0;
    bool m_visible = true;
    double m_layerRect[4] = {0, 0, 0, 0};
};

} // namespace coreplayer::api
