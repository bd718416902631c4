#include "player/core/util/UrlUserInfo.h"

#include <cstring>

namespace coreplayer {

std::string urlWithoutUserInfo(const char* url)
{
    std::string text = url ? url : "";
    const size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return text;
    const size_t authority = scheme + 3;
    const size_t authorityEnd = text.find_first_of("/?#", authority);
    const size_t at = text.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    if (at == std::string::npos || at < authority)
        return text;
    return text.erase(authority, at + 1 - authority);
}

} // namespace coreplayer
