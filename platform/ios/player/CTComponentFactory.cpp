/*
 * Builds the device's version of a component when the player asks for one and hands it over as a
 * new object. The camera and microphone managers differ: each is made once, kept here and returned
 * as a plain pointer, so a caller must neither delete it nor use it after the factory is gone.
 * Windows and stage text also depend on the window host, which has to be set before they are
 * created. For capabilities no component is made: the platform's values go into the player's
 * record or into a query text.
 */
#include "platform/ios/player/CTComponentFactory.h"

#include "player/core/sensors/PermissionManager.h"

#include <cstdio>
#include <string>

#include "platform/ios/devices/CTGameInputManager.h"
#include "platform/ios/media/CameraRollOperationIOS.h"
#include "platform/ios/media/PlatformCameraUIIOS.h"
#include "platform/ios/webview/PlatformWebViewIOS.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/player/CTWindowHost.h"
#include "platform/ios/stagetext/CTStageText.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "platform/ios/player/CTDragManager.h"
#include "platform/ios/player/CTMouseCursorManager.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTWindow.h"
#include "platform/ios/player/PlatformCapabilities.h"
#include "player/core/util/ZephylString.h"
#include "platform/ios/system/PlatformDatagramSocket.h"
#include "platform/ios/system/ReachabilityWatcher.h"
#include "platform/ios/system/SocketPeerConnection.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/view/WorkerComponentFactory.h"

