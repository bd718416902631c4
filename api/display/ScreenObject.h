#pragma once

// The native part of a script Screen: one screen of the device as it was
// when the object was made, its bounds and visible bounds as Rectangles
// (counted) and its colour depth. A Screen script makes with new has
// neither rectangle and depth 0.

#include <cstddef>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace host {
class Screen;
}

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class ScreenObject final : public EventDispatcherObject {
public:
    ScreenObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ScreenObject() override;

    // The instance factory of Screen.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Natives.
    static razuvez::VmObject* getBounds(ScreenObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getVisibleBounds(ScreenObject* self, razuvez::MethodEnv* env);
    static int32_t getColorDepth(ScreenObject* self, razuvez::MethodEnv* env);
    // The statics ask for the sandbox's "screen" permission first.
    static razuvez::ArrayObject* getScreens(razuvez::VmObject* screenClass, razuvez::MethodEnv* env);
    static ScreenObject* getMainScreen(razuvez::VmObject* screenClass, razuvez::MethodEnv* env);
    // The screens the rectangle, its corners rounded to the nearest
    // integers, overlaps.
    static razuvez::ArrayObject* getScreensForRectangle(razuvez::VmObject* screenClass, razuvez::VmObject* rect,
                                                        razuvez::MethodEnv* env);

private:
    static void requireScreenPermission(razuvez::MethodEnv* env);
    static ScreenObject* describe(const host::Screen& screen, razuvez::MethodEnv* env);

    razuvez::VmObject* m_bounds = nullptr;
    razuvez::VmObject* m_visibleBounds = nullptr;
    int32_t m_colorDepth = 0;
};

} // namespace coreplayer::api
