/*
 * Finds an application's storage folder and feeds the settings file in it, line by line, to the
 * telemetry settings. An empty folder name, the answer when there is no storage folder, makes the
 * read end at once.
 */
#include "platform/ios/app/TelemetrySettingsFile.h"

#include <filesystem>
#include <fstream>

#include "host/alert/AlertSink.h"
#include "host/container/ApplicationContainer.h"
#include "player/core/player/TelemetrySettings.h"

namespace vyr {

namespace {

void logLine(const std::string& text)
{
    host::AlertSink::current().logLine(text.c_str());
}

} // namespace

std::string TelemetrySettingsFile::storageFolder(const std::string& applicationId)
{
    std::string folder;
    if (!host::ApplicationContainer::current().storageFolder(applicationId, folder))
        return {};
    return folder;
}

void TelemetrySettingsFile::read(const std::string& folder, coreplayer::TelemetrySettings& settings)
{
    if (folder.empty())
        return;
    const std::string path = folder + "/" + kFileName;
    // The error code overload keeps a failed lookup from throwing; it then reads as a missing
    // file.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    std::ifstream in(path);
    if (!in) {
        logLine("Telemetry settings not read: " + path + " cannot be opened");
        return;
    }
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A '#' marks a comment in the first column and nowhere else.
        if (line.empty() || line[0] == '#')
            continue;
        // The first '=' splits the line, so "a=b=c" sets "a" to "b=c". Nothing is trimmed, and an
        // empty value is still passed on.
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            // The line may hold the password: only its number is told.
            logLine("Telemetry settings: line " + std::to_string(number) + " of " + path + " is no key=value");
            continue;
        }
        settings.set(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str());
    }
    if (!settings.host.empty())
        logLine("Telemetry settings read from " + path + ": address " + settings.host + ":" +
                std::to_string(settings.port));
}

} // namespace vyr
