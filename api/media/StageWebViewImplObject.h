#pragma once

// The native part of the hidden sprite that holds a StageWebView's place on
// a stage. It carries the mark of the native overlays, so that key and
// focus events whose flow starts at it stop there; while on a stage it
// keeps its StageWebView, whose view it stands for.

#include "api/display/SpriteObject.h"

namespace coreplayer::api {

class StageWebViewObject;

class StageWebViewImplObject final : public SpriteObject {
public:
    StageWebViewImplObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    StageWebViewObject* owner() const { return m_owner; }
    void setOwner(StageWebViewObject* owner);

    // The native view lets the focus go.
    static void onNativeFocusOut(StageWebViewImplObject* self, razuvez::MethodEnv* env);

private:
    StageWebViewObject* m_owner = nullptr;
};

} // namespace coreplayer::api
