#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/DataLoadPlayer.h"
#include "player/swf/DebugInfoPlayer.h"
#include "player/swf/FilterList.h"
#include "player/swf/NetStreamDownloadPlayer.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/PolicyFilePlayer.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer {

namespace {

// Display records of bitmap caching, blend modes and filters came with SWF 8.
constexpr int32_t kLastVersionWithoutDisplayRecord = 8;

ScriptPlayer* levelZeroMovie(const CorePlayer& player)
{
    DisplayList* list = player.mainDisplayList();
    return list ? list->rootMovie() : nullptr;
}

// A record shares the level-0 movie's tag host, so that its timeline joins
// the player's registry and its tags reach the same script core.
template <typename Movie>
Movie* bindToPlayer(CorePlayer& player, Movie* movie)
{
    if (ScriptPlayer* root = levelZeroMovie(player))
        movie->setTagHost(root->tagHost());
    return movie;
}

// The replaced clip's placement as the new root takes it over.
PlaceInfo placementOf(const SObject& node, SCharacter* character, int32_t version)
{
    PlaceInfo info;
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix | PlaceInfo::kHasColorTransform;
    info.character = character;
    info.depth = node.depth();
    info.matrix = node.matrix();
    info.colorTransform = node.aux().colorTransform;
    if (node.name().kind() == ScriptAtom::kName) {
        info.flags |= PlaceInfo::kHasName;
        info.name = node.name();
    }
    if (node.aux().clipDepth) {
        info.flags |= PlaceInfo::kHasClipDepth;
        info.clipDepth = node.aux().clipDepth;
    }
    const ScriptThread* thread = node.thread();
    if (thread && thread->displayNode() == &node && thread->clipActionBytes().data) {
        const ScriptThread::ClipActionBytes& actions = thread->clipActionBytes();
        info.flags |= PlaceInfo::kHasClipActions;
        info.clipActions = actions.data;
        info.clipActionsLength = actions.length;
        info.clipActionsFilePosition = actions.filePosition;
    }
    if (node.hasFlags(SObject::kImmediateInit))
        info.flags |= PlaceInfo::kImmediateInit;
    info.scriptControlled = node.hasFlags(SObject::kScriptControlled);
    if (version > kLastVersionWithoutDisplayRecord) {
        info.flags |= PlaceInfo::kHasBlendMode;
        info.blendMode = node.aux().blendMode;
    }
    return info;
}

// A clip whose node sits below the timeline's depths (parked for unloading)
// is replaced through the ancestor at the clip's own level.
SObject* replacedNodeOf(const ScriptThread& clip)
{
    SObject* node = clip.displayNode();
    if (!node || node->depth() >= 0)
        return node;
    for (SObject* above = node->parent(); above; above = above->parent()) {
        if (above->depth() == clip.level())
            return above;
    }
    return nullptr;
}

} // namespace

// The older engine's object the variables go to is kept on the record.
ScriptPlayer* CorePlayer::newVariablesMovie(ScriptAtom target)
{
    auto* movie = bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) ScriptPlayer(this));
    movie->setLoadTarget(target);
    return movie;
}

// A sound movie of the level, on the stage's display list, kept on the
// player's list of level-bound movies.
ScriptPlayer* CorePlayer::newSoundMovie(int32_t level)
{
    auto* movie = bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) ScriptPlayer(this));
    movie->markLevelBound();
    movie->setNextLevelMovie(m_soundMovies);
    m_soundMovies = movie;
    movie->setDisplayList(m_mainDisplayList);
    movie->setLevel(level);
    movie->scriptSide().level = level;
    return movie;
}

ScriptPlayer* CorePlayer::soundMovieAtLevel(int32_t level) const
{
    for (ScriptPlayer* movie = m_soundMovies; movie; movie = movie->nextLevelMovie()) {
        if (movie->level() == level)
            return movie;
    }
    return nullptr;
}

void CorePlayer::releaseSoundMovie(ScriptPlayer* movie)
{
    ScriptPlayer* previous = nullptr;
    for (ScriptPlayer* at = m_soundMovies; at; previous = at, at = at->nextLevelMovie()) {
        if (at != movie)
            continue;
        if (previous)
            previous->setNextLevelMovie(at->nextLevelMovie());
        else
            m_soundMovies = at->nextLevelMovie();
        at->setNextLevelMovie(nullptr);
        at->setSoundObject(ScriptAtom::undefined());
        return;
    }
}

