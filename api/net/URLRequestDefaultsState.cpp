#include "api/net/URLRequestDefaultsState.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "player/net/UrlResolution.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer::api {

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string schemeOf(const char* url)
{
    const char* colon = url ? std::strchr(url, ':') : nullptr;
    return colon ? lowerCase(std::string(url, size_t(colon - url))) : std::string();
}

// The port the URL reaches: the written one, else its scheme's.
int32_t portOf(const UrlResolution& url, const std::string& scheme)
{
    if (url.hostPort() > 0)
        return url.hostPort();
    if (scheme == "https")
        return 443;
    return scheme == "http" ? 80 : -1;
}

} // namespace

int32_t URLRequestDefaultsState::checkCaller(const std::string& sandboxType)
{
    return sandboxType == "application" ? 0 : kErrApplicationOnly;
}

const std::string& URLRequestDefaultsState::userAgent() const
{
    return m_userAgent && !m_userAgent->empty() ? *m_userAgent : m_defaultUserAgent;
}

int32_t URLRequestDefaultsState::setIdleTimeout(double milliseconds)
{
    if (milliseconds < 0)
        return kErrOutOfBounds;
    m_idleTimeout = milliseconds;
    return 0;
}

void URLRequestDefaultsState::setLoginCredentialsForHost(const std::string& host, const std::string& user,
                                                         const std::string& password)
{
    m_credentials[lowerCase(host)] = Credentials{user, password};
}

const URLRequestDefaultsState::Credentials* URLRequestDefaultsState::credentialsFor(const std::string& scheme,
                                                                                 const std::string& host,
                                                                                 int32_t port) const
{
    const std::string name = lowerCase(host);
    const auto explicitPort = m_credentials.find(name + ":" + std::to_string(port));
    if (explicitPort != m_credentials.end())
        return &explicitPort->second;
    if (strcasecmp(scheme.c_str(), "https") != 0 || port != 443)
        return nullptr;
    const auto bare = m_credentials.find(name);
    return bare == m_credentials.end() ? nullptr : &bare->second;
}

URLRequestDefaultsState::LoginFinder URLRequestDefaultsState::loginFinder() const
{
    if (m_credentials.empty())
        return {};
    auto stored = std::make_shared<const URLRequestDefaultsState>(*this);
    return [stored](const UrlResolution& url, URLStreamLogin& out) {
        const std::string scheme = schemeOf(url.url().text());
        const char* host = url.host().text();
        if (!host || !*host)
            return false;
        const Credentials* found = stored->credentialsFor(scheme, host, portOf(url, scheme));
        if (!found || found->user.empty())
            return false;
        out = URLStreamLogin{found->user, found->password, url};
        return true;
    };
}

} // namespace coreplayer::api
