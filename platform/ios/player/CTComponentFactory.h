#pragma once

// The device's factory of the player's platform components, which the
// device's player installs: its windows are stage windows, and it drags
// nothing; its socket connections are threaded connections.

#include "platform/ios/media/CameraManagerIOS.h"
#include "platform/ios/media/MicrophonePlatformIOS.h"
#include "player/core/player/ComponentFactory.h"

#include <memory>

namespace vyr {

class CTWindowHost;

class CTComponentFactory final : public coreplayer::ComponentFactory {
public:
    coreplayer::DragManager* createDragManager(coreplayer::CorePlayer& player) override;
    coreplayer::MouseCursorManager* createMouseCursorManager(coreplayer::CorePlayer& player) override;
    coreplayer::BufferedConnection* createSocketConnection(coreplayer::CorePlayer& player,
                                                           coreplayer::SocketConnectionEvents& events,
                                                           int acceptedFd) override;
    // The device's game controllers; none, with the reason on the standard
    // error stream, when they cannot be watched.
    coreplayer::GameInput* createGameInput(coreplayer::CorePlayer& player) override;
    coreplayer::BufferedConnection* createSecureSocketConnection(coreplayer::CorePlayer& player,
                                                                 coreplayer::SocketConnectionEvents& events) override;
    // A datagram socket holding at most the settings' pending bytes for script.
    coreplayer::DatagramTransport* createDatagramSocket(coreplayer::CorePlayer& player) override;
    // The reachability notices of the main run loop.
    coreplayer::NetworkDetector* createNetworkDetector(coreplayer::CorePlayer& player) override;
    // None until the application around the windows is installed.
    coreplayer::Window* createNativeWindow(coreplayer::CorePlayer& player, coreplayer::View* view,
                                           WindowClosedCallback onClose) override;

    // The camera screen over the system's image picker.
    std::unique_ptr<coreplayer::PlatformCameraUI> createCameraUI(coreplayer::CorePlayer& player,
                                                                 coreplayer::CameraUIOwner* owner) override;

    // A camera roll request over the photo album and the image picker.
    coreplayer::MediaManagerOperation* createCameraRollOperation(coreplayer::CorePlayer& player,
                                                                 coreplayer::CameraRollClient* client) override;

    // The shell's web view over the process's web engine; none without one.
    coreplayer::PlatformWebView* createWebView(coreplayer::CorePlayer& player,
                                               coreplayer::CoreWebViewClient* client) override;

    // The shell's native text input control, lying in the stage view of
    // the player's window; its keyboard pans the stage unless the
    // application's soft keyboard behaviour is "none".
    std::unique_ptr<coreplayer::PlatformStageText> createStageText(coreplayer::CorePlayer& player,
                                                                   coreplayer::StageTextClient* client,
                                                                   bool multiline) override;

    // A worker draws in software as the configuration now stands, or not
    // at all when it renders through the GPU.
    std::unique_ptr<coreplayer::ComponentFactory> createWorkerFactory() override;

    // The device's screen in pixels, system, language and processor.
    void addPlatformCapabilities(coreplayer::CorePlayer& player, coreplayer::PlayerCapabilities& values,
                                 int32_t swfVersion) override;
    std::string serverStringFields(coreplayer::CorePlayer& player, int32_t swfVersion) override;
    // The device's screen is touched by fingers.
    int32_t touchscreenKind() override { return 1; }

    // The device's cameras over the capture framework, made on first use;
    // they go with the factory, after the player let go of its cameras.
    coreplayer::PlatformCameraManager* cameraManager() override;
    coreplayer::MicrophoneManager* microphoneManager() override;

    // The application the stage windows ask; it outlives the windows.
    void setWindowHost(CTWindowHost* host) { m_windowHost = host; }

private:
    CTWindowHost* m_windowHost = nullptr;
    std::unique_ptr<coreplayer::CameraManagerIOS> m_cameras;
    coreplayer::MicrophonePlatformIOS m_microphonePlatform;
    std::unique_ptr<coreplayer::MicrophoneManager> m_microphones;
};

} // namespace vyr
