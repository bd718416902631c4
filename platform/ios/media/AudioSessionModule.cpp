#include "platform/ios/media/AudioSessionModule.h"

#include "host/audiosession/AudioSession.h"
#include "player/media/SoundOutputMixer.h"

#include <atomic>

namespace vyr {

namespace {

using coreplayer::SoundOutputMixer;
using host::AudioSession;
using host::AudioSessionCategory;

std::atomic<int32_t> g_mode{SoundOutputMixer::kMedia};
std::atomic<int32_t> g_speakerphone{0};
// Registered with each session once; tests replace the session.
std::atomic<AudioSession*> g_routeListened{nullptr};

void onRouteChange(void*)
{
    AudioSessionModule::reapplyOutputOverride();
}

} // namespace

void AudioSessionModule::initialize()
{
    // A second initialisation answers that the session is set up already.
    AudioSession::current().initialize();
}

void AudioSessionModule::applyPlaybackMode(int32_t mode, int32_t speakerphone)
{
    AudioSessionCategory category;
    switch (mode) {
    case SoundOutputMixer::kMedia: category = AudioSessionCategory::kPlayback; break;
    case SoundOutputMixer::kVoice:
        category = AudioSessionCategory::kPlayAndRecord;
        g_speakerphone = speakerphone;
        break;
    case SoundOutputMixer::kAmbient: category = AudioSessionCategory::kAmbient; break;
    default: return;
    }
    g_mode = mode;
    AudioSession::current().setCategory(category, 0);
    reapplyOutputOverride();
}

void AudioSessionModule::setSpeakerphone(int32_t speakerphone)
{
    g_speakerphone = speakerphone;
}

void AudioSessionModule::registerRouteChangeListener()
{
    AudioSession& session = AudioSession::current();
    if (g_routeListened.exchange(&session) != &session)
        session.addRouteChangeListener(&onRouteChange, nullptr);
}

void AudioSessionModule::reapplyOutputOverride()
{
    AudioSession& session = AudioSession::current();
    if (g_mode == SoundOutputMixer::kVoice)
        session.overrideOutputToSpeaker(g_speakerphone != 0);
    else
        session.overrideOutputToSpeaker(session.route() == AudioSession::kBuiltInReceiver);
}

} // namespace vyr
