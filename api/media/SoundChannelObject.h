#pragma once

// The native part of a script SoundChannel: its own sound transform, the
// last position, the sound it plays and the playing channel. A channel that
// never played keeps the neutral transform and position 0.

#include <cstddef>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/media/SoundXform.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer {
struct CSoundChannel;
}

namespace coreplayer::api {

class SoundChannelObject final : public EventDispatcherObject {
public:
    SoundChannelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SoundChannelObject() override;

    // The instance factory of SoundChannel.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    size_t approximateSize() override;

    // Plays the channel for the sound: takes one reference to the channel.
    void attach(razuvez::VmObject* sound, CSoundChannel* channel);

    // The stored transform, first refreshed from the playing channel's own.
    const SoundXform& soundTransform();
    void setSoundTransform(const SoundXform& xform);
    // Milliseconds heard, from the in point; kept once the channel is gone.
    double position();
    // Peak-to-peak of the last mixed buffer over 65536; asking starts the
    // measuring.
    double leftPeak();
    double rightPeak();
    // Stops the channel and lets go of it and of the sound.
    void stop();

    razuvez::VmObject* sound() const { return m_sound; }
    CSoundChannel* channel() const { return m_channel; }
    int64_t extraMemory() const { return m_extraMemory; }

private:
    void releaseChannel();

    SoundXform m_soundTransform;
    double m_position = 0;
    razuvez::VmObject* m_sound = nullptr;
    CSoundChannel* m_channel = nullptr;
    int64_t m_extraMemory = 0;
};

} // namespace coreplayer::api
