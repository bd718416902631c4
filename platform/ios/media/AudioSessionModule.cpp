/*
 * Keeps the shared audio session's category and speaker override in line with the playback mode,
 * the number of recording inputs and the headphones. The state is process-wide and atomic, one
 * variable at a time. Changes of mode, input count or route end in reapplyOutputOverride, which
 * works out the override afresh from that state.
 */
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
std::atomic<int32_t> g_activeInputs{0};
std::atomic<bool> g_headphones{false};
// Registered with each session once; tests replace the session.
std::atomic<AudioSession*> g_routeListened{nullptr};

void onRouteChange(void*)
{
    // Other reasons leave the headphone flag as it was, but the override is still worked out
    // again, as the route may have moved.
    const int32_t reason = AudioSession::current().routeChangeReason();
    if (reason == AudioSession::kRouteOldDeviceUnavailable)
        g_headphones = false;
    else if (reason == AudioSession::kRouteNewDeviceAvailable)
        g_headphones = true;
    AudioSessionModule::reapplyOutputOverride();
}

// The category of a playback mode; false for a mode of none.
bool categoryOfMode(int32_t mode, AudioSessionCategory& category)
{
    // On false the category is left unset, so callers must test the result before using it.
    switch (mode) {
    case SoundOutputMixer::kMedia: category = AudioSessionCategory::kPlayback; return true;
    case SoundOutputMixer::kVoice: category = AudioSessionCategory::kPlayAndRecord; return true;
    case SoundOutputMixer::kAmbient: category = AudioSessionCategory::kAmbient; return true;
    default: return false;
    }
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
    if (!categoryOfMode(mode, category))
        return;
    if (mode == SoundOutputMixer::kVoice)
        g_speakerphone = speakerphone;
    // Stored even while an input records, when the category itself must wait. If ambient is
    // applied during a recording, the session stays in play-and-record and inputStopped sets
    // ambient once the last input ends.
    g_mode = mode;
    // A recording input keeps the session in play-and-record.
    if (g_activeInputs.load() == 0)
        AudioSession::current().setCategory(category, 0);
    reapplyOutputOverride();
}

void AudioSessionModule::inputStarted()
{
    // fetch_add returns the count before the addition, so only the step from 0 to 1 sets the
    // category.
    if (g_activeInputs.fetch_add(1) == 0)
        AudioSession::current().setCategory(AudioSessionCategory::kPlayAndRecord, 0);
    reapplyOutputOverride();
}

void AudioSessionModule::inputStopped()
{
    // Lowers the count without going below zero; a failed exchange reloads active and tries again.
    // Afterwards active holds the count before the decrement: 2 means another input still records,
    // 1 that this was the last, 0 that there was nothing to stop.
    int32_t active = g_activeInputs.load();
    while (active > 0 && !g_activeInputs.compare_exchange_weak(active, active - 1)) {
    }
    if (active != 1)
        return;
    AudioSessionCategory category;
    // Voice mode uses play-and-record itself, so its category is already right.
    if (g_mode.load() != SoundOutputMixer::kVoice && categoryOfMode(g_mode.load(), category))
        AudioSession::current().setCategory(category, 0);
    reapplyOutputOverride();
}

int32_t AudioSessionModule::activeInputs()
{
    return g_activeInputs.load();
}

bool AudioSessionModule::headphonesConnected()
{
    return g_headphones.load();
}

void AudioSessionModule::setSpeakerphone(int32_t speakerphone)
{
    // Only stores the flag; the output follows at the next reapplyOutputOverride.
    g_speakerphone = speakerphone;
}

void AudioSessionModule::registerRouteChangeListener()
{
    AudioSession& session = AudioSession::current();
    // exchange stores this session and returns the previous one in a single step, so of several
    // callers with the same new session just one adds the listener.
    if (g_routeListened.exchange(&session) != &session)
        session.addRouteChangeListener(&onRouteChange, nullptr);
}

void AudioSessionModule::reapplyOutputOverride()
{
    AudioSession& session = AudioSession::current();
    // Voice mode is tested first, so the speakerphone flag decides there even while an input
    // records.
    if (g_mode == SoundOutputMixer::kVoice)
        session.overrideOutputToSpeaker(g_speakerphone != 0);
    else if (g_activeInputs.load() > 0)
        // Recording routes to the receiver: the speaker, unless headphones
        // are where the sound should go.
        session.overrideOutputToSpeaker(!g_headphones.load());
    else
        session.overrideOutputToSpeaker(session.route() == AudioSession::kBuiltInReceiver);
}

} // namespace vyr
