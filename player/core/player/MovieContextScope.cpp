#include "player/core/player/MovieContextScope.h"

#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"

namespace coreplayer {

namespace {

ScriptPlayerHandle* countedHandle(ScriptPlayer* movie)
{
    if (!movie)
        return nullptr;
    ScriptPlayerHandle* handle = movie->getHandle();
    handle->addRef();
    return handle;
}

bool holdsAddress(const ScriptPlayer* movie, uint64_t address)
{
    if (!movie)
        return false;
    const auto base = reinterpret_cast<uint64_t>(movie->image());
    const auto length = static_cast<uint64_t>(static_cast<int64_t>(movie->stream().dataLength()));
    return base < address && address < base + length;
}

} // namespace

MovieContextScope::MovieContextScope(CorePlayer* player, ScriptPlayer* movie) : m_player(player)
{
    save(player->movieContext().currentMovie, player->movieContext().codeMovie);
    player->movieContext().currentMovie = movie;
    player->movieContext().codeMovie = movie;
    m_entered = true;
}

void MovieContextScope::clear()
{
    m_player = nullptr;
    m_savedCurrent = nullptr;
    m_savedCode = nullptr;
    m_entered = false;
}

void MovieContextScope::enterForCode(CorePlayer* player, ScriptPlayer* movie, const MovieCode* code)
{
    if (m_entered)
        return;
    m_player = player;
    save(player->movieContext().currentMovie, player->movieContext().codeMovie);
    player->movieContext().codeMovie = findMovieForCode(*player, code);
    player->movieContext().currentMovie = movie;
    m_entered = true;
}

void MovieContextScope::save(ScriptPlayer* current, ScriptPlayer* code)
{
    m_savedCurrent = countedHandle(current);
    m_savedCode = countedHandle(code);
}

void MovieContextScope::leave()
{
    if (!m_entered)
        return;
    if (ScriptPlayerHandle* saved = m_savedCurrent) {
        m_player->movieContext().currentMovie = saved->movie() ? saved->movie() : m_player->rootScriptMovie();
        m_savedCurrent = nullptr;
        saved->release();
    }
    if (ScriptPlayerHandle* saved = m_savedCode) {
        m_player->movieContext().codeMovie = saved->movie();
        m_savedCode = nullptr;
        saved->release();
    }
}

ScriptPlayer* MovieContextScope::findMovieForCode(const CorePlayer& player, const MovieCode* code)
{
    if (!code || !code->address || player.movieContext().buildingLegacyGlobals || code->excludedFromSearch)
        return nullptr;
    const auto address = reinterpret_cast<uint64_t>(code->address);
    if (holdsAddress(player.movieContext().currentMovie, address))
        return player.movieContext().currentMovie;
    if (holdsAddress(code->ownerMovie, address))
        return code->ownerMovie;
    for (ScriptPlayer* movie = player.rootScriptMovie(); movie; movie = movie->nextLevelMovie()) {
        if (holdsAddress(movie, address))
            return movie;
    }
    return nullptr;
}

} // namespace coreplayer
