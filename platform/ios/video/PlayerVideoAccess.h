#pragma once

// The answers of a player that the media player's clients give: the way in
// through the entry guards (a player pending teardown is torn down instead),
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

    // The player outlives the access.
    explicit PlayerVideoAccess(coreplayer::CorePlayer& player) : m_player(player) {}

    void enterPlayer(const std::function<void()>& body);
    bool bufferFullWhenLikelyToKeepUp() const;
    bool mainMovieFromMakerDomain() const;
    int32_t swfVersion() const;
    // Empty when the URL is no application URL, leaves its folder, or the
    // caller's sandbox may not read it.
    std::string applicationFilePath(const std::string& url, const coreplayer::SecurityContext* caller) const;

private:
    coreplayer::CorePlayer& m_player;
};

} // namespace vyr
