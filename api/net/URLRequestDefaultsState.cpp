#include "api/net/URLRequestDefaultsState.h"

#include <strings.h>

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

} // namespace coreplayer::api
