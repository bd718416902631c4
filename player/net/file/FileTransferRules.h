#pragma once

// The settings files' word on a sandbox's file transfers: reading local
// files ("LocalFileReadDisable"), uploads ("FileUploadDisable" unless the
// sandbox's domain is listed under "FileUploadEnabledDomain") and
// downloads (the same with "FileDownloadDisable" and
// "FileDownloadEnabledDomain"). Both engines' file natives ask them.

#include <cstdint>

namespace coreplayer {

class CorePlayer;
class SecurityContext;

struct FileTransferRules {
    // The networking setting that refuses every network operation.
    static constexpr int32_t kNetworkingNone = 2;

    static bool readingRefused(const CorePlayer& player, const SecurityContext* context);
    static bool uploadRefused(const CorePlayer& player, const SecurityContext* context);
    static bool downloadRefused(const CorePlayer& player, const SecurityContext* context);
};

} // namespace coreplayer
