#pragma once

// The native part of a script ThrottleEvent: the state the player's frame
// rate went into and the rate it aims at, both read-only to script.

#include "api/events/EventObject.h"

namespace coreplayer::api {

class ThrottleEventObject : public EventObject {
public:
    using EventObject::EventObject;
    ~ThrottleEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void setState(razuvez::String* state, double targetFrameRate);

    static razuvez::String* getState(ThrottleEventObject* self, razuvez::MethodEnv*) { return self->m_state; }
    static double getTargetFrameRate(ThrottleEventObject* self, razuvez::MethodEnv*) { return self->m_targetFrameRate; }

private:
    razuvez::String* m_state = nullptr;
    double m_targetFrameRate = 0;
};

} // namespace coreplayer::api
