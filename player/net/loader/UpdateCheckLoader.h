#pragma once

// Once per application run the main player tells the runtime's update
// service which runtime version the application runs on, and leaves a
// marker file named after that version in a folder of the application's
// support area, so that later runs of the same version stay quiet. The
// service's address is the administrator's "AutoUpdateVersionUrl" setting:
// without one nothing is sent, so no application id leaves the device
// unless someone configured where it goes.

#include <string>

#include "player/net/loader/NetworkLoader.h"

namespace coreplayer {

class CorePlayer;

class UpdateCheckLoader final : public NetworkLoader {
public:
    static constexpr const char* kMarkerFolderName = "#vyrversion";

    // The check, once per player: a worker's player never runs it. Called
    // when a movie finished loading.
    static void run(CorePlayer& player);

    // The query the check sends after the service's address; the older
    // marker is empty when the marker folder held none.
    static std::string query(CorePlayer& player, const std::string& applicationId, bool markerFolderExists,
                             const std::string& olderMarker);

    // Empty: the check makes no movie record.
    void createTarget() override {}
    LoadTarget* target() override { return nullptr; }
    bool targetsLevelZero() override { return false; }
    bool streamOpened() override { return true; }
    void passResponseHeaders() override {}
    void setExpectedLength(int32_t) override {}
    void receive(const uint8_t*, int32_t) override {}
    void prohibited(const char*) override { complete(); }
    void close() override { complete(); }
    void fail() override { complete(); }

private:
    UpdateCheckLoader(LoaderHost& host, std::string markerFolder, std::string olderMarker);

    // A status of 200 or 404 means the report arrived: the marker of this
    // version replaces an older one. Any other end leaves the markers.
    void complete();
    void writeMarkers();

    std::string m_markerFolder;
    // Empty when the folder held no marker.
    std::string m_olderMarker;
};

} // namespace coreplayer
