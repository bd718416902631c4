#pragma once

// The versions of the application descriptor's namespace and the API
// version each one selects, and the names of those API versions: "VYR_27_0"
// for the version that namespace "27.0" selects. Where two namespace
// versions select one API version, the first names it.

#include <cstdint>
#include <span>
#include <string>

namespace razuvez {

struct ApplicationNamespaceVersion {
    const char* version;
    int32_t apiVersion;
};

std::span<const ApplicationNamespaceVersion> applicationNamespaceVersions();

// Empty for an API version that no application namespace selects.
std::string apiVersionName(int32_t apiVersion);

} // namespace razuvez
