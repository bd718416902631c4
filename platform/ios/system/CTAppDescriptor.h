#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/bundle/InfoValue.h"

namespace host {
class Bundle;
}

namespace vyr {

// A launch image of the bundle and how it is to be turned: 0 keeps it, 1
// turns it half a turn, 2 and 3 a quarter turn one way and the other.
struct LaunchImage {
    std::string path;
    int32_t rotation = 0;

    bool operator==(const LaunchImage&) const = default;
};

// How the application was packaged, from the bundle's info dictionary with
// a default for every absent key, and what the launch learnt (arguments,
// the URL it was opened with and who opened it). Values are read on first
// use and kept; an answer equal to "not read yet" (no text, -1) is looked
// up again at the next call. The device is the installed device profile.
class CTAppDescriptor {
public:
    // The namespace of descriptor version 2.7, the defaults' namespace.
    static constexpr const char* kDefaultNamespaceURI = "http://ns.kelvane.com/vyr/application/2.7";

    // The descriptor everyone reads, over the installed bundle; made on the
    // first call and kept until another bundle is installed.
    static CTAppDescriptor& activeDescriptor();
    // The holder of the defaults, over the installed bundle, made likewise.
    static CTAppDescriptor& defaultDescriptor();

    // A descriptor reading that bundle (null: one without keys) whose
    // absent keys take the defaults' values.
    CTAppDescriptor(const host::Bundle* bundle, CTAppDescriptor& defaults);
    // The defaults for that bundle: its content is the bundle folder's name,
    // "/", the program's name and ".swf".
    static std::unique_ptr<CTAppDescriptor> makeDefaults(const host::Bundle* bundle);

    CTAppDescriptor(const CTAppDescriptor&) = delete;
    CTAppDescriptor& operator=(const CTAppDescriptor&) = delete;

    std::string initialWindowContent();
    std::string initialWindowTitle();
    std::string version();
    std::string namespaceURI();
    std::string appID();
    std::optional<std::string> forceRenderModeCPUDevices();
    std::string renderMode();
    std::string softKeyboardBehavior();
    std::optional<std::string> debugHost();
    bool debugMode();
    bool enablePingback();
    bool pushNotificationEnabled();
    std::string displayMode();
    std::optional<std::string> displayModeExcludedDevices();
    bool autoOrients();
    bool wantsLandscape();
    bool wantsPortrait();
    bool hasDefaultOrientation();
    bool wantsFullScreen();
    bool exitsOnSuspend();
    bool resolveURLAgainstRootSWF();
    int32_t incomingDebugPort();
    int32_t maxSWFMajorVersion();
    int32_t wantsTextureUploadTracking();
    // The native extensions' array as the info dictionary holds it.
    std::optional<host::InfoValue> extensions();

    bool isPadDevice();
    bool initialWindowVisible() const { return false; }
    // The device model for resource names: "ipad", "iphone", "ipod", or any
    // other model in lower case.
    std::string deviceModelSuffix() const;

    std::string launchImageFileBase();
    std::optional<LaunchImage> defaultImage();
    // didFallback: 0 the suffix's own image (or none), 1 the fallback
    // suffix's, 2 the default image.
    std::optional<LaunchImage> defaultImageForOrientationSuffix(const std::string& suffix, const char* fallback,
                                                                bool doFallback, int32_t& didFallback);
    std::optional<LaunchImage> currentLaunchImage();
    std::optional<LaunchImage> launchImageForDescriptorOrientation();
    std::optional<LaunchImage> defaultImageForDeviceOrientation(int32_t deviceOrientation);

    bool landscapeImageAbsent() const { return m_landscapeImageAbsent; }
    void setLandscapeImageAbsent(bool absent) { m_landscapeImageAbsent = absent; }

    // What the launch learnt; set and read from any thread.
    std::vector<std::string> args() const;
    void setArgs(std::vector<std::string> args);
    std::optional<std::string> urlToOpen() const;
    void setUrlToOpen(std::optional<std::string> url);
    std::optional<std::string> sourceApp() const;
    void setSourceApp(std::optional<std::string> app);
    std::optional<std::string> annotation() const;
    void setAnnotation(std::optional<std::string> annotation);
    std::map<std::string, std::string> notificationPayload() const;
    void setNotificationPayload(std::map<std::string, std::string> payload);

private:
    struct ProcessPair;
    static ProcessPair& processPair();

    static constexpr int32_t kNotRead = -1;

    CTAppDescriptor() = default;

    std::optional<host::InfoValue> info(const char* key) const;
    std::optional<std::string> infoString(const char* key) const;
    std::string readString(std::optional<std::string>& field, const char* key,
                           std::optional<std::string> CTAppDescriptor::*defaultField);
    std::optional<std::string> readOptionalString(std::optional<std::string>& field, const char* key,
                                                  std::optional<std::string> CTAppDescriptor::*defaultField);
    bool readBool(int32_t& field, const char* key, int32_t CTAppDescriptor::*defaultField);
    int32_t readInt(int32_t& field, const char* key, int32_t CTAppDescriptor::*defaultField);
    bool readAspectRatio(int32_t& field, const char* wanted);
    bool machineIsListed(const std::string& list) const;
    std::optional<LaunchImage> imageNamed(const std::string& name, int32_t rotation = 0) const;
    bool hasImageNamed(const std::string& name) const;
    std::optional<LaunchImage> highDensityDefaultImage();
    std::optional<LaunchImage> padImageForDeviceOrientation(int32_t deviceOrientation);
    std::optional<LaunchImage> phoneImageForDeviceOrientation(int32_t deviceOrientation);

    const host::Bundle* m_bundle = nullptr;
    CTAppDescriptor* m_defaults = nullptr;

    std::optional<std::string> m_initialWindowContent;
    std::optional<std::string> m_initialWindowTitle;
    std::optional<std::string> m_version;
    std::optional<std::string> m_namespaceURI;
    std::optional<std::string> m_appID;
    std::optional<std::string> m_renderMode;
    std::optional<std::string> m_forceRenderModeCPUDevices;
    std::optional<std::string> m_softKeyboardBehavior;
    std::optional<std::string> m_debugHost;
    std::optional<std::string> m_displayMode;
    std::optional<std::string> m_displayModeExcludedDevices;
    int32_t m_incomingDebugPort = kNotRead;
    int32_t m_autoOrients = kNotRead;
    int32_t m_wantsLandscape = kNotRead;
    int32_t m_wantsPortrait = kNotRead;
    int32_t m_hasDefaultOrientation = kNotRead;
    int32_t m_wantsFullScreen = kNotRead;
    int32_t m_resolveURLAgainstRootSWF = kNotRead;
    int32_t m_maxSWFMajorVersion = kNotRead;
    int32_t m_wantsTextureUploadTracking = kNotRead;
    int32_t m_isPadDevice = kNotRead;
    int32_t m_debugMode = kNotRead;
    int32_t m_enablePingback = kNotRead;
    int32_t m_pushNotificationEnabled = kNotRead;
    int32_t m_exitsOnSuspend = kNotRead;
    std::optional<host::InfoValue> m_extensions;
    bool m_landscapeImageAbsent = false;

    mutable std::mutex m_launchLock;
    std::vector<std::string> m_args;
    std::optional<std::string> m_urlToOpen;
    std::optional<std::string> m_sourceApp;
    std::optional<std::string> m_annotation;
    std::map<std::string, std::string> m_notificationPayload;
};

} // namespace vyr
