/*
 * Works out where a shared object is stored and the key it goes by. build picks the source URL,
 * checks a remote URI, finds two roots, and then grows relativePath and key side by side in one
 * SharedObjectPlaces. The finished relative path is tested for climbing, escaped, split and put
 * under both roots; if the second path is too long, a numbered file in a folder named by a hash
 * takes its place. The steps rely on what earlier ones left in places, and a false result can
 * leave it partly filled.
 */
#include "player/storage/shared/SharedObjectPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/storage/FileManager.h"
#include "player/storage/shared/SharedObjectFile.h"
#include "player/storage/shared/SharedObjectNames.h"
#include "player/storage/shared/SharedObjectRoots.h"

namespace coreplayer {

// Where the request comes from, as chooseSource finds it. parsed is made from url after the query
// is gone, rootUrl is the base for resolving a remote URI, and overridden asks for the exact
// domain in the folder name.
struct SharedObjectPaths::Source {
    std::string url;
    std::string rootUrl;
    int32_t partition = kSandboxRemote;
    UrlResolution parsed;
    bool overridden = false;
};

namespace {

std::string withoutQuery(const std::string& text)
{
    return text.substr(0, text.find('?'));
}

// A null context, or a context without a record, gives no policy; a policy that is not null
// therefore means the context is not null either, and callers rely on that when they dereference
// it.
const SandboxPolicy* policyOf(const SecurityContext* context)
{
    const SecurityDomainRecord* record = context ? context->effectiveRecord() : nullptr;
    return record ? record->policy() : nullptr;
}

bool isTrusted(const SecurityContext* context)
{
    return context && context->isTrustedDomain();
}

std::string hex8(uint32_t value)
{
    // Eight digits and the closing zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// A file or application-storage URL's path without up to two leading "/"
// and without its first component, which names a host or a drive.
std::string localUrlRest(const std::string& url)
{
    std::string path = url.substr(url.find(':') + 1);
    for (int i = 0; i < 3 && !path.empty() && path[0] == '/'; ++i)
        path.erase(0, 1);
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// A local path given as a URL contributes its path, else it is the path.
std::string localPathPart(const std::string& localPath)
{
    if (localPath.find("://") == std::string::npos)
        return localPath;
    const UrlResolution parsed = UrlResolution::fromString(localPath.c_str(), nullptr);
    return parsed.path().text() ? parsed.path().text() : "";
}

std::string pathOf(const UrlResolution& url)
{
    // The text may be null, and a std::string must not be built from a null pointer.
    return url.path().text() ? url.path().text() : "";
}

} // namespace

// Each extension is four bytes long, and findLongNameFile counts on that when it compares the end
// of a file name.
const char* SharedObjectPaths::extensionFor(bool remote, bool secure)
{
    if (secure)
        return remote ? ".ssr" : ".ssl";
    return remote ? ".sor" : ".sol";
}

std::string SharedObjectPaths::urlDomainForStorage(const std::string& url, const SecurityContext* context, bool exact)
{
    const UrlResolution parsed = UrlResolution::fromString(url.c_str(), nullptr);
    // Any one of the three is enough: the caller's wish, a context that isTrusted accepts, or the
    // context's own setting.
    const bool exactDomain = exact || isTrusted(context) || (context && context->exactSettings());
    ZephylString domain;
    parsed.sandboxDomain(domain, nullptr, exactDomain);
    return domain.text() ? domain.text() : "";
}

bool SharedObjectPaths::checkRemoteUri(const std::string& remoteUri, const std::string& rootUrl)
{
    const UrlResolution root = UrlResolution::fromString(rootUrl.c_str(), nullptr);
    // Resolved against the root URL, so a relative URI is judged by the address it leads to.
    const UrlResolution remote = UrlResolution::fromString(remoteUri.c_str(), &root, true);
    if (remote.kind() != kUrlRtmp)
        return false;
    const std::string path = pathOf(remote);
    // A bare "/" is refused. The leading slash is cut off, and the rest has to follow the same
    // rules as an object's name.
    return path.size() > 1 && isValidSharedObjectName(path.substr(1));
}

bool SharedObjectPaths::chooseSource(const SharedObjectRequest& request, Source& source)
{
    // The override wins even when a context is present; with neither, there is no source and build
    // fails.
    if (request.urlOverride) {
        source.overridden = true;
        const std::string& text = *request.urlOverride;
        if (startsWithNoCase(text.c_str(), "file://")) {
            source.url = source.rootUrl = "file:///";
            // The prefix test above ignores case, but these comparisons do not; other file URLs
            // get 0. appendDomainFolder gives partition 2 a folder of its own.
            source.partition = text == "file:///local" ? 1 : text == "file:///localWithNet" ? 2 : 0;
        } else {
            source.url = source.rootUrl = text;
            source.partition = 0;
        }
    } else if (request.context) {
        const char* url = request.context->url().url().text();
        const char* rootUrl = request.context->rootUrlRecord().url().text();
        source.url = url ? url : "";
        source.rootUrl = rootUrl ? rootUrl : source.url;
        source.partition = request.context->sandboxType();
    } else {
        return false;
    }
    // The queries go before parsing, so the same address with another query leads to the same
    // place.
    source.url = withoutQuery(source.url);
    source.rootUrl = withoutQuery(source.rootUrl);
    source.parsed = UrlResolution::fromString(source.url.c_str(), nullptr);
    return true;
}

bool SharedObjectPaths::chooseRoots(const SharedObjectRequest& request, std::string& first, std::string& second)
{
    if (const SandboxPolicy* policy = policyOf(request.context)) {
        if (std::optional<std::string> root = policy->sharedObjectRoot(*request.context, request.name.c_str(), m_policyHost)) {
            // A policy's root serves as both roots, and an empty one fails the request. A policy
            // that returns no value leaves the choice to m_roots.
            first = second = *root;
            return !first.empty();
        }
    }
    first = m_roots.root(SharedObjectRoots::kDocuments);
    second = m_roots.root(SharedObjectRoots::kInstallation);
    return !first.empty() && !second.empty();
}

bool SharedObjectPaths::appendDomainFolder(const SharedObjectRequest& request, const Source& source,
    SharedObjectPlaces& places)
{
    std::string folder;
    std::string keyDomain;
    const SandboxPolicy* policy = policyOf(request.context);
    std::optional<std::string> policyFolder =
        policy ? policy->sharedObjectFolder(*request.context, request.name.c_str()) : std::nullopt;
    if (policyFolder) {
        folder = *policyFolder;
        std::optional<std::string> prefix = policy->sharedObjectPrefix(*request.context, request.name.c_str(), m_policyHost);
        // This is the one branch where the key's domain can differ from the folder.
        keyDomain = prefix ? *prefix : "error";
    } else if (source.parsed.kind() == kUrlLocal) {
        folder = keyDomain = source.partition == 2 ? "#localWithNet" : "localhost";
    } else {
        folder = urlDomainForStorage(source.url, request.context, source.overridden);
        if (folder.empty())
            return false;
        folder = normalizeSharedObjectName(folder);
        // Local files use the plain "localhost" above, so the "#" keeps a network host of that
        // name out of their folder.
        if (equalsNoCase(folder.c_str(), "localhost"))
            folder = "#localhost";
        keyDomain = folder;
    }
    appendPathComponent(places.relativePath, folder);
    appendPathComponent(places.key, keyDomain);
    // Taken before the path part is added, and still without a root; fillRootPaths puts the roots
    // in front.
    places.firstDomainFolder = places.relativePath;
    return true;
}

bool SharedObjectPaths::appendPathPart(const SharedObjectRequest& request, const Source& source,
    SharedObjectPlaces& places)
{
    const int32_t kind = source.parsed.kind();
    std::string part;
    if (kind == kUrlLocal || kind == kUrlAppStorage) {
        const std::string rest = localUrlRest(source.url);
        // Without a local path the file's own path is used. One that is a leading folder of rest
        // is used as given; one that only matches the start of the full URL gives rest; any other
        // fails.
        if (!request.localPath) {
            part = rest;
        } else if (isFolderPrefixNoCase(rest, *request.localPath)) {
            part = *request.localPath;
        } else if (isFolderPrefixNoCase(source.url, *request.localPath)) {
            part = rest;
        } else {
            return false;
        }
    } else if (request.localPath) {
        part = localPathPart(*request.localPath);
        // The requested path has to be a leading folder of the source's own path: for
        // "/games/a.swf", "/games" passes and "/game" does not.
        if (!isFolderPrefixNoCase(pathOf(source.parsed), part))
            return false;
    } else {
        part = pathOf(source.parsed);
    }
    appendPathComponent(places.relativePath, part);
    // A local object's key gets the same part as its file path. For a remote one, part goes only
    // into the file path and the key gets the remote path, so sources in different folders of a
    // domain share a key but not a file.
    if (!request.remoteUri) {
        appendPathComponent(places.key, part);
        return true;
    }
    const UrlResolution root = UrlResolution::fromString(source.rootUrl.c_str(), nullptr);
    const UrlResolution remote = UrlResolution::fromString(request.remoteUri->c_str(), &root, true);
    appendPathComponent(places.key, pathOf(remote));
    appendPathComponent(places.relativePath, pathOf(remote));
    return true;
}

// Both the host and the start of the path have to match, without regard to case. A context that
// isTrusted accepts is exempt; for others build gives up on a match.
bool SharedObjectPaths::isMakerContent(const SharedObjectRequest& request, const Source& source) const
{
    if (isTrusted(request.context))
        return false;
    const char* domain = source.parsed.domain().text();
    return startsWithNoCase(pathOf(source.parsed).c_str(), "/zephylplayer/") && domain &&
           equalsNoCase(domain, kMakerHost);
}

void SharedObjectPaths::fillRootPaths(const std::string& first, const std::string& second, SharedObjectPlaces& places)
{
    // Escaping comes first because it makes three bytes of one; splitting first could leave
    // components over the limit.
    const std::string folder = splitLongComponents(escapeNonAsciiBytes(places.firstDomainFolder));
    const std::string relative = splitLongComponents(escapeNonAsciiBytes(places.relativePath));
    places.firstDomainFolder = first + folder;
    places.secondDomainFolder = second + folder;
    places.firstPath = first + relative;
    places.secondPath = second + relative;
}

void SharedObjectPaths::findExistingPath(SharedObjectPlaces& places)
{
    FileManager& files = m_roots.files();
    // The second path is asked first, so it wins when both files exist.
    if (files.exists(places.secondPath))
        places.existingPath = places.secondPath;
    else if (files.exists(places.firstPath))
        places.existingPath = places.firstPath;
    else
        places.existingPath.clear();
}

// Looks through the hash folder for the file whose long-name record holds longName, since
// different names can share a hash. On the way, highest rises to the largest number seen in a file
// name; it is not reset, so searches of two folders add up.
bool SharedObjectPaths::findLongNameFile(const std::string& domainFolder, const std::string& hashName,
    const std::string& extension, const std::string& longName, std::string& path, uint32_t& highest)
{
    FileManager& files = m_roots.files();
    const std::string folder = domainFolder + "/" + hashName;
    FileEntry entry;
    std::unique_ptr<FileListing> listing = files.openListing(folder, entry);
    if (!listing)
        return false;
    do {
        if (entry.isFolder)
            continue;
        const std::string candidate = folder + "/" + entry.name;
        // The size test comes first, because substr would be given a wrapped position for a
        // shorter name.
        const bool sameExtension = entry.name.size() >= 4 &&
                                   equalsNoCase(entry.name.substr(entry.name.size() - 4).c_str(), extension.c_str());
        std::string bytes;
        if (sameExtension && readWholeFile(files, candidate, bytes)
            && SharedObjectFile::fileHoldsLongName(bytes, longName)) {
            path = candidate;
            return true;
        }
        // Reads hexadecimal digits up to the first other character: "0000001A.sol" gives 26. Files
        // with another extension count too, so a new number does not repeat theirs.
        const uint32_t number = static_cast<uint32_t>(std::strtoul(entry.name.c_str(), nullptr, 16));
        if (number > highest)
            highest = number;
    } while (listing->next(entry));
    return false;
}

// Prefers a file already stored under the second root, then one under the first, and otherwise
// leaves existingPath to the check of the new name. It needs longName and the rooted paths, so
// fillRootPaths has to run before it.
void SharedObjectPaths::placeLongName(const std::string& extension, SharedObjectPlaces& places)
{
    const std::string hashName = hashLongName(places.longName);
    uint32_t highest = 0;
    std::string found;
    if (findLongNameFile(places.secondDomainFolder, hashName, extension, places.longName, found, highest)) {
        places.secondPath = places.existingPath = found;
        return;
    }
    places.existingPath.clear();
    // The first root may be shorter than the second, so its plain path can still fit and is then
    // used without hashing.
    if (places.firstPath.size() < kLongPathLength) {
        if (m_roots.files().exists(places.firstPath))
            places.existingPath = places.firstPath;
    } else if (findLongNameFile(places.firstDomainFolder, hashName, extension, places.longName, found, highest)) {
        places.firstPath = places.existingPath = found;
    } else {
        places.firstPath.clear();
    }
    // highest covers the folders searched above: after 26 the new name starts with "0000001B", and
    // with no files it starts with "00000001".
    places.secondPath = places.secondDomainFolder + "/" + hashName + "/" + hex8(highest + 1) + extension;
    if (places.existingPath.empty() && m_roots.files().exists(places.secondPath))
        places.existingPath = places.secondPath;
}

bool SharedObjectPaths::build(const SharedObjectRequest& request, SharedObjectPlaces& places)
{
    Source source;
    if (!chooseSource(request, source))
        return false;
    if (request.remoteUri && !checkRemoteUri(*request.remoteUri, source.rootUrl))
        return false;
    // The failures above leave places untouched; from here on its old contents are gone.
    places = SharedObjectPlaces();
    places.key.assign(1, '/');
    std::string first;
    std::string second;
    // Without withRoots both roots stay empty, so the paths come out relative and the disk is not
    // searched.
    if (request.withRoots && !chooseRoots(request, first, second))
        return false;
    if (isMakerContent(request, source) || !appendDomainFolder(request, source, places))
        return false;
    // The raw name is checked, because normalizing may put a "#" in front, which the check
    // refuses.
    if (!isValidSharedObjectName(request.name))
        return false;
    const std::string name = normalizeSharedObjectName(request.name);
    // The key takes the name straight after the domain, before the path part; the file path takes
    // it last, with the extension.
    appendPathComponent(places.key, name);
    if (!appendPathPart(request, source, places))
        return false;
    const char* extension = extensionFor(request.remoteUri.has_value(), request.secure);
    appendPathComponent(places.relativePath, name + extension);
    // Tested when the domain, path and name are joined, so the domain folder counts as a level,
    // and before splitting, whose extra "#/" folders would raise the depth.
    if (pathEscapesRoot(places.relativePath))
        return false;
    places.longName = places.relativePath;
    // Keeps the path as it was before escaping and splitting, under the first root.
    places.olderLayoutPath = first + places.relativePath;
    fillRootPaths(first, second, places);
    // The length includes the root, so the same object can be hashed under one root and not under
    // another.
    if (request.withRoots && places.secondPath.size() >= kLongPathLength) {
        placeLongName(extension, places);
    } else {
        // longName stays set only for a hashed place.
        places.longName.clear();
        if (request.withRoots)
            findExistingPath(places);
    }
    if (!isTrusted(request.context)) {
        // isMakerContent looked at the source URL alone; the finished key also holds the name and
        // any remote path, so it is tested again. Without its leading "/" it begins with the
        // domain.
        const std::string keyDomain = places.key.substr(1);
        if (startsWithNoCase(keyDomain.c_str(), kMakerHost) &&
            keyDomain.find("zephylplayer", std::strlen(kMakerHost)) != std::string::npos)
            return false;
    }
    return true;
}

} // namespace coreplayer
