#pragma once

#include <cstdint>

namespace vyr {

// The process's use of the audio session shared by its outputs and
// microphone inputs: the session initialised once, the category of the
// playback mode (play-and-record while any input records), the route-change
// listener registered once, headphones tracked through it, and the speaker
// override kept in step with the route.
class AudioSessionModule {
public:
    static void initialize();
    // The mode's category (a mode of no category changes nothing); voice
    // takes the speakerphone flag.
    static void applyPlaybackMode(int32_t mode, int32_t speakerphone);
    static void setSpeakerphone(int32_t speakerphone);
    static void registerRouteChangeListener();
    // Speaker in voice mode with speakerphone; in the other modes, the
    // speaker whenever the route would be the phone's receiver.
    static void reapplyOutputOverride();
    // A microphone input started or stopped recording: the first takes the
    // session to play-and-record, the last gives it back to the playback
    // mode's category (voice mode keeps play-and-record).
    static void inputStarted();
    static void inputStopped();
    static int32_t activeInputs();
    static bool headphonesConnected();
};

} // namespace vyr
