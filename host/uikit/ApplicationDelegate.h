#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

class Application;

// What the system hands the delegate at launch: the payload of the remote
// notification that launched the application, when one did.
struct LaunchOptions {
    std::optional<std::map<std::string, std::string>> remoteNotification;
};

// A local notification the system delivered while the application ran.
struct LocalNotification {
    std::string alertBody;
    std::map<std::string, std::string> userInfo;
};

// What "application:didReceiveLocalNotification:" carries to its observers:
// the delegate that posted it and the notification.
struct LocalNotificationNotice {
    const void* sender = nullptr;
    const LocalNotification* notification = nullptr;
};

// An activity handed over from another device; only web browsing is known.
struct UserActivity {
    static constexpr const char* kBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
    std::string type;
    std::string webpageURL;
};

// The system's interface-orientation masks.
enum OrientationMask : uint32_t {
    kOrientationMaskPortrait = 6,
    kOrientationMaskLandscape = 24,
    kOrientationMaskAll = 30,
};

// The application's delegate: everything the system tells the application
// of its life arrives here on the main thread. The system takes an answer
// it does not ask for as done; every call has a default that does nothing.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunching(Application& application, const LaunchOptions& options) { return true; }
    virtual void willResignActive(Application& application) {}
    virtual void didBecomeActive(Application& application) {}
    virtual void didEnterBackground(Application& application) {}
    virtual void willEnterForeground(Application& application) {}
    virtual void willTerminate(Application& application) {}
    virtual void didReceiveMemoryWarning(Application& application) {}
    // annotation: the property list the opener attached, in the XML
    // property-list format; none when it attached none or one not valid
    // in that format.
    virtual bool openURL(Application& application, const std::string& url, const std::optional<std::string>& sourceApp,
                         const std::optional<std::string>& annotation)
    {
        return false;
    }
    bool handleOpenURL(Application& application, const std::string& url)
    {
        return openURL(application, url, std::nullopt, std::nullopt);
    }
    virtual bool continueUserActivity(Application& application, const UserActivity& activity) { return false; }
    virtual bool openFiles(Application& application, const std::vector<std::string>& paths) { return false; }
    // hasWindow: whether the system asks for a window of the application.
    virtual uint32_t supportedInterfaceOrientations(Application& application, bool hasWindow)
    {
        return kOrientationMaskAll;
    }
    virtual void didReceiveLocalNotification(Application& application, const LocalNotification& notification) {}
};

} // namespace host
