#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host {

enum class AudioSessionCategory {
    kSoloAmbient,
    kAmbient,
    kPlayback,
    kPlayAndRecord,
};

// The process's audio session: what kind of audio it plays, where the audio
// goes and the interruptions the system sends. This machine has no such
// system service: the session keeps what it is told, and the route and
// interruptions are whatever is injected (by tests, or by a shell that
// learns of them).
class AudioSession {
public:
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kAlreadyInitialized = 0x696e6974; // 'init'

    static constexpr const char* kBuiltInSpeaker = "Speaker";
    static constexpr const char* kBuiltInReceiver = "Receiver";

    // True at the start of an interruption, false at its end.
    using InterruptionListener = void (*)(void* client, bool began);
    using RouteChangeListener = void (*)(void* client);

    virtual ~AudioSession() = default;

    // kAlreadyInitialized after the first.
    virtual int32_t initialize();
    virtual int32_t setCategory(AudioSessionCategory category, uint32_t options);
    virtual int32_t setActive(bool active);
    virtual int32_t overrideOutputToSpeaker(bool speaker);
    virtual int32_t addRouteChangeListener(RouteChangeListener listener, void* client);

    void addInterruptionListener(InterruptionListener listener, void* client);
    void removeInterruptionListener(InterruptionListener listener, void* client);

    AudioSessionCategory category() const;
    uint32_t categoryOptions() const;
    bool active() const;
    int32_t activations() const;
    bool speakerOverride() const;
    std::string route() const;

    // Why the route last changed, as the system says it.
    static constexpr int32_t kRouteNewDeviceAvailable = 1;
    static constexpr int32_t kRouteOldDeviceUnavailable = 2;
    int32_t routeChangeReason() const;

    // What the system would tell: listeners are called on the caller's thread.
    void interrupt(bool began);
    void changeRoute(std::string route, int32_t reason = 0);

    static AudioSession& current();
    // A session that outlives its use; null brings the process's own back.
    static void install(AudioSession* session);

private:
    template <typename Listener>
    struct Registration {
        Listener listener;
        void* client;
    };

    mutable std::mutex m_lock;
    bool m_initialized = false;
    AudioSessionCategory m_category = AudioSessionCategory::kSoloAmbient;
    uint32_t m_options = 0;
    bool m_active = false;
    int32_t m_activations = 0;
    bool m_speakerOverride = false;
    std::string m_route = kBuiltInSpeaker;
    int32_t m_routeReason = 0;
    std::vector<Registration<InterruptionListener>> m_interruptionListeners;
    std::vector<Registration<RouteChangeListener>> m_routeListeners;
};

} // namespace host