// The debugger's reader gets the information of the described movie,
// whose counted handle the record keeps; null without a reader.
ScriptPlayer* CorePlayer::newDebugInfoLoader(ScriptPlayer* describedMovie)
{
    if (!m_seams.debugInfoReader)
        return nullptr;
    ScriptPlayerHandle* handle = describedMovie ? describedMovie->getHandle() : nullptr;
    return bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) DebugInfoPlayer(this, m_seams.debugInfoReader, handle));
}

// A progressive stream's bytes go to the source; a null source drops them.
ScriptPlayer* CorePlayer::newStreamLoader(StreamDownloadSource* source)
{
    return bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) NetStreamDownloadPlayer(this, source));
}

ScriptPlayer* CorePlayer::newDataLoader(uint8_t mode)
{
    return bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) DataLoadPlayer(this, mode));
}

// The policy-file manager gets the file; null without a manager.
ScriptPlayer* CorePlayer::newPolicyFileLoader()
{
    if (!m_seams.policyResponseSink)
        return nullptr;
    auto* movie = bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) PolicyFilePlayer(this, m_seams.policyResponseSink));
    movie->setRootMovie(movie);
    return movie;
}

// The movie of a level: found (reset for new content unless
// keepExisting) or made after the level-0 movie. Reserved levels only
// when forced.
ScriptPlayer* CorePlayer::levelMovie(DisplayList* list, int32_t level, bool keepExisting, bool force)
{
    if (ScriptPlayer::isReservedLevel(level) && !force)
        return nullptr;
    ScriptPlayer* root = levelZeroMovie(*this);
    if (level == 0 && root && root->headerParsed() && !keepExisting && !m_life.resetting)
        resetPlayer(false);
    for (PlayerMovie* movie = m_movies; movie; movie = movie->nextMovie) {
        if (movie->level != level)
            continue;
        ScriptPlayer* found = movie->loadedMovie();
        if (!found)
            return nullptr;
        if (!keepExisting && (level != 0 || found->headerParsed()))
            found->reset();
        return found;
    }
    auto* movie = bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) ScriptPlayer(this));
    movie->setDisplayList(list);
    movie->setLevel(level);
    PlayerMovie& side = movie->scriptSide();
    side.level = level;
    if (m_movies) {
        side.nextMovie = m_movies->nextMovie;
        m_movies->nextMovie = &side;
    } else {
        m_movies = &side;
    }
    if (root && root != movie)
        root->appendLevelMovie(movie);
    if (TagDispatchHost* host = movie->tagHost())
        movie->setSecurityContext(host->currentSecurityContext());
    return movie;
}

// A new movie in the place of the clip, keeping its depth, transforms,
// name, clip depth and clip actions; null without a clip to replace.
ScriptPlayer* CorePlayer::newMovieForClip(ScriptThread* clip)
{
    SObject* replaced = clip ? replacedNodeOf(*clip) : nullptr;
    SObject* parent = replaced ? replaced->parent() : nullptr;
    if (!parent)
        return nullptr;
    auto* movie = bindToPlayer(*this, new (m_gc, ScriptPlayer::kAllocFlags) ScriptPlayer(this));
    SCharacter* record = SCharacter::createRuntimeRecord(movie, SCharacter::kLoadedRootId, SCharacter::kMovieRoot,
                                                         SCharacter::kRuntimeTagCode);
    if (const SCharacter* shown = replaced->character())
        record->bounds = shown->bounds;
    const PlaceInfo info = placementOf(*replaced, record, currentSwfVersion());
    const bool cached = info.flags & PlaceInfo::kHasBlendMode ? replaced->cacheAsBitmapProperty() : false;
    const FilterList filters = info.flags & PlaceInfo::kHasBlendMode ? replaced->filtersProperty() : FilterList();
    ChildRemoval::removeChildAtDepth(parent, info.depth);
    SObject* node = CharacterPlacer::placeCharacter(this, parent, info);
    if (node) {
        if (info.flags & PlaceInfo::kHasBlendMode) {
            node->setCacheAsBitmapProperty(cached);
            node->setFiltersProperty(filters);
        }
        node->setThread(movie);
        movie->setDisplayNode(node);
        movie->setDisplayList(node->getTargetDisplayList());
        movie->setLevel(info.depth);
        if (TagDispatchHost* host = movie->tagHost(); host && (info.flags & PlaceInfo::kHasClipActions))
            movie->setClipActions(host->newClipActionList(*movie, info.clipActions, info.clipActionsLength,
                                                          info.clipActionsFilePosition));
    }
    if (!node || node->character() != record)
        SCharacter::destroy(record);
    return node ? movie : nullptr;
}

} // namespace coreplayer
