#pragma once

// The native part of a script MouseCursorData: the cursor's hot spot and
// the rate its frames play at, which is never below 0.

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class MouseCursorDataObject : public razuvez::VmObject {
public:
    using razuvez::VmObject::VmObject;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // A new Point on every read, so that changing it changes nothing here.
    static razuvez::VmObject* getHotSpot(MouseCursorDataObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 naming hotSpot for null, the hot spot left as it was.
    static void setHotSpot(MouseCursorDataObject* self, razuvez::VmObject* point, razuvez::MethodEnv* env);
    static double getFrameRate(MouseCursorDataObject* self, razuvez::MethodEnv*) { return self->m_frameRate; }
    // A rate of 0 or less (NaN too) is stored as 0.
    static void setFrameRate(MouseCursorDataObject* self, double rate, razuvez::MethodEnv*)
    {
        self->m_frameRate = rate > 0 ? rate : 0;
    }

private:
    double m_hotSpotX = 0;
    double m_hotSpotY = 0;
    double m_frameRate = 0;
};

} // namespace coreplayer::api
