#pragma once

// URLs written to logs and telemetry leave out the user name and password
// that an authority may carry ("scheme://user:password@host/...").

#include <string>

namespace coreplayer {

// The URL without its user information; a URL without an authority as it is.
std::string urlWithoutUserInfo(const char* url);

} // namespace coreplayer