namespace vyr {

namespace {

// The platform's values written into the player's record.
class CapabilityRecordWriter final : public CapabilitiesObject {
public:
    // Keeps a reference and no copy, so the record must outlive the writer; each setter passes its
    // value straight on under the same name.
    explicit CapabilityRecordWriter(coreplayer::PlayerCapabilities& values) : m_values(values) {}
    void setText(const char* name, const std::string& text) override { m_values.setText(name, text); }
    void setNumber(const char* name, double number) override { m_values.setNumber(name, number); }
    void setBoolean(const char* name, bool on) override { m_values.setBoolean(name, on); }
    void setTexts(const char* name, const std::vector<std::string>& texts) override { m_values.setTexts(name, texts); }

private:
    coreplayer::PlayerCapabilities& m_values;
};

} // namespace

coreplayer::DragManager* CTComponentFactory::createDragManager(coreplayer::CorePlayer&)
{
    return new CTDragManager();
}

coreplayer::BufferedConnection* CTComponentFactory::createSocketConnection(coreplayer::CorePlayer& player,
                                                                          coreplayer::SocketConnectionEvents& events,
                                                                          int acceptedFd)
{
    coreplayer::PlayerAsyncTaskList& tasks = player.globals()->asyncTasks();
    // Zero is a valid descriptor, so the test is for negative ones: 0 and above wrap a connection
    // that was already accepted, while -1 gives an object without one.
    if (acceptedFd >= 0)
        return new SocketPeerConnection(events, tasks, &player, acceptedFd);
    return new SocketPeerConnection(events, tasks, &player);
}

coreplayer::BufferedConnection* CTComponentFactory::createSecureSocketConnection(
    coreplayer::CorePlayer& player, coreplayer::SocketConnectionEvents& events)
{
    return new SecureSocketPeerConnection(events, player.globals()->asyncTasks(), &player);
}

coreplayer::DatagramTransport* CTComponentFactory::createDatagramSocket(coreplayer::CorePlayer& player)
{
    // The limit is read from the settings at this moment; changing the setting later does not pass
    // through here for a socket already made.
    return PlatformDatagramSocket::create(player, player.globals()->settings.datagramPendingBytes);
}

coreplayer::MouseCursorManager* CTComponentFactory::createMouseCursorManager(coreplayer::CorePlayer& player)
{
    return new CTMouseCursorManager(player);
}

coreplayer::GameInput* CTComponentFactory::createGameInput(coreplayer::CorePlayer& player)
{
    std::string error;
    // The manager reports failure by returning null and filling in the error text. That null goes
    // on to the player, which then has no game input.
    CTGameInputManager* manager = CTGameInputManager::startWithOwnCenter(player, &error);
    if (!manager)
        std::fprintf(stderr, "vyr: no game controllers: %s\n", error.c_str());
    return manager;
}

coreplayer::NetworkDetector* CTComponentFactory::createNetworkDetector(coreplayer::CorePlayer& player)
{
    return new ReachabilityWatcher(player);
}

coreplayer::Window* CTComponentFactory::createNativeWindow(coreplayer::CorePlayer& player, coreplayer::View* view,
                                                           WindowClosedCallback onClose)
{
    if (!m_windowHost)
        return nullptr;
    // Allocated in the memory of the player's collector, unlike the components made with plain
    // new, so it must not be freed with an ordinary delete.
    return new (player.gc()) CTWindow(*m_windowHost, view, onClose);
}

std::unique_ptr<coreplayer::PlatformCameraUI> CTComponentFactory::createCameraUI(coreplayer::CorePlayer& player,
                                                                                coreplayer::CameraUIOwner* owner)
{
    return std::make_unique<PlatformCameraUIIOS>(player, owner);
}

coreplayer::MediaManagerOperation* CTComponentFactory::createCameraRollOperation(coreplayer::CorePlayer& player,
                                                                                coreplayer::CameraRollClient* client)
{
    return new CameraRollOperationIOS(player, client);
}

coreplayer::PlatformWebView* CTComponentFactory::createWebView(coreplayer::CorePlayer& player,
                                                              coreplayer::CoreWebViewClient* client)
{
    return PlatformWebViewIOS::create(player, client);
}

std::unique_ptr<coreplayer::PlatformStageText> CTComponentFactory::createStageText(coreplayer::CorePlayer& player,
                                                                                   coreplayer::StageTextClient* client,
                                                                                   bool multiline)
{
    // The descriptor is asked anew for each control, and the answer is fixed in the control when
    // it is made.
    const bool panning = CTAppDescriptor::activeDescriptor().softKeyboardBehavior() != "none";
    // The lambda copies this local pointer instead of capturing the factory, so it does not depend
    // on the factory's lifetime. It asks the host for the native view at each call, but a host set
    // after this control was made does not reach it: the control keeps getting null.
    CTWindowHost* host = m_windowHost;
    return std::make_unique<CTStageText>(
        player, client, multiline, [host]() { return host ? host->stageView().nativeView() : nullptr; }, nullptr,
        panning);
}

// The stage's orientation is not the process's to know here: frames are
// turned for the device alone.
coreplayer::PlatformCameraManager* CTComponentFactory::cameraManager()
{
    // Later calls return the same manager, so whoever asks shares one set of cameras.
    if (!m_cameras)
        m_cameras = std::make_unique<coreplayer::CameraManagerIOS>(coreplayer::PermissionManager::instance(), nullptr);
    return m_cameras.get();
}

coreplayer::MicrophoneManager* CTComponentFactory::microphoneManager()
{
    // The header declares the manager after the platform object it is built from, so it is
    // destroyed first; keep that order.
    if (!m_microphones)
        m_microphones = std::make_unique<coreplayer::MicrophoneManager>(m_microphonePlatform);
    return m_microphones.get();
}

std::unique_ptr<coreplayer::ComponentFactory> CTComponentFactory::createWorkerFactory()
{
    // The engine and pixel format are copied as they stand now, so a worker factory made earlier
    // keeps the values it was given.
    return std::make_unique<coreplayer::WorkerComponentFactory>(coreplayer::WorkerSurfaceSettings{
        CTPlayerConfiguration::renderingEngineType(), CTPlayerConfiguration::pixelFormat()});
}

void CTComponentFactory::addPlatformCapabilities(coreplayer::CorePlayer&, coreplayer::PlayerCapabilities& values,
                                                 int32_t swfVersion)
{
    // The writer lives for this call alone and serves as an adapter: the shared platform code sets
    // its values through the interface, and they land in the player's record.
    CapabilityRecordWriter writer(values);
    setCapabilitiesObject(writer, swfVersion);
}

std::string CTComponentFactory::serverStringFields(coreplayer::CorePlayer&, int32_t swfVersion)
{
    // The fields are gathered in a local buffer and returned as a string of their own, since the
    // buffer ends with the call.
    coreplayer::ZephylString fields("");
    appendCapabilitiesQuery(fields, swfVersion);
    return fields.text();
}

} // namespace vyr
