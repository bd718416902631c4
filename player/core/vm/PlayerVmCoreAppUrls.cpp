#include <optional>
#include <string>

#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

bool setFromMapping(const std::optional<std::string>& mapped, UrlResolution& out)
{
    if (!mapped)
        return false;
    out.set(mapped->c_str(), nullptr);
    return true;
}

} // namespace

bool PlayerVmCore::resolveAppUrl(const char* url, UrlResolution& out)
{
    return m_appHost && url && setFromMapping(m_appHost->toFileUrl(url), out);
}

bool PlayerVmCore::resolveAppUrlPair(const char* text, const char* base, UrlResolution& out)
{
    return m_appHost && text && base && setFromMapping(m_appHost->resolveApplicationUrl(text, base), out);
}

} // namespace coreplayer
