/*
 * Measures and deletes trees of stored files, after turning away folders that belong to the player
 * or hold the maker's settings. folderTreeSize and deleteFolderTree make that test once, on the
 * folder they are given, and then hand over to sizeOfTree and deleteTree, which call themselves
 * for subfolders. The test works on path text: one half rebuilds the player's own path through
 * SharedObjectPaths, the other reads a host and a path out of the folder's name.
 */
#include "player/storage/shared/SharedObjectFolders.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"
#include "player/storage/FileManager.h"
#include "player/storage/shared/SharedObjectPaths.h"
#include "player/storage/shared/SharedObjectRoots.h"

namespace coreplayer {

namespace {

// Cuts one component per level: "/a/b/c" with 2 levels gives "/a". A path that runs out of slashes
// gives an empty string.
std::string folderAbove(const std::string& path, int levels)
{
    std::string folder = path;
    for (int i = 0; i < levels; ++i) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        folder.erase(slash);
    }
    return folder;
}

std::string withoutTrailingSlash(const std::string& path)
{
    std::string text = path;
    // The size test keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

SharedObjectFolders::SharedObjectFolders(SharedObjectPaths& paths, SharedObjectRoots& roots,
    const SecurityContext* playerContext)
    : m_paths(paths), m_roots(roots), m_playerContext(playerContext)
{
}

// Builds the places of a dummy object in the player's context and compares the folder two levels
// above its file. The comparison is exact, so folder must come without a trailing slash. Without a
// context, or when build fails, no folder counts as the player's.
bool SharedObjectFolders::isPlayerFolder(const std::string& folder)
{
    if (!m_playerContext)
        return false;
    SharedObjectRequest request;
    request.context = m_playerContext;
    request.name = "dummy";
    SharedObjectPlaces places;
    if (!m_paths.build(request, places))
        return false;
    for (const std::string& path : {places.firstPath, places.secondPath}) {
        // build can leave firstPath empty, and folderAbove of an empty path would equal an empty
        // folder.
        if (!path.empty() && folderAbove(path, 2) == folder)
            return true;
    }
    return false;
}

bool SharedObjectFolders::isMakerSettingsFolder(const std::string& folder)
{
    for (SharedObjectRoots::Kind kind : {SharedObjectRoots::kInstallation, SharedObjectRoots::kDocuments}) {
        const std::string root = m_roots.root(kind);
        if (root.empty() || folder.compare(0, root.size(), root) != 0)
            continue;
        std::string rest = folder.substr(root.size());
        while (!rest.empty() && rest[0] == '/')
            rest.erase(0, 1);
        const UrlResolution url = UrlResolution::fromString(("http://" + rest).c_str(), nullptr);
        const char* host = url.host().text();
        const char* path = url.path().text();
        return host && equalsNoCase(host, SharedObjectPaths::kMakerHost) && path &&
               startsWithNoCase(path, SharedObjectPaths::kMakerPagesPrefix);
    }
    return false;
}

bool SharedObjectFolders::isProtectedFolder(const std::string& folder)
{
    const std::string text = withoutTrailingSlash(folder);
    return isPlayerFolder(text) || isMakerSettingsFolder(text);
}

uint64_t SharedObjectFolders::folderTreeSize(const std::string& folder, const std::string& excludedFile, bool recurse)
{
    if (isProtectedFolder(folder))
        return 0;
    // sizeOfTree tests the limit only after adding a file or a subtree, so its total can overshoot
    // and is cut here.
    return std::min(sizeOfTree(folder, excludedFile, recurse), kLargestSize);
}

uint64_t SharedObjectFolders::sizeOfTree(const std::string& folder, const std::string& excludedFile, bool recurse)
{
    FileManager& files = m_roots.files();
    FileEntry entry;
    std::unique_ptr<FileListing> listing = files.openListing(folder, entry);
    uint64_t total = 0;
    if (!listing)
        return 0;
    do {
        // The trailing slash is dropped first, since a doubled one would keep path from matching
        // excludedFile.
        const std::string path = withoutTrailingSlash(folder) + "/" + entry.name;
        if (entry.isFolder) {
            if (recurse)
                total += sizeOfTree(path, excludedFile, recurse);
            // In a do-while loop, continue jumps to the condition, so the listing still moves to
            // the next entry.
            continue;
        }
        uint64_t size = 0;
        if (equalsNoCase(path.c_str(), excludedFile.c_str()) || !files.fileSize(path, size))
            continue;
        // A file of 10 bytes counts as 1024, one of 3000 bytes as 3000.
        total += std::max(size, kMinimumFileSize);
    } while (total < kLargestSize && listing->next(entry));
    return total;
}

bool SharedObjectFolders::deleteFolderTree(const std::string& folder, bool recurse)
{
    if (isProtectedFolder(folder))
        return false;
    return deleteTree(folder, recurse);
}

bool SharedObjectFolders::deleteTree(const std::string& folder, bool recurse)
{
    FileManager& files = m_roots.files();
    bool deleted = false;
    // Plain files are only gathered during the walk and are deleted once the listing is gone, so
    // their removal does not change the folder while it is being read. Subfolders are handled
    // during the walk.
    std::vector<std::string> plainFiles;
    FileEntry entry;
    if (std::unique_ptr<FileListing> listing = files.openListing(folder, entry)) {
        do {
            const std::string path = withoutTrailingSlash(folder) + "/" + entry.name;
            if (!entry.isFolder)
                plainFiles.push_back(path);
            else if (recurse)
                deleted = deleteTree(path, recurse) || deleted;
        } while (listing->next(entry));
    }
    // The call stands to the left of ||, so it runs for each file; the other way round, the first
    // success would skip the rest.
    for (const std::string& path : plainFiles)
        deleted = files.deleteFile(path) || deleted;
    // Comes last, when the files have been dealt with; without recurse the folder may still hold
    // subfolders.
    return files.deleteEmptyFolder(folder) || deleted;
}

} // namespace coreplayer
