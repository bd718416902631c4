#pragma once

// What a script URLStream's load takes of its request: the URL it opens,
// the method, body and header block it sends, the transfer's own settings
// and the request's own login.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/net/URLRequestState.h"
#include "player/net/loader/URLStream.h"
#include "player/net/loader/UrlStreamSecurity.h"

namespace coreplayer {
class CorePlayer;
}

namespace coreplayer::api {

struct URLStreamLoadRequest {
    // Before it is resolved for the requester.
    std::string url;
    std::string method = "GET";
    std::optional<std::vector<uint8_t>> body;
    // The content type, then "name: value" lines; empty for none.
    std::string headerBlock;
    bool contentTypeGiven = false;
    // Empty for the player's.
    std::string userAgent;
    std::optional<std::array<uint8_t, 32>> digest;
    std::array<bool, 8> options = URLStreamRequest::kDefaultOptions;
    bool hasIdleTimeout = false;
    double idleTimeoutMs = 0;
    std::string user;
    std::string password;

    // A request's state as a load sends it, the transfer's switches as the
    // request holds them; a refusal of the state comes back instead.
    static URLRequestState::Failure fromState(const URLRequestState& state, URLStreamLoadRequest& out);
    // A POST whose body its content type makes look like a file upload:
    // only trusted content may send one.
    bool isUploadPost() const;
    // The transfer this request opens at the resolved URL for the code of
    // requestContext (the player's version without one), checked as
    // securityKind; the request's own login, else the stored one findLogin
    // answers, kept to be looked up again after a redirect. The body is
    // borrowed: the request outlives the transfer's opening.
    URLStreamRequest streamRequest(CorePlayer& player, SecurityContext* requestContext, const UrlResolution& url,
                                   UrlStreamSecurity::Purpose securityKind,
                                   std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin) const;
};

} // namespace coreplayer::api
