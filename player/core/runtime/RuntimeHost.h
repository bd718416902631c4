#pragma once

// What the VM core asks the application runtime: whether a sandbox may use
// a permission-guarded feature, and where "app:" and "app-storage:" URLs
// lie on disk. The application start makes one and hands it to the core.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "player/core/util/RegexContexts.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
class Toplevel;
}

namespace coreplayer {

class ApplicationRuntime;

class RuntimeHost {
public:
    // storageFolder: empty when the application has none, so "app-storage:"
    // URLs map nowhere.
    RuntimeHost(std::string applicationFolder, std::string storageFolder);
    ~RuntimeHost();
    RuntimeHost(const RuntimeHost&) = delete;
    RuntimeHost& operator=(const RuntimeHost&) = delete;

    // Null when the sandbox may use the permission, else a SecurityError
    // whose message is the permission's name, for the caller to throw.
    // applicationDefaultRecord: the asking domain is the application's own.
    razuvez::Atom checkPermission(razuvez::Toplevel* toplevel, razuvez::String* permission, std::string_view sandboxType,
                                  bool applicationDefaultRecord);
    void setTrustApplicationDomain(bool trusted) { m_trustApplicationDomain = trusted; }
    bool trustApplicationDomain() const { return m_trustApplicationDomain; }

    // The application's storage folder, once the application is known.
    void setStorageFolder(std::string folder) { m_storageFolder = std::move(folder); }
    const std::string& storageFolder() const { return m_storageFolder; }
    void setApplicationIds(std::string applicationId, std::string publisherId)
    {
        m_applicationId = std::move(applicationId);
        m_publisherId = std::move(publisherId);
    }
    // Empty before the application is known; the publisher's may stay empty.
    const std::string& applicationId() const { return m_applicationId; }
    const std::string& publisherId() const { return m_publisherId; }
    const std::string& applicationFolder() const { return m_applicationFolder; }
    // The digest of the application's build that strongly bound stored
    // items answer to; empty when the application has none.
    void setApplicationDigest(std::string digest) { m_applicationDigest = std::move(digest); }
    const std::string& applicationDigest() const { return m_applicationDigest; }

    // The runtime that ends the application when script asks it to; null
    // (the start) leaves script's exit without effect.
    void setApplicationRuntime(ApplicationRuntime* runtime) { m_runtime = runtime; }
    // Asks the runtime to end the application with the code.
    void exitApplication(int32_t exitCode);

    // An "app:" or "app-storage:" URL, the scheme in any case.
    bool isApplicationUrl(std::string_view url);
    // The file URL of an application URL; none for another URL or a path
    // that leaves its folder.
    std::optional<std::string> toFileUrl(std::string_view url);
    // The relative URL against an application URL base, its query kept;
    // none when the base is no application URL, the relative URL has a
    // scheme (any ":"), or the path leaves its folder.
    std::optional<std::string> resolveApplicationUrl(std::string_view relative, std::string_view base);

private:
    RegexContexts m_pattern;
    std::string m_applicationFolder;
    std::string m_storageFolder;
    std::string m_applicationId;
    std::string m_publisherId;
    std::string m_applicationDigest;
    bool m_trustApplicationDomain = false;
    ApplicationRuntime* m_runtime = nullptr;
};

} // namespace coreplayer
