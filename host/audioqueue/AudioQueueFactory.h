#pragma once

#include "host/audioqueue/AudioQueue.h"

#include <memory>
#include <string>

namespace host {

// Makes the process's output queues. The process's own plays through SDL
// when a device opens, else on the null sink; with a WAV path set it
// writes that file instead.
class AudioQueueFactory {
public:
    virtual ~AudioQueueFactory() = default;

    virtual AudioQueueStatus newOutput(const AudioStreamFormat& format, AudioQueue::BufferDone callback, void* client,
                                       std::unique_ptr<AudioQueue>* queue);

    // Later queues play into this file; empty brings the device back.
    // Paced, the file takes their audio only when pumped, once a turn of a
    // loop on a virtual clock, so that where a sound lies in it follows the
    // loop's clock rather than the machine's speed.
    static void setWavPath(std::string path, bool paced = false);
    static bool wavIsPaced();
    // The paced file's turn: the audio of the queue playing into it, up to
    // now. False with the reason once the file could not be written.
    static bool pumpWav(std::string& error);
    // Now is the WAV file's start: what a queue plays later sits in the
    // file at its time from now, silence before it.
    static void startWavClock();
    // Ends the WAV file of a run: one in which no queue played gets a file
    // of silence in the format, from the clock's start to now. False with
    // the reason when it could not be written.
    static bool finishWav(const AudioStreamFormat& format, std::string& error);

    static AudioQueueFactory& current();
    // A factory that outlives its use; null brings the process's own back.
    static void install(AudioQueueFactory* factory);
};

} // namespace host
