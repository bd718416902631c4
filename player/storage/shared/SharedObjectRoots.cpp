/*
 * Works out the two storage roots on demand and keeps each one once it is found. The installation
 * root builds on the documents root: it makes sure the shared folder exists, then takes a folder
 * there whose name has the right length or makes one with a random name. To callers, an empty
 * string is the sign of failure.
 */
#include "player/storage/shared/SharedObjectRoots.h"

#include "host/security/SecureRandom.h"
#include "player/storage/FileManager.h"
#include "player/storage/shared/SharedObjectNames.h"

namespace coreplayer {

std::string SharedObjectRoots::root(Kind kind)
{
    std::string path;
    const bool found = kind == kDocuments ? documentsRoot(path) : installationRoot(path);
    return found ? path : std::string();
}

bool SharedObjectRoots::documentsRoot(std::string& path)
{
    // An empty member means not yet known, so a failed lookup is repeated at the next call;
    // clearing drops whatever the failed call left there.
    if (m_documents.empty() && !m_files.documentsFolder(m_documents))
        m_documents.clear();
    path = m_documents;
    return !path.empty();
}

bool SharedObjectRoots::installationRoot(std::string& path)
{
    if (m_installation.empty()) {
        std::string documents;
        if (!documentsRoot(documents))
            return false;
        const std::string parent = documents + "/" + kSharedObjectsFolder;
        std::string name;
        if (!m_files.createDirectories(parent))
            return false;
        // Looking comes first, so a folder made at an earlier start is found again instead of
        // storage moving to a new name.
        if (!findInstallationFolder(parent, name) && !makeInstallationFolder(parent, name))
            return false;
        m_installation = parent + "/" + name;
    }
    path = m_installation;
    return true;
}

bool SharedObjectRoots::findInstallationFolder(const std::string& parent, std::string& name)
{
    FileEntry entry;
    std::unique_ptr<FileListing> listing = m_files.openListing(parent, entry);
    if (!listing)
        return false;
    // The entry already holds the first item when the listing opens, hence the test before next.
    do {
        if (entry.isFolder && entry.name.size() == kInstallationNameLength) {
            name = entry.name;
            return true;
        }
    } while (listing->next(entry));
    return false;
}

bool SharedObjectRoots::makeInstallationFolder(const std::string& parent, std::string& name)
{
    uint8_t bytes[kInstallationNameLength];
    if (host::SecureRandom::current().copyBytes(bytes, sizeof bytes) != host::SecureRandom::kFilled)
        return false;
    name = randomFolderName(bytes);
    return m_files.createDirectories(parent + "/" + name);
}

} // namespace coreplayer
