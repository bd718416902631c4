/*
 * Sends one report of the runtime's version to the configured address and records on disk that it
 * was heard. run goes through the guards, reads the marker folder, builds the address with query
 * and starts the stream. Whatever way the transfer ends, it comes to complete, which reads the
 * status and lets writeMarkers replace the marker only when the report counts as heard. The
 * answer's body is ignored.
 */
#include "player/net/loader/UpdateCheckLoader.h"

#include "player/core/net/PlayerSandboxPolicyHost.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/util/ZephylString.h"
#include "player/net/loader/LoaderHost.h"
#include "player/storage/FileManager.h"
#include "vm/core/ApiVersionNames.h"

namespace coreplayer {

namespace {

// The check's own HTTP answers that count as heard: the service may not
// know the application, which still tells it the version.
bool reportDelivered(int32_t status)
{
    // A status of 0, which a stream has until a head arrives, does not count, so a transfer that
    // got no answer leaves the markers alone.
    return status == 200 || status == 404;
}

// The API version's name without its "VYR_".
std::string namespaceField(int32_t apiVersion)
{
    const std::string name = razuvez::apiVersionName(apiVersion);
    // The first four characters go unchecked; a name of four or fewer gives an empty field.
    return name.size() > 4 ? name.substr(4) : std::string();
}

} // namespace

std::string UpdateCheckLoader::query(CorePlayer& player, const std::string& applicationId, bool markerFolderExists,
                                     const std::string& olderMarker)
{
    // No separator comes first, so the configured address has to end with its own, such as a
    // question mark.
    std::string text = std::string("version=") + VyrRuntime::kRuntimeVersion;
    text += "&appid=" + applicationId;
    text += "&ns=" + namespaceField(player.versions().descriptorApiVersion);
    text += "&sv=" + std::to_string(player.currentSwfVersion());
    // An older marker 1.0 gives "&update=t&lastVer=1.0", an empty folder just "&update=t", and no
    // folder neither field.
    if (markerFolderExists) {
        text += "&update=t";
        if (!olderMarker.empty())
            text += "&lastVer=" + olderMarker;
    }
    ZephylString platformPart;
    player.appendUsageReportQuery(platformPart);
    // Appending a null pointer to a std::string is undefined, hence the test.
    if (platformPart.text())
        text += platformPart.text();
    return text;
}

void UpdateCheckLoader::run(CorePlayer& player)
{
    if (player.updateCheckDone())
        return;
    // Marked before the other conditions are looked at, so a check they turn down is not tried
    // again for this player.
    player.markUpdateCheckDone();
    const SettingsRecord& settings = player.globals()->settings;
    if (settings.autoUpdateDisable || settings.autoUpdateVersionUrl.empty() || !player.pingbackEnabled())
        return;
    LoaderHost* host = player.loading().loaderHost;
    FileManager* files = player.fileManager();
    const std::string applicationId = PlayerSandboxPolicyHost(player).applicationId();
    std::string support;
    // The id becomes a folder name below, so it has to be a single plain path component.
    if (!host || !files || !isPlainPathComponent(applicationId) || !files->applicationSupportFolder(support))
        return;
    const std::string folder = support + "/" + applicationId + "/" + kMarkerFolderName;
    if (files->exists(folder + "/" + VyrRuntime::kRuntimeVersion))
        return;
    const bool folderExists = files->isDirectory(folder);
    FileEntry first;
    std::string olderMarker;
    // Just the first entry is taken; further ones are neither reported nor deleted.
    if (folderExists && files->openListing(folder, first))
        olderMarker = first.name;

    // Not deleted here: the stream owns its client and deletes it.
    auto* loader = new UpdateCheckLoader(*host, folder, olderMarker);
    const std::string url = settings.autoUpdateVersionUrl + query(player, applicationId, folderExists, olderMarker);
    URLStreamRequest request;
    request.url = UrlResolution::fromString(url.c_str(), nullptr);
    request.kindFlags = kUpdateCheck;
    request.userAgent = CorePlayer::kUserAgent;
    request.swfVersion = player.currentSwfVersion();
    // Its status decides whether the report was heard, whatever it is.
    request.statusListener = true;
    loader->openRequest(request, nullptr, nullptr, 0);
    if (!loader->startStream())
        loader->complete();
}

UpdateCheckLoader::UpdateCheckLoader(LoaderHost& host, std::string markerFolder, std::string olderMarker)
    : NetworkLoader(host), m_markerFolder(std::move(markerFolder)), m_olderMarker(std::move(olderMarker))
{
}

void UpdateCheckLoader::complete()
{
    URLStream* stream = this->stream();
    // The first end wins; a later one finds the stream finished and does nothing.
    if (stream->finished())
        return;
    stream->setFinished(true);
    const int32_t status = stream->status();
    stream->cancel();
    if (reportDelivered(status))
        writeMarkers();
    // Last, because it detaches this loader, whose host and paths writeMarkers still uses.
    stream->release();
}

// A file that cannot be written leaves the marker missing: the next run
// reports again.
void UpdateCheckLoader::writeMarkers()
{
    CorePlayer& player = host().player();
    FileManager* files = player.fileManager();
    if (!files || !files->createDirectories(m_markerFolder))
        return;
    // An older marker that cannot go is named again as the last version by
    // the next report, which is what it is.
    FileManager* second = player.fileManager2();
    if (!m_olderMarker.empty() && second)
        static_cast<void>(second->deleteFile(m_markerFolder + "/" + m_olderMarker));
    // The file is empty: its name alone carries the version that run looks for.
    static_cast<void>(writeFileBytes(*files, m_markerFolder + "/" + VyrRuntime::kRuntimeVersion, "", 0, true));
}

} // namespace coreplayer
