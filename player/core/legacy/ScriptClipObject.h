#pragma once

// The object of a timeline: an older-engine object bound to one
// ScriptThread, which holds it by a counted reference. Its destructor
// unbinds it from the timeline once, so that a later request makes a new
// one.

#include "player/core/legacy/ScriptObject.h"

namespace coreplayer {

class ScriptClipObject : public ScriptObject {
public:
    // The timeline's object, made on first request.
    static ScriptClipObject* forThread(CorePlayer& player, ScriptThread& thread);
    ~ScriptClipObject() override;

    ScriptThread* scriptThread() const override { return m_detached ? nullptr : m_thread; }
    // The timeline lets go of the object and the object of the timeline.
    void detach();

private:
    ScriptClipObject(CorePlayer& player, ScriptThread& thread);

    ScriptThread* m_thread;
    uint8_t m_detached = 0;
};

} // namespace coreplayer
