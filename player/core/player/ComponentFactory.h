#pragma once

// The factory of the platform's components, installed by the platform
// player; the player owns it and the components it makes, its native
// windows and its workers' factories among them. The components of
// subsystems not built yet (host objects, the system glue, certificate and
// camera helpers) join it with those subsystems.

#include <memory>
#include <string>

#include "player/core/gameinput/GameInput.h"
#include "player/core/player/Clipboard.h"
#include "player/core/player/DragManager.h"
#include "player/core/player/MouseCursorManager.h"
#include "player/core/player/PlatformApplication.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/sensors/PermissionService.h"
#include "player/media/picked/PlatformCameraUI.h"
#include "player/view/PlatformStageText.h"

namespace coreplayer {

class BufferedConnection;
class CameraRollClient;
class CorePlayer;
class CoreWebViewClient;
class DatagramTransport;
class MediaManagerOperation;
class NetworkDetector;
class MicrophoneManager;
class PlatformCameraManager;
class PlatformWebView;
class SocketConnectionEvents;
class View;
class Window;

class ComponentFactory {
public:
    // Told with a native window once it closed.
    using WindowClosedCallback = void (*)(Window* window);

    virtual ~ComponentFactory() = default;
    virtual DragManager* createDragManager(CorePlayer& player) = 0;
    // The Mouse class's cursors; none on a platform that shows no pointer
    // of its own.
    virtual MouseCursorManager* createMouseCursorManager(CorePlayer& player) { return nullptr; }
    // A script clipboard's side: the system's board, or a private board of
    // its own.
    virtual std::unique_ptr<Clipboard> createClipboard(CorePlayer& player, bool isPrivate)
    {
        return std::make_unique<Clipboard>(isPrivate);
    }
    // The device's game controllers; none on a platform without them.
    virtual GameInput* createGameInput(CorePlayer& player) { return nullptr; }
    // A collector-managed window showing the view, which calls the callback
    // when it closes; a platform without windows makes none.
    virtual Window* createNativeWindow(CorePlayer& player, View* view, WindowClosedCallback onClose)
    {
        return nullptr;
    }

    // A socket connection of the player's task list whose notifications go
    // to events: closed until connected, or open over an accepted
    // descriptor (acceptedFd >= 0), which it then owns. The task list owns
    // it once it is cancelled. None on a platform without sockets.
    virtual BufferedConnection* createSocketConnection(CorePlayer& player, SocketConnectionEvents& events,
                                                       int acceptedFd = -1)
    {
        return nullptr;
    }

    // The same secured with TLS: it opens only for a verified peer, and
    // its connection's result stays for the script's certificate status.
    virtual BufferedConnection* createSecureSocketConnection(CorePlayer& player, SocketConnectionEvents& events)
    {
        return nullptr;
    }

    // A datagram socket of the player's task list, without descriptor or
    // owner; never null on a platform with sockets. None elsewhere.
    virtual DatagramTransport* createDatagramSocket(CorePlayer& player) { return nullptr; }

    // The watch of the network's reachability that tells the player's
    // network-change handler; none on a platform that notices no changes.
    virtual NetworkDetector* createNetworkDetector(CorePlayer& player) { return nullptr; }

    // The process's capture devices, which the players' cameras are made
    // over; none on a platform without cameras (and for a worker).
    virtual PlatformCameraManager* cameraManager() { return nullptr; }
    // The process's microphones, likewise.
    virtual MicrophoneManager* microphoneManager() { return nullptr; }

    // The application's side on the platform, for its native application
    // object; none where the platform's menus and shortcuts take no keys.
    virtual std::unique_ptr<PlatformApplication> createPlatformApplication(CorePlayer& player) { return nullptr; }

    // The platform's side of Capabilities: its values for the root movie's
    // version, written over the player's own.
    virtual void addPlatformCapabilities(CorePlayer& player, PlayerCapabilities& values, int32_t swfVersion) {}
    // The platform's fields of the server string ("&M=...&LS=..."), as
    // they read before their blanks are escaped.
    virtual std::string serverStringFields(CorePlayer& player, int32_t swfVersion) { return {}; }
    // The kind of the device's touch screen: 1 finger, 2 stylus, anything
    // else none.
    virtual int32_t touchscreenKind() { return 0; }

    // Whether the stages of its players answer as a desktop window's do:
    // turned by nobody, never full screen, their display state set only
    // through an open window. Otherwise they answer as the device's screen.
    virtual bool makesWindowStages() const { return false; }

    // The permission service of the players the factory is given to, made
    // as it is given; none where the process's manager answers.
    virtual std::unique_ptr<PermissionService> createPermissionService() { return nullptr; }

    // The camera screen of a script CameraUI, which it tells of outcomes;
    // none on a platform without one.
    virtual std::unique_ptr<PlatformCameraUI> createCameraUI(CorePlayer& player, CameraUIOwner* owner)
    {
        return nullptr;
    }

    // One request of a script CameraRoll, which the player's task list
    // owns from then on; none on a platform without a photo library, whose
    // requests the operation's base class answers.
    virtual MediaManagerOperation* createCameraRollOperation(CorePlayer& player, CameraRollClient* client)
    {
        return nullptr;
    }

    // The native web view of a script StageWebView, which reports to the
    // client; none on a platform without one. Ended by its dispose().
    virtual PlatformWebView* createWebView(CorePlayer& player, CoreWebViewClient* client) { return nullptr; }

    // The native text input control of a script StageText, which reports
    // to the client; none on a platform without one.
    virtual std::unique_ptr<PlatformStageText> createStageText(CorePlayer& player, StageTextClient* client,
                                                               bool multiline)
    {
        return nullptr;
    }

    // The factory a background worker's player is given, made on the
    // parent's thread as the worker is made, so that it holds the
    // platform's settings of that moment; none on a platform that gives
    // workers nothing of its own.
    virtual std::unique_ptr<ComponentFactory> createWorkerFactory() { return nullptr; }

    // The window every native window is made through: it gets the installed
    // callback.
    Window* makeNativeWindow(CorePlayer& player, View* view) { return createNativeWindow(player, view, m_windowClosed); }
    // Every native window made afterwards calls it when it closes; none
    // until the launch installs one.
    void setWindowClosedCallback(WindowClosedCallback callback) { m_windowClosed = callback; }
    WindowClosedCallback windowClosedCallback() const { return m_windowClosed; }

private:
    WindowClosedCallback m_windowClosed = nullptr;
};

} // namespace coreplayer
