#pragma once

// What the media tests that drive the system's pickers stand on: calls made
// as the application's code, the main run loop on the test's clock, a
// permission backend that answers as the test says, the user's picker
// script, the application with its key window, and the phone's component
// factory on the player.

#include <functional>
#include <string>

#include "host/permissions/PermissionBackend.h"
#include "host/runloop/RunLoop.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ImagePicker.h"
#include "host/uikit/Window.h"
#include "tests/Eventually.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {

class PickerPermissions : public host::PermissionBackend {
public:
    int32_t authorizationStatus(Medium) override { return decision; }
    bool requestAccess(Medium, Answer answer) override
    {
        asked = std::move(answer);
        return true;
    }

    int32_t decision = kAuthorized;
    Answer asked;
};

// The host's pickers set up around any player fixture.
template <typename Base>
class PickerHostOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        host::RunLoop::installMain(&loop);
        host::PermissionBackend::install(&permissions);
        host::ImagePickerScript::install(&user);
        host::Application::install(&application);
        application.setKeyWindow(&window);
        this->player->setComponentFactory(new vyr::CTComponentFactory);
    }

    void TearDown() override
    {
        turns(4);
        host::Application::install(nullptr);
        host::ImagePickerScript::install(nullptr);
        host::PermissionBackend::install(nullptr);
        host::DeviceProfile::install(nullptr);
        host::RunLoop::installMain(nullptr);
        Base::TearDown();
    }

    // Turns of the main run loop; with deliveries, each is followed by the
    // player's messages.
    void turns(int32_t count, bool deliveries = false)
    {
        for (int32_t i = 0; i < count; ++i) {
            loop.runOnce(0);
            if (deliveries)
                this->player->serviceAsync(20);
        }
    }

    host::VirtualRunLoop loop{this->clock};
    PickerPermissions permissions;
    host::ImagePickerScript user;
    host::Application application{{}};
    host::Window window;
};

// The same for calls made as the application's code.
class PickerHostFixture : public PickerHostOn<RecordingFixture<SandboxCallerFixture>> {
protected:
    void SetUp() override
    {
        PickerHostOn::SetUp();
        app = sandbox("app:/picker.swf", kSandboxApplication);
    }

    std::string asApp(const std::function<razuvez::Atom()>& body) { return asCallerIn(app, body); }

    // The promise's stream opened as the application's code and, once bytes
    // are readable, its first unsigned short (65496 for a JPEG).
    std::string firstShortOfStream(razuvez::Atom promise)
    {
        razuvez::Atom stream = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] { return stream = call(promise, "open", {}); }), "[object InputMediaStream]");
        if (!razuvez::isObjectAtom(stream))
            return "no stream";
        hold(razuvez::atomObject(stream));
        EXPECT_TRUE(eventually([&] {
            player->serviceAsync(20);
            const std::string available = outcome([&] { return get(stream, "bytesAvailable"); });
            return available != "0" && available.find("Error") == std::string::npos;
        }));
        return asApp([&] { return call(stream, "readUnsignedShort", {}); });
    }

    SecurityContext* app = nullptr;
};

} // namespace coreplayer::api
