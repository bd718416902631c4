/*
 * Keeps a second local point in the event and works out its stage position anew on each read,
 * through the stageCoordinate that the press point uses too. Nothing is cached, so a changed tap
 * point shows in the next read.
 */
#pragma once

// The native part of a script PressAndTapGestureEvent: beside the press's
// local point, that of the tap.

#include "api/events/GestureEventObject.h"

namespace coreplayer::api {

class PressAndTapGestureEventObject : public GestureEventObject {
public:
    using GestureEventObject::GestureEventObject;

    static double getTapLocalX(PressAndTapGestureEventObject* self, razuvez::MethodEnv*) { return self->m_tapX; }
    static void setTapLocalX(PressAndTapGestureEventObject* self, double value, razuvez::MethodEnv*)
    {
        self->m_tapX = value;
    }
    static double getTapLocalY(PressAndTapGestureEventObject* self, razuvez::MethodEnv*) { return self->m_tapY; }
    static void setTapLocalY(PressAndTapGestureEventObject* self, double value, razuvez::MethodEnv*)
    {
        self->m_tapY = value;
    }
    static double getTapStageX(PressAndTapGestureEventObject* self, razuvez::MethodEnv*)
    {
        // Both tap coordinates go in although one comes back, since the horizontal result can
        // depend on the vertical input.
        return stageCoordinate(self, self->m_tapX, self->m_tapY, false);
    }
    static double getTapStageY(PressAndTapGestureEventObject* self, razuvez::MethodEnv*)
    {
        return stageCoordinate(self, self->m_tapX, self->m_tapY, true);
    }

private:
    double m_tapX = 0;
    double m_tapY = 0;
};

} // namespace coreplayer::api
