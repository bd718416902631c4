#pragma once

// Where the request queue hands a request that passed the access rules:
// navigation opens it in the browser or loads it into the player.

#include <cstdint>

namespace coreplayer {

class SecurityContext;
class URLRequest;

class UrlRequestOpener {
public:
    virtual ~UrlRequestOpener() = default;
    // dataLoad: the answer goes into a script object or a level's
    // variables rather than being a movie. The request stays the caller's;
    // the opener may take its listener.
    virtual void openUrlRequest(URLRequest& request, int32_t flags, SecurityContext* context, bool dataLoad) = 0;
};

} // namespace coreplayer
