/*
 * Loads one extension in three steps: find its library file, run that file as a movie so its
 * script code is defined, then register a record that can resolve its native entry points. The
 * player lends the file manager, the security contexts and the globals that hold the registry. A
 * file that cannot be read ends the load before a movie or record is made.
 */
#include "platform/ios/extensions/CTNativeExtensionLoader.h"

#include <string>

#include "api/external/NativeExtension.h"
#include "platform/ios/extensions/CTNativeExtension.h"
#include "platform/ios/extensions/ExtensionEntryPoints.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/storage/FileManager.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace vyr {

namespace {

constexpr const char* kLibraryParts[] = {"META-INF", "QNE"};
constexpr const char* kLibraryFile = "library.swf";

// Adds a slash just where one is lacking, so "/x" and "/x/" both give "/x/QNE".
std::string appendComponent(std::string path, const std::string& component)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + component;
}

// The movie of the library, in the application's sandbox under "app:/" and
// the id: its code joins the domain every movie of that sandbox shares.
void loadLibraryMovie(coreplayer::CorePlayer& player, coreplayer::TagDispatchHost& host, const std::string& id,
                      const std::string& bytes)
{
    auto* movie = new (player.gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(&player);
    const std::string url = "app:/" + id;
    movie->setUrl(url.c_str());
    movie->markNativeExtensionMovie();
    movie->setTagHost(&host);
    movie->setRunsScript3(true);
    movie->receiveBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), false);
    movie->endOfStream();
    // A library whose header did not parse is not run, but this is not reported: load still goes
    // on to register the record.
    if (!movie->headerParsed())
        return;
    coreplayer::UrlResolution resolved;
    player.resolveUrlPlain(url.c_str(), resolved);
    // Has to follow receiveBytes, since the movie's version is known once the header is parsed,
    // and to precede runToFrame, so the code runs with its context set.
    movie->setSecurityContext(player.securityContexts().contextForMovie(
        resolved, movie->swfVersion(), true, coreplayer::SecurityContextTable::kLocalWithFile, false));
    movie->runToFrame(0);
}

} // namespace

// For folder "/x/ext" and platform name "P" the path is "/x/ext/META-INF/QNE/P/library.swf". An
// extension deployed with the application starts from a folder URL instead, and the finished URL
// is turned into a native path at the end; empty when that fails.
std::string CTNativeExtensionLoader::libraryPath(coreplayer::CorePlayer& player,
                                                 const coreplayer::NativeExtensionLoad& extension)
{
    std::string path = extension.isAppDeployed ? extension.folderUrl : extension.folder;
    for (const char* part : kLibraryParts)
        path = appendComponent(path, part);
    path = appendComponent(appendComponent(path, extension.platformName), kLibraryFile);
    if (!extension.isAppDeployed)
        return path;
    std::string native;
    coreplayer::FileManager* files = player.fileManager();
    return files && files->urlToPath(path, native) ? native : std::string();
}

coreplayer::api::NativeExtension* CTNativeExtensionLoader::load(coreplayer::CorePlayer& player,
                                                                coreplayer::TagDispatchHost& host,
                                                                const coreplayer::NativeExtensionLoad& extension)
{
    coreplayer::FileManager* files = player.fileManager();
    const std::string path = libraryPath(player, extension);
    std::string bytes;
    // The path is also empty when a URL could not be turned into a native one.
    if (!files || path.empty() || !coreplayer::readWholeFile(*files, path, bytes))
        return nullptr;
    // The library runs before the record is registered, so its code has been loaded even when the
    // registry refuses the record and the answer is null.
    loadLibraryMovie(player, host, extension.extensionId, bytes);
    coreplayer::api::NativeExtensionNames names{extension.extensionId,
                                                extension.isAppDeployed ? extension.folderUrl : extension.folder,
                                                extension.isAppDeployed,
                                                extension.nativeLibName,
                                                extension.initializerName,
                                                extension.finalizerName.value_or("")};
    // An extension without a finalizer gets an empty name above, which resolveFinalizer answers
    // with null.
    auto* record =
        new CTNativeExtension(std::move(names), ExtensionEntryPoints::installed(), CTNativeExtension::hideSymbolsSetting());
    if (!coreplayer::api::NativeExtensionRegistry::add(*player.globals(), record))
        return nullptr;
    return record;
}

} // namespace vyr
