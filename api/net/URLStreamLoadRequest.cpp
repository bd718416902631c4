#include "api/net/URLStreamLoadRequest.h"

#include <cstdlib>

#include "api/net/URLRequestState.h"

namespace coreplayer::api {

namespace {

bool hexDigest(const std::string& hex, std::array<uint8_t, 32>& out)
{
    if (hex.size() != 64)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        const std::string pair = hex.substr(2 * i, 2);
        char* end = nullptr;
        out[i] = uint8_t(std::strtoul(pair.c_str(), &end, 16));
        if (*end != 0)
            return false;
    }
    return true;
}

} // namespace

int32_t URLStreamLoadRequest::fromState(const URLRequestState& state, URLStreamLoadRequest& out)
{
    if (const URLRequestState::Failure failure = state.effectiveUrl(out.url))
        return failure.id;
    out.method = state.method();
    out.body = state.bodyBytes();
    std::optional<std::string> block;
    if (const URLRequestState::Failure failure = state.headerBlock(block, out.contentTypeGiven))
        return failure.id;
    out.headerBlock = block.value_or("");
    if (state.httpAll()) {
        state.userAgent(out.userAgent);
        double timeout = 0;
        if (!state.idleTimeout(timeout) && timeout > 0) {
            out.hasIdleTimeout = true;
            out.idleTimeoutMs = timeout;
        }
    }
    std::array<uint8_t, 32> digest{};
    if (const std::optional<std::string> hex = state.digest(); hex && hexDigest(*hex, digest))
        out.digest = digest;
    return 0;
}

bool URLStreamLoadRequest::isUploadPost() const
{
    const bool post = method == "POST" || method == "post";
    return post && !headerBlock.empty() && headerBlock[0] != '\r' && headerBlock[0] != '\n' && body && !body->empty();
}

} // namespace coreplayer::api
