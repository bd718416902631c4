#pragma once

// The answers of a player that the media player's clients give: the way in
// through the entry guards (a player pending teardown is torn down instead,
// and from then on nothing reaches it: each answer is the empty one),
// the buffer compatibility flag of the code running in it, whether its main
// movie comes from the maker's domain, its content version, and the native
// path of an application URL as a script File would take it.

#include <cstdint>
#include <functional>
#include <string>

namespace coreplayer {
class CorePlayer;
class SecurityContext;
} // namespace coreplayer

namespace vyr {

class PlayerVideoAccess {
public:
    // The bit of the compatibility flag byte under which "NetStream.Buffer.Full"
    // follows playback likely to keep up.
    static constexpr uint8_t kBufferFullWhenLikelyByteFlag = 0x04;

    // The player outlives the access, or is torn down through it.
    explicit PlayerVideoAccess(coreplayer::CorePlayer& player) : m_player(player) {}

    // False when the body did not run to its end; once a pending teardown
    // deleted the player, false at once.
    bool enterPlayer(const std::function<void()>& body);
    bool tornDown() const { return m_tornDown; }
    bool bufferFullWhenLikelyToKeepUp() const;
    bool mainMovieFromMakerDomain() const;
    int32_t swfVersion() const;
    // Empty when the URL is no application URL, leaves its folder, or the
    // caller's sandbox may not read it.
    std::string applicationFilePath(const std::string& url, const coreplayer::SecurityContext* caller) const;

private:
    coreplayer::CorePlayer& m_player;
    bool m_tornDown = false;
};

} // namespace vyr
