#pragma once

// What runs once the delegate made the runtime and the player, until the
// main movie is queued: the descriptor's text, identity and version go to
// the native application, the content's SWF version is checked against the
// descriptor, the packaged native extensions are loaded, the initial window
// is made and the main movie queued. It also closes native windows (the
// last one may end the application) and sends the first invoke event.
// Everything script sees goes through the runtime's ApplicationScriptSide.
// A start that cannot finish is logged and shown as an alert: a blank
// application would not tell why. Script errors long-jump to the launch's
// try frame, so every text and list the script steps use is made before
// they run and none lives in a frame they leave.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ios/app/ApplicationServices.h"
#include "platform/ios/app/CTExtensionDescriptor.h"
#include "platform/ios/app/ExtensionInfo.h"
#include "player/core/runtime/ApplicationScriptSide.h"
#include "player/core/runtime/NativeExtensionLoad.h"

namespace coreplayer {
class CorePlayer;
class TagDispatchHost;
class Window;
class VyrRuntime;
}

namespace host {
class Bundle;
}

namespace vyr {

class CTAppDescriptor;

class CTLaunchSequence final : public ApplicationStarter {
public:
    using WindowId = coreplayer::ApplicationScriptSide::WindowId;

    static constexpr const char* kAlertTitle = "Kelvane Vyr";
    // The platform entry an extension prefers; "default" stands in.
    static constexpr const char* kDevicePlatform = "iPhone-ARM";
    static constexpr const char* kDefaultPlatform = "default";
    // Below it an opened URL is a standard invocation.
    static constexpr int32_t kOpenUrlApiVersion = 25;

    // Both outlive the sequence.
    CTLaunchSequence(CTAppDescriptor& descriptor, const host::Bundle& bundle);
    ~CTLaunchSequence() override;
    CTLaunchSequence(const CTLaunchSequence&) = delete;
    CTLaunchSequence& operator=(const CTLaunchSequence&) = delete;

    // The API version of a descriptor namespace; 1 for one not known.
    static int32_t apiVersionForNamespace(const std::string& namespaceUri);

    // The whole start, given the process's arguments, once the runtime
    // started; the runtime outlives the sequence.
    void startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime& runtime) override;
    // The first invoke event: why and with what the application started.
    void dispatchInitialInvokeEvent() override;
    // The host the extensions' script libraries decode under: the program's
    // movies' own, so that their code joins the application's domain as a
    // movie's would. It outlives the sequence; until one is set the launch
    // loads no extension.
    void setExtensionHost(coreplayer::TagDispatchHost* host) { m_extensionHost = host; }
    // Whether the start was refused, after telling why.
    bool failed() const { return m_failed; }

    // What the factory's windows call when they close: told to the
    // sequence that started the application.
    static void onNativeWindowClosed(coreplayer::Window* window);
    void nativeWindowClosed(coreplayer::Window* window);

    std::map<std::string, CTExtensionDescriptor> readExtensionDescriptors(const std::vector<std::string>& ids) const;
    std::vector<ExtensionInfo> selectExtensionPlatforms(const std::vector<std::string>& ids) const;
    // What loading the extensions of the folder hands to script, in order;
    // an extension without its folder is left out.
    std::vector<coreplayer::NativeExtensionLoad> nativeExtensionLoads(const std::string& folder,
                                                                      const std::vector<ExtensionInfo>& infos) const;

    // 0 before the window is made and once any native window closed.
    WindowId initialWindow() const { return m_initialWindow; }
    std::string extensionsFolder() const;

private:
    // What the script steps of the start hand over.
    struct LaunchPlan {
        std::string descriptorText;
        std::string applicationId;
        std::string publisherId;
        std::string version;
        std::string applicationFolder;
        std::string contentUrl;
        std::string title;
        coreplayer::WindowInitOptions options;
        int32_t maxSwfVersion = 0;
        int32_t descriptorApiVersion = 1;
        std::vector<coreplayer::NativeExtensionLoad> extensions;
    };

    // False after reporting why, when the text cannot be read.
    bool readDescriptorText(std::string& text);
    void planInitialContent(LaunchPlan& plan);
    void installWindowClosedCallback();
    // The steps script sees; error 3311 leaves them before the window.
    void registerApplication(const LaunchPlan& plan);
    void openInitialWindowAndLoad(const LaunchPlan& plan);
    // Each through the shell's loader; one whose library cannot be read
    // registers nothing, as the loader says.
    void loadNativeExtensions(const std::vector<coreplayer::NativeExtensionLoad>& extensions);
    void reportFailure(const std::string& reason);
    std::vector<coreplayer::InvokeArgument> invokeArguments(std::string& reason);

    // Null until the start.
    coreplayer::VyrRuntime* m_runtime = nullptr;
    CTAppDescriptor& m_descriptor;
    const host::Bundle& m_bundle;
    coreplayer::TagDispatchHost* m_extensionHost = nullptr;
    WindowId m_initialWindow = 0;
    bool m_failed = false;
};

} // namespace vyr
