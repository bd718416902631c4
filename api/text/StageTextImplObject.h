#pragma once

// The native part of the hidden sprite that holds a StageText's place on a
// stage. It carries the mark of the native overlays, so that key and focus
// events whose flow starts at it stop there. While its StageText is on a
// stage it keeps it, and forwards what the stage tells the sprite (its
// focus leaving, the soft keyboard, full screen) to the native control.

#include "api/display/SpriteObject.h"

namespace coreplayer::api {

class StageTextObject;

class StageTextImplObject final : public SpriteObject {
public:
    StageTextImplObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    StageTextObject* stageText() const { return m_stageText; }
    void setStageText(StageTextObject* stageText);

    // The pointer takes the focus away from the sprite: the StageText asks
    // its listeners, and its control hears whether they kept the focus.
    bool dispatchMouseFocusChange(ScriptEventReceiver* related) override;

    // ---- Natives (each does nothing without a StageText) ----------------------
    // The native control stops editing; the StageText hears "focusOut".
    static void onNativeFocusOut(StageTextImplObject* self, razuvez::MethodEnv* env);
    // The stage's keyboard rectangle goes to the StageText.
    static void onNativeSoftKeyboardActivate(StageTextImplObject* self, razuvez::MethodEnv* env);
    // True when script prevented the keyboard.
    static bool onNativeSoftKeyboardActivating(StageTextImplObject* self, razuvez::MethodEnv* env);
    static void onNativeSoftKeyboardDeactivate(StageTextImplObject* self, razuvez::String* trigger,
                                               razuvez::MethodEnv* env);
    static void onNativeDisplayStateChangeForStage(StageTextImplObject* self, razuvez::MethodEnv* env);

private:
    StageTextObject* m_stageText = nullptr;
};

} // namespace coreplayer::api
