#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/UrlOpener.h"
#include "tests/host/RecordingUrlOpener.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTPlayerGraphics.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace vyr {

// The software engine with the platform's contexts: the engine type is not
// read from the process's descriptor, which the first reader would bind to
// a test's temporary bundle for the rest of the process.
class SoftwareEngineGraphics : public CTPlayerGraphics {
public:
    int32_t renderingEngineType() override { return CTPlayerConfiguration::kEngineSoftware; }
};

// The shell's player on a virtual clock and run loop, with recording
// alert, log and URL opener stand-ins and a bundle in a temporary folder.
class CTPlayerTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        clock.install();
        host::RunLoop::installMain(&loop);
        host::AlertSink::install(&sink);
        host::UrlOpener::install(&opener);
        folder = std::filesystem::temp_directory_path()
                 / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "META-INF" / "VYR");
        write("META-INF/VYR/application.xml",
              "<application><initialWindow><renderMode>gpu</renderMode></initialWindow></application>");
        write("Info.plist", "<plist><dict><key>UIBackgroundModes</key><array><string>location</string></array>"
                            "</dict></plist>");
        bundle.emplace(folder.string());
        host::Bundle::install(&*bundle);
        scope.emplace(gc);
        CTPlayerGraphics::install(&softwareEngine);
        globals = new CTGlobals();
        player = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
    }

    void TearDown() override
    {
        delete player;
        delete globals;
        CTPlayerGraphics::install(nullptr);
        scope.reset();
        host::Bundle::install(nullptr);
        bundle.reset();
        std::filesystem::remove_all(folder);
        host::UrlOpener::install(nullptr);
        host::AlertSink::install(nullptr);
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        OwnedGCFixture::TearDown();
    }

    void write(const char* name, const char* text)
    {
        std::ofstream out(folder / name);
        out << text;
    }

    SoftwareEngineGraphics softwareEngine;
    host::VirtualClock clock{5000};
    host::VirtualRunLoop loop{clock};
    host::AlertSink sink;
    RecordingUrlOpener opener;
    std::filesystem::path folder;
    std::optional<host::Bundle> bundle;
    std::optional<TVgc::GCThreadScope> scope;
    CTGlobals* globals = nullptr;
    CTPlayer* player = nullptr;
};

} // namespace vyr
