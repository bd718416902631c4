#pragma once

// Where a shared object lives and how open objects are told apart: from the
// opening movie's URL (or a given one), the object's name, the optional
// local path or remote URI and the secure flag, the folders and file paths
// under both storage roots, the older layout's path and the key. Every
// refusal answers false; the caller reports it.

#include <cstdint>
#include <optional>
#include <string>

namespace coreplayer {

class FileManager;
class SandboxPolicyHost;
class SecurityContext;
class SharedObjectRoots;

struct SharedObjectPlaces {
    // Domain folder, path part, name and extension, before escaping.
    std::string relativePath;
    std::string firstPath;
    std::string secondPath;
    // Whichever of the two exists now, the second first; else empty.
    std::string existingPath;
    std::string firstDomainFolder;
    std::string secondDomainFolder;
    std::string olderLayoutPath;
    std::string key;
    // The relative path, kept only when the file name is a hash.
    std::string longName;
};

struct SharedObjectRequest {
    const SecurityContext* context = nullptr;
    // A URL text that stands for the context's.
    std::optional<std::string> urlOverride;
    std::optional<std::string> remoteUri;
    std::optional<std::string> localPath;
    std::string name;
    bool secure = false;
    // Off when only the key is wanted.
    bool withRoots = true;
};

class SharedObjectPaths {
public:
    // The host and pages of the runtime maker's own settings, whose
    // storage no other content may reach.
    static constexpr const char* kMakerHost = "settings.zephylplayer.example";
    static constexpr const char* kMakerPagesPrefix = "/zephylplayer/settings/";
    // Paths of this length or longer are replaced by a numbered hash file.
    static constexpr size_t kLongPathLength = 256;

    SharedObjectPaths(SharedObjectRoots& roots, SandboxPolicyHost& policyHost) : m_roots(roots), m_policyHost(policyHost) {}

    bool build(const SharedObjectRequest& request, SharedObjectPlaces& places);
    // The remote URI, resolved against the root URL, must be a streaming
    // URL whose path after its first character is a valid name.
    static bool checkRemoteUri(const std::string& remoteUri, const std::string& rootUrl);
    static const char* extensionFor(bool remote, bool secure);

    // The domain text of a URL for storage: "local" for files, the host or
    // its registrable part otherwise.
    static std::string urlDomainForStorage(const std::string& url, const SecurityContext* context, bool exact);

private:
    struct Source;

    bool chooseSource(const SharedObjectRequest& request, Source& source);
    bool chooseRoots(const SharedObjectRequest& request, std::string& first, std::string& second);
    bool appendDomainFolder(const SharedObjectRequest& request, const Source& source, SharedObjectPlaces& places);
    bool appendPathPart(const SharedObjectRequest& request, const Source& source, SharedObjectPlaces& places);
    void fillRootPaths(const std::string& first, const std::string& second, SharedObjectPlaces& places);
    void findExistingPath(SharedObjectPlaces& places);
    void placeLongName(const std::string& extension, SharedObjectPlaces& places);
    bool findLongNameFile(const std::string& domainFolder, const std::string& hashName, const std::string& extension,
        const std::string& longName, std::string& path, uint32_t& highest);
    bool isMakerContent(const SharedObjectRequest& request, const Source& source) const;

    SharedObjectRoots& m_roots;
    SandboxPolicyHost& m_policyHost;
};

} // namespace coreplayer
