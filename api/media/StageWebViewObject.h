#pragma once

// The native part of a script StageWebView: a web view of the platform's,
// made through the player's factory, shown over a stage in a rectangle of
// stage pixels. Its place on the stage is a hidden StageWebViewImpl sprite,
// so that the view follows the stage's scale and position. What the view
// sees arrives through the client as events on this object; after dispose
// nothing arrives, and the view itself goes on a later turn of the
// player's timers, never inside the call that asked for it.

#include <cstdint>
#include <string>

#include "api/events/EventDispatcherObject.h"
#include "player/view/PlatformWebView.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class BitmapDataObject;
class RectangleObject;
class StageObject;
class StageWebViewImplObject;

class StageWebViewObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNotInContext = 3731;
    static constexpr int32_t kErrInvalidArgument = 2004;
    static constexpr int32_t kErrOutOfBounds = 2006;
    static constexpr int32_t kErrLoad = 3228;
    static constexpr int32_t kErrProtocol = 3229;
    // The farthest a viewport edge may lie from the stage's origin.
    static constexpr int32_t kViewPortLimit = 8192;

    StageWebViewObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~StageWebViewObject() override;

    // IllegalOperationError 3731 on a worker's player; then the sandbox must
    // grant "html".
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    PlatformWebView* platformView() const { return m_platformView; }
    StageWebViewImplObject* impl() const { return m_impl; }
    bool disposed() const { return m_disposed; }

    // ---- Natives ----------------------------------------------------------------------
    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static void init(StageWebViewObject* self, bool useNative, razuvez::MethodEnv* env);
    static void loadURL(StageWebViewObject* self, razuvez::String* url, razuvez::MethodEnv* env);
    static void loadString(StageWebViewObject* self, razuvez::String* text, razuvez::String* mimeType,
                           razuvez::MethodEnv* env);
    static razuvez::Atom getViewPort(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void setViewPort(StageWebViewObject* self, RectangleObject* rect, razuvez::MethodEnv* env);
    static bool getMediaPlaybackRequiresUserAction(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void setMediaPlaybackRequiresUserAction(StageWebViewObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::Atom getStage(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void setStage(StageWebViewObject* self, StageObject* stage, razuvez::MethodEnv* env);
    static void stop(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void reload(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void historyBack(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void historyForward(StageWebViewObject* self, razuvez::MethodEnv* env);
    static razuvez::String* location(StageWebViewObject* self, razuvez::MethodEnv* env);
    static razuvez::String* title(StageWebViewObject* self, razuvez::MethodEnv* env);
    static bool isHistoryBackEnabled(StageWebViewObject* self, razuvez::MethodEnv* env);
    static bool isHistoryForwardEnabled(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void drawViewPortToBitmapData(StageWebViewObject* self, BitmapDataObject* bitmap, razuvez::MethodEnv* env);
    static void dispose(StageWebViewObject* self, razuvez::MethodEnv* env);
    static void assignFocus(StageWebViewObject* self, razuvez::String* direction, razuvez::MethodEnv* env);

    // The deferred end of dispose: the view leaves its stage and goes.
    void teardown();

private:
    class Client final : public CoreWebViewClient {
    public:
        explicit Client(StageWebViewObject* owner) : m_owner(owner) {}
        bool dispatchLocationChanging(const std::string& url) override;
        void dispatchLocationChange() override;
        void dispatchError(const std::string& text, int32_t errorId) override;
        void dispatchComplete() override;
        void dispatchFocusIn(int32_t direction) override;
        void dispatchFocusOut(int32_t direction) override;
        DisplayList* displayList() override;

    private:
        StageWebViewObject* m_owner;
    };
    class TeardownTask;

    // ArgumentError 2004 before init, after a failed one and after dispose.
    PlatformWebView& guarded(razuvez::MethodEnv* env);
    razuvez::String* intern(const char* text) const;
    razuvez::String* newString(const std::string& text) const;
    razuvez::String* directionName(int32_t direction) const;
    // The stage that holds the sprite, null when none does.
    StageObject* currentStage(razuvez::MethodEnv* env) const;
    // Off the stage that holds the sprite; the owner stays unless told.
    void leaveStage(StageObject* stage, bool clearOwner, razuvez::MethodEnv* env);

    Client m_client{this};
    PlatformWebView* m_platformView = nullptr;
    StageWebViewImplObject* m_impl = nullptr;
    TeardownTask* m_disposeTask = nullptr;
    bool m_disposed = false;
    CorePlayer* m_player = nullptr;
};

} // namespace coreplayer::api
