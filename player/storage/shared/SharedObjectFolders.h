#pragma once

// The walks over a domain's stored objects that deleteAll and getDiskUsage
// make, kept away from the player's own folders and the maker's settings.

#include <cstdint>
#include <string>

namespace coreplayer {

class FileManager;
class SecurityContext;
class SharedObjectPaths;
class SharedObjectRoots;

class SharedObjectFolders {
public:
    // Each file counts at least this much.
    static constexpr uint64_t kMinimumFileSize = 1024;
    static constexpr uint64_t kLargestSize = 2147483647;

    // playerContext is the player's own trusted context; may be null.
    SharedObjectFolders(SharedObjectPaths& paths, SharedObjectRoots& roots, const SecurityContext* playerContext);

    bool isProtectedFolder(const std::string& folder);
    // Bytes of the folder's files, recursively when asked, skipping the
    // excluded file; 0 for a protected folder.
    uint64_t folderTreeSize(const std::string& folder, const std::string& excludedFile, bool recurse);
    // Whether any file or the folder itself was deleted.
    bool deleteFolderTree(const std::string& folder, bool recurse);

private:
    uint64_t sizeOfTree(const std::string& folder, const std::string& excludedFile, bool recurse);
    bool deleteTree(const std::string& folder, bool recurse);
    bool isPlayerFolder(const std::string& folder);
    bool isMakerSettingsFolder(const std::string& folder);

    SharedObjectPaths& m_paths;
    SharedObjectRoots& m_roots;
    const SecurityContext* m_playerContext;
};

} // namespace coreplayer
