#pragma once

// The native part shared by the events of a point on the stage (mouse,
// touch and gesture events): the point in the target's own pixels, and its
// place on the stage, which only a target that is an interactive display
// object has.

#include "api/events/EventObject.h"

namespace coreplayer::api {

class PointerEventObject : public EventObject {
public:
    using EventObject::EventObject;

    double localX() const { return m_localX; }
    double localY() const { return m_localY; }
    void setLocal(double x, double y)
    {
        m_localX = x;
        m_localY = y;
    }

    // The local point carried to the stage, in pixels; 0 for an event
    // without an interactive target.
    static double stageCoordinate(EventObject* event, double localX, double localY, bool vertical);

    // ---- Natives ---------------------------------------------------------------------

    static double getLocalX(PointerEventObject* self, razuvez::MethodEnv*) { return self->m_localX; }
    static void setLocalX(PointerEventObject* self, double value, razuvez::MethodEnv*) { self->m_localX = value; }
    static double getLocalY(PointerEventObject* self, razuvez::MethodEnv*) { return self->m_localY; }
    static void setLocalY(PointerEventObject* self, double value, razuvez::MethodEnv*) { self->m_localY = value; }
    static double getStageX(PointerEventObject* self, razuvez::MethodEnv*)
    {
        return stageCoordinate(self, self->m_localX, self->m_localY, false);
    }
    static double getStageY(PointerEventObject* self, razuvez::MethodEnv*)
    {
        return stageCoordinate(self, self->m_localX, self->m_localY, true);
    }
    // The player is asked to show the display after the event; it forgets
    // the request once the event's dispatch ends.
    static void updateAfterEvent(EventObject* self, razuvez::MethodEnv*);

private:
    double m_localX = 0;
    double m_localY = 0;
};

} // namespace coreplayer::api
