#pragma once

// The native part of a script StageText: a native text input control of
// the platform's, made through the player's factory, shown over a stage in
// a rectangle of stage pixels. Its place on the stage is a hidden
// StageTextImpl sprite, through which it takes the stage's focus and hears
// the stage's keyboard and full-screen changes. What the user does in the
// control arrives through the client as events on this object.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "player/view/PlatformStageText.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class BitmapDataObject;
class RectangleObject;
class StageObject;
class StageTextImplObject;
class StageTextInitOptionsObject;

class StageTextObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrDisposed = 3694;
    static constexpr int32_t kErrNotInContext = 3731;
    static constexpr int32_t kErrInvalidArgument = 2004;
    static constexpr int32_t kErrOutOfBounds = 2006;
    static constexpr int32_t kErrNotAccepted = 2008;
    // The viewport's edges until one is set.
    static constexpr double kUnset = 134217727.0;
    // Below this application version a clear button mode is not heard.
    static constexpr int32_t kClearButtonVersion = 56;

    StageTextObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~StageTextObject() override;

    // IllegalOperationError 3731 on a worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    PlatformStageText* nativeControl() const { return m_control.get(); }
    StageTextImplObject* view() const { return m_view; }
    // The stage that holds the view, null when none does.
    StageObject* currentStage(razuvez::MethodEnv* env) const;

    // ---- Natives ----------------------------------------------------------------------
    static void init(StageTextObject* self, StageTextInitOptionsObject* options, razuvez::MethodEnv* env);
    static void dispose(StageTextObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getStage(StageTextObject* self, razuvez::MethodEnv* env);
    static void setStage(StageTextObject* self, StageObject* stage, razuvez::MethodEnv* env);
    static bool getEditable(StageTextObject* self, razuvez::MethodEnv* env);
    static void setEditable(StageTextObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::String* getText(StageTextObject* self, razuvez::MethodEnv* env);
    static void setText(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void setClearButtonMode(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getFontFamily(StageTextObject* self, razuvez::MethodEnv* env);
    static void setFontFamily(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static int32_t getFontSize(StageTextObject* self, razuvez::MethodEnv* env);
    static void setFontSize(StageTextObject* self, int32_t value, razuvez::MethodEnv* env);
    static uint32_t getColor(StageTextObject* self, razuvez::MethodEnv* env);
    static void setColor(StageTextObject* self, uint32_t value, razuvez::MethodEnv* env);
    static razuvez::String* getFontWeight(StageTextObject* self, razuvez::MethodEnv* env);
    static void setFontWeight(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getFontPosture(StageTextObject* self, razuvez::MethodEnv* env);
    static void setFontPosture(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static bool getDisplayAsPassword(StageTextObject* self, razuvez::MethodEnv* env);
    static void setDisplayAsPassword(StageTextObject* self, bool value, razuvez::MethodEnv* env);
    static int32_t getMaxChars(StageTextObject* self, razuvez::MethodEnv* env);
    static void setMaxChars(StageTextObject* self, int32_t value, razuvez::MethodEnv* env);
    static bool getMultiline(StageTextObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getRestrict(StageTextObject* self, razuvez::MethodEnv* env);
    static void setRestrict(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getReturnKeyLabel(StageTextObject* self, razuvez::MethodEnv* env);
    static void setReturnKeyLabel(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getTextAlign(StageTextObject* self, razuvez::MethodEnv* env);
    static void setTextAlign(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getSoftKeyboardType(StageTextObject* self, razuvez::MethodEnv* env);
    static void setSoftKeyboardType(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getAutoCapitalize(StageTextObject* self, razuvez::MethodEnv* env);
    static void setAutoCapitalize(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static bool getAutoCorrect(StageTextObject* self, razuvez::MethodEnv* env);
    static void setAutoCorrect(StageTextObject* self, bool value, razuvez::MethodEnv* env);
    static razuvez::String* getLocale(StageTextObject* self, razuvez::MethodEnv* env);
    static void setLocale(StageTextObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static void assignFocus(StageTextObject* self, razuvez::MethodEnv* env);
    static void selectRange(StageTextObject* self, int32_t anchor, int32_t active, razuvez::MethodEnv* env);
    static int32_t getSelectionAnchorIndex(StageTextObject* self, razuvez::MethodEnv* env);
    static int32_t getSelectionActiveIndex(StageTextObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getViewPort(StageTextObject* self, razuvez::MethodEnv* env);
    static void setViewPort(StageTextObject* self, RectangleObject* rect, razuvez::MethodEnv* env);
    static bool getVisible(StageTextObject* self, razuvez::MethodEnv* env);
    static void setVisible(StageTextObject* self, bool value, razuvez::MethodEnv* env);
    static void drawViewPortToBitmapData(StageTextObject* self, BitmapDataObject* bitmap, razuvez::MethodEnv* env);

    // The player's mouse focus handling tells whether script kept the
    // focus in the control; nothing after dispose.
    void mouseFocusChangePrevented(bool prevented);

    // ---- What the hidden sprite forwards --------------------------------------------
    void nativeFocusOut();
    void softKeyboardActivate(const SRECT& keyboard) { m_client.onSoftKeyboardActivate(keyboard); }
    bool softKeyboardActivating() { return m_client.onSoftKeyboardActivating(); }
    void softKeyboardDeactivate(razuvez::String* trigger);
    // Native editing is off while the stage is full screen without keys.
    void displayStateChanged(razuvez::MethodEnv* env);

private:
    class Client final : public StageTextClient {
    public:
        explicit Client(StageTextObject* owner) : m_owner(owner) {}
        void onFocusIn(bool began) override;
        void onChange() override;
        bool onSoftKeyboardActivating() override;
        void onSoftKeyboardActivate(const SRECT& keyboard) override;
        void onSoftKeyboardDeactivate(const char* triggerType) override;
        bool onKeyEvent(uint32_t key, bool down) override;
        void onComplete() override;

    private:
        StageTextObject* m_owner;
    };

    // Error 3694 once disposed.
    PlatformStageText& guarded(razuvez::MethodEnv* env);
    razuvez::String* intern(const char* text) const;
    // The rectangle at the stage's keyboard, made in this object's code.
    void setStageKeyboardRect(double x, double y, double width, double height);
    // Off the stage that holds the view; the view keeps its StageText
    // unless told.
    void leaveStage(StageObject* stage, razuvez::MethodEnv* env);
    // The viewport as the integer rectangle the native control takes.
    SRECT viewPortRect() const;
    // The teardown of dispose and of the collector: off the stage, then the
    // control goes.
    void detach(razuvez::MethodEnv* env);

    Client m_client{this};
    std::unique_ptr<PlatformStageText> m_control;
    StageTextImplObject* m_view = nullptr;
    CorePlayer* m_player = nullptr;
    double m_viewPortX = kUnset, m_viewPortY = kUnset, m_viewPortRight = kUnset, m_viewPortBottom = kUnset;
    bool m_multiline = false;
};

} // namespace coreplayer::api
