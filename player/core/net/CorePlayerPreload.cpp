#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/core/util/ZephylString.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/net/UrlText.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failed;
}

// The lines name files on the machine, never a password of a URL.
void preloadMovie(CorePlayer& player, const std::string& entry)
{
    if (!player.isTrustedLocalUrl(entry.c_str())) {
        std::fprintf(stderr, "PreloadSwf paths must be local trusted: %s\n", urlWithoutUserInfo(entry.c_str()).c_str());
        return;
    }
    ZephylString native;
    PlayerVmCore* core = player.vmCore();
    fileUrlToPath(core ? core->appHost() : nullptr, entry.c_str(), &native, false, true);
    std::string path = native.text() ? native.text() : "";
    path = path.substr(0, path.find('?'));
    std::vector<uint8_t> bytes;
    if (path.empty() || !readWholeFile(path, bytes)) {
        std::fprintf(stderr, "PreloadSwf paths did not exist: %s\n",
                     path.empty() ? urlWithoutUserInfo(entry.c_str()).c_str() : path.c_str());
        return;
    }
    DisplayList* list = DisplayList::create(&player);
    player.displayLists().add(list);
    auto* movie = new (player.gc(), ScriptPlayer::kAllocFlags) ScriptPlayer(&player);
    list->setRootMovie(movie);
    movie->setDisplayList(list);
    movie->setUrl(entry.c_str());
    movie->setRequestFlags(ScriptPlayer::kRequestRootMovie);
    movie->receiveBytes(bytes.data(), int32_t(bytes.size()), false);
    movie->loadComplete(true, movie->swfVersion());
}

} // namespace

// The administrator's "PreloadSwf" movies, each read whole into a movie
// of its own display list; entries that are not local trusted files,
// and files that cannot be read, are named on the standard error stream.
void CorePlayer::preloadMovies()
{
    if (m_loading.preloading)
        return;
    m_loading.preloading = true;
    const std::vector<std::string> entries = std::exchange(m_globals->preloadSwfs, {});
    for (const std::string& entry : entries)
        preloadMovie(*this, entry);
    m_loading.preloading = false;
}

} // namespace coreplayer
