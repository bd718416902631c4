#pragma once

// The URL a NetConnection connects to: its protocol kind (by scheme, any
// letter case, after leading white space), its completion against the movie
// that connects, and the host, port and application path of the result.

#include <cstdint>
#include <string>

namespace coreplayer {

struct ConnectUrl {
    // Protocol kinds the transport is started with (NetConnectionIO's
    // transport kinds); 2 is remoting over HTTP, every URL of no RTMP scheme.
    static int32_t protocolKind(const std::string& url);
    // "rtmpe:" and "rtmpte:", which are not available.
    static bool isEncryptedRtmp(const std::string& url);
    // "asfunction:", which networking refuses.
    static bool isAsFunction(const std::string& url);
    // Exactly "rtmfp:": peer-to-peer without a server.
    static bool isServerless(const std::string& url);

    // Completes the target against the movie's URL: a host-relative form
    // ("rtmp:/app", "rtmp::1936/app") gets the movie's host (localhost for
    // a local file) and keeps its port; a URL of no known scheme goes under
    // "http:" beside the movie. False for an empty rest, and for the
    // path-relative form of the RTMP schemes or of a local movie.
    static bool complete(std::string& target, const std::string& movieUrl);

    // The parts of a completed URL; port -1 when it names none.
    struct Parts {
        std::string host;
        int32_t port = -1;
        std::string path;
    };
    static Parts split(const std::string& completed);
};

} // namespace coreplayer
