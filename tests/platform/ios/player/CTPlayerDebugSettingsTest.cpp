/*
 * Writes an Info.plist for each case into a temporary folder, builds a bundle and an app
 * descriptor over it, and checks the debugger settings that CTPlayer reads from that descriptor.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/bundle/Bundle.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/DebuggerSettings.h"

namespace vyr {
namespace {

TEST(CTPlayerDebugSettings, TheDescriptorsDebugPortIsListenedOnOnlyInDebugMode)
{
    const struct {
        const char* debugMode;
        const char* port;
        bool listens;
    } cases[] = {
        {"NO", "7936", false},
        {"YES", "7936", true},
        {"YES", "-1", false},
    };
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-debug-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.debugMode << " " << c.port);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the bundle is made. Opening it again truncates the previous case's text.
        std::ofstream(folder / "Info.plist") << "<plist><dict><key>DebugMode</key><string>" << c.debugMode
                                             << "</string><key>incomingDebugPort</key><string>" << c.port
                                             << "</string></dict></plist>";
        const host::Bundle bundle(folder.string());
        const std::unique_ptr<CTAppDescriptor> defaults = CTAppDescriptor::makeDefaults(&bundle);
        CTAppDescriptor descriptor(&bundle, *defaults);
        coreplayer::DebuggerSettings settings;
        EXPECT_TRUE(CTPlayer::readIncomingDebugSettings(descriptor, settings));
        EXPECT_EQ(settings.listenForConnection, c.listens);
        // The port is passed on even when nothing listens: "NO" with "7936" still gives 7936, and
        // "-1" arrives as -1 with listening off.
        EXPECT_EQ(settings.port, std::stoi(c.port));
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
