/*
 * Puts characters on a display list at a depth, or changes the one already there, as a placement
 * record says. Placing finds the spot among the parent's children, links a new node, copies the
 * record's settings onto it and then, by the kind of character, starts a timeline, a button, a
 * text field or a video. Moving works on the child in place and shares the code for cache flags
 * and filters. A node is linked, named and given a thread before its kind is started, because that
 * step reads the parent's timeline and can queue actions or construction.
 */
#include "player/swf/CharacterPlacer.h"

#include <string>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/media/component/EmbeddedVideoDisplay.h"
#include "player/swf/ActionList.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/FilterList.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineRebuild.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer {

namespace {

// The taken-depth limit is compared with the version of the movie a character comes from, the
// other three with the player's current version.
constexpr int32_t kFirstVersionRefusingTakenDepth = 6;
constexpr int32_t kFirstVersionKeepingCacheFlags = 11;
constexpr int32_t kFirstVersionOrMovingFilters = 12;
constexpr int32_t kFirstVersionWithVisibleField = 11;

// Without a movie the answer is kNoMovieVersion, which callers compare like a real version.
int32_t versionOf(const SCharacter* character)
{
    return character && character->movie ? character->movie->swfVersion() : SObject::kNoMovieVersion;
}

TagDispatchHost* hostOf(const SCharacter* character)
{
    return character && character->movie ? character->movie->tagHost() : nullptr;
}

// Kinds that show their character and run no timeline of their own.
bool drawsOnly(int32_t kind)
{
    return kind == SCharacter::kShape || kind == SCharacter::kStaticText || kind == SCharacter::kMorphShape
        || kind == SCharacter::kBitmapWrapper;
}

// A loaded movie's root record is placed as a private copy that the new
// node owns; the copy goes again when placing refuses.
SObject* placeOwnCopy(CorePlayer* player, SObject* parent, const PlaceInfo& info)
{
    PlaceInfo own = info;
    own.character = SCharacter::createPrivateCopy(*info.character);
    // The copy has to carry kOwnedByNode, which placeCharacter tests first; otherwise this call
    // would come back here and copy again without end.
    SObject* node = CharacterPlacer::placeCharacter(player, parent, own);
    if (!node)
        SCharacter::destroy(own.character);
    return node;
}

// A sprite placed inside an instance of itself would build that instance's
// first frame again while building it, without end: no authoring tool makes
// such a symbol, only a damaged or hostile movie.
bool nestsInItself(const SObject* parent, const SCharacter* sprite)
{
    for (const SObject* above = parent; above; above = above->parent()) {
        // Compared by address up the whole chain, so A inside B inside A is refused, while two
        // instances of A side by side are allowed.
        if (above->character() == sprite)
            return true;
    }
    return false;
}

} // namespace

SObject* CharacterPlacer::placeCharacter(CorePlayer* player, SObject* parent, const PlaceInfo& info)
{
    if (info.character && info.character->kind == SCharacter::kMovieRoot
        && !(info.character->charFlags & SCharacter::kOwnedByNode))
        return placeOwnCopy(player, parent, info);
    SObject* previous = nullptr;
    SObject* next = nullptr;
    // Both refusals come before a node is created, so a null answer leaves the display list as it
    // was.
    if (!findInsertionPoint(parent, info, previous, next) || !info.character)
        return nullptr;
    if (info.character->kind == SCharacter::kSprite && nestsInItself(parent, info.character))
        return nullptr;
    SObject* node = SObject::create(player);
    if (parent)
        link(parent, node, previous, next);
    else
        node->setFlags(SObject::kDetached);
    node->setCharacter(info.character);
    node->setMatrixField(info.matrix);
    node->setDepth(info.depth);
    node->setMorphRatio(info.ratio);
    if (info.flags & PlaceInfo::kImmediateInit)
        node->setFlags(SObject::kImmediateInit);
    if (info.scriptControlled)
        node->setFlags(SObject::kScriptControlled);
    node->setFlags(SObject::kVisible);
    // Tells the node that the character record is its own and not one shared with the movie's
    // other instances.
    if (info.character->charFlags & SCharacter::kOwnedByNode)
        node->setFlags(SObject::kOwnsCharacter);
    if (info.character->kind == SCharacter::kMovieRoot)
        node->setFlags(SObject::kLoadedMovieRoot);
    node->setScales(100.0, 100.0);
    node->setBlendModeCode(info.blendMode);
    applyCacheSettings(player, node, info, false);
    // Below this version the field is ignored and the node stays visible. From it on the placement
    // is noted even when it says visible.
    if ((info.flags & PlaceInfo::kHasVisible) && player->currentSwfVersion() >= kFirstVersionWithVisibleField) {
        if (!info.visible)
            node->clearFlags(SObject::kVisible);
        node->setFlags(SObject::kVisibleSetByPlacement);
    }
    node->setColorTransform(info.colorTransform);
    // The aux word can be read as the auxiliary data once ensureOwnAux has given the node its own.
    if (info.metadata) {
        node->ensureOwnAux();
        reinterpret_cast<SObjectAuxiliaryData*>(node->auxWord())->setPlacementMetadata(info.metadata);
    }
    name(node, info);
    // The parent's timeline is the starting value. Shapes and static text keep it, while
    // newOwnTimeline replaces it for kinds that run as targets of their own.
    node->setThread(parent ? parent->thread() : nullptr);
    node->setClipDepth(info.flags & PlaceInfo::kHasClipDepth ? info.clipDepth : 0);
    node->setDirty(SObject::kChanged);
    // A kind that just draws has no start function, so in a script movie its construction is
    // queued directly in the last branch; the other branches reach initializeNewObject through
    // their timelines.
    if (info.character->kind == SCharacter::kSprite)
        startSpriteTimeline(parent, node, info);
    else if (info.character->kind == SCharacter::kButton)
        startButton(parent, node);
    else if (info.character->kind == SCharacter::kEditText) {
        node->adoptTextField(RichEdit::create(node));
        startFramelessTimeline(parent, node);
    } else if (info.character->kind == SCharacter::kVideo) {
        node->adoptVideo(EmbeddedVideoDisplay::create(*node));
        node->showVideoFrame();
        startFramelessTimeline(parent, node);
    }
    else if (drawsOnly(info.character->kind) && info.character->movie && info.character->movie->runsScript3())
        initializeNewObject(node);
    return node;
}

// Up, unless a timeline places again the button a tracked slot was keyed
// to: it keeps that slot and its state. An older button shows the state's
// records at once. A script button shows its state objects once its script
// object has made them, so until then it carries no state but the one it
// took over.
void CharacterPlacer::startButton(SObject* parent, SObject* node)
{
    DisplayList* list = node->getTargetDisplayList();
    const int32_t state = list ? list->takeOverTrackedButton(node) : DisplayList::kButtonUp;
    const ScriptPlayer* movie = node->character()->movie;
    // A character without a movie takes the second branch, where the up state needs no storing.
    if (movie && !movie->runsScript3())
        node->player()->setButtonState(node, state, false);
    else if (state != DisplayList::kButtonUp)
        node->setButtonStateField(state);
    startFramelessTimeline(parent, node);
}

// Depths ascend along the chain; an equal depth is taken from version 6
// on, before that the new node goes in front.
bool CharacterPlacer::findInsertionPoint(SObject* parent, const PlaceInfo& info, SObject*& previous, SObject*& next)
{
    // A node without a parent has no siblings, so both neighbours stay null.
    if (!parent)
        return true;
    for (SObject* child = parent->firstChild(); child; previous = child, child = child->nextSibling()) {
        // A chain whose depths do not ascend gives no dependable place, so placing is refused.
        if (previous && child->depth() > 0 && previous->depth() > child->depth())
            return false;
        if (child->depth() < info.depth)
            continue;
        // Among depths 1, 3 and 5, depth 4 lands between 3 and 5. Depth 3 is refused when the
        // child there is of version 6 or later, whatever the version of the new character;
        // otherwise the new node goes between 1 and the old 3.
        next = child;
        return !(child->depth() == info.depth && versionOf(child->character()) >= kFirstVersionRefusingTakenDepth);
    }
    return true;
}

void CharacterPlacer::link(SObject* parent, SObject* node, SObject* previous, SObject* next)
{
    node->setParent(parent);
    // The node points onward before the chain points to it, so the later siblings stay reachable.
    // A null previous means it becomes the first child.
    node->setNextSibling(next);
    if (previous)
        previous->setNextSibling(node);
    else
        parent->setFirstChild(node);
    parent->markChildListStale();
    node->setRenderTarget(parent->childTarget());
}

void CharacterPlacer::applyCacheSettings(CorePlayer* player, SObject* node, const PlaceInfo& info, bool moving)
{
    const int32_t version = player->currentSwfVersion();
    const bool cached = info.flags & PlaceInfo::kHasCacheAsBitmap;
    const bool background = (info.flags & PlaceInfo::kHasBackground) && version > 10;
    const bool filtered = info.flags & PlaceInfo::kHasFilters;
    // Leaves before ensureCacheTarget, so that a node with none of these settings is not given a
    // cache target.
    if (!cached && !background && !filtered)
        return;
    RenderTarget* cache = &node->ensureCacheTarget();
    uint32_t flags = cache->cacheFlags();
    if (cached)
        flags = info.cacheAsBitmap ? flags | RenderTarget::kCacheAsBitmap : flags & ~RenderTarget::kCacheAsBitmap;
    if (background) {
        // The top byte is the alpha and decides the flag, the low 24 bits are the colour:
        // 0xff112233 sets the flag with colour 0x112233, and 0x00112233 clears it.
        flags = info.opaqueBackground >> 24 ? flags | RenderTarget::kOpaqueBackground : flags & ~RenderTarget::kOpaqueBackground;
        if (BitmapCacheTarget* bitmapCache = cache->bitmapCache())
            bitmapCache->setBackgroundColor(info.opaqueBackground & 0xffffff);
    }
    if (filtered) {
        // Below the limit the filter flag replaces the whole set, including what the two steps
        // above have just put in, so this step has to come last. At version 11 a new object keeps
        // its other flags, while a moved one is left with kFilters alone.
        const int32_t replacingBelow = moving ? kFirstVersionOrMovingFilters : kFirstVersionKeepingCacheFlags;
        flags = version < replacingBelow ? RenderTarget::kFilters : flags | RenderTarget::kFilters;
        takeFilters(*cache, info, moving);
    }
    cache->setCacheFlags(flags);
    // The player-wide mark is raised here and not lowered when a node's flags are cleared.
    if (flags & RenderTarget::kCachingMask)
        player->gpu().cachesInUse = true;
}

// A new object takes the record's list; a move replaces a different list,
// and one without a list drops the cache's.
void CharacterPlacer::takeFilters(RenderTarget& cache, const PlaceInfo& info, bool moving)
{
    FilterList filters = FilterList::fromPlacement(info);
    // A moved object whose list is equal keeps the cache's filters untouched. A new object without
    // filter data sets nothing.
    if (info.filterData ? !moving || !(filters == cache.filters()) : moving && !cache.filters().empty())
        cache.setFilters(std::move(filters));
}

// Sprites, buttons, loaded roots, newer edit texts and everything of a
// script movie get an automatic name when the record gives none.
void CharacterPlacer::name(SObject* node, const PlaceInfo& info)
{
    // A name in the record is used for every kind, even those that get no automatic one.
    if (info.name.bits != ScriptAtom::kUndefined) {
        node->setName(info.name);
        return;
    }
    const SCharacter* character = info.character;
    const int32_t kind = character->kind;
    const bool named = kind == SCharacter::kButton || kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot
        || (kind == SCharacter::kEditText && versionOf(character) >= 6) || (character->movie && character->movie->runsScript3());
    TagDispatchHost* host = hostOf(character);
    if (!named || !host)
        return;
    host->player()->nameInstance(node);
}

ScriptThread* CharacterPlacer::newOwnTimeline(SObject* parent, SObject* node)
{
    // The character must have a movie; both callers check this first.
    ScriptPlayer* movie = node->character()->movie;
    auto* thread = new (node->collector(), ScriptPlayer::kAllocFlags) ScriptThread;
    if (TagDispatchHost* host = movie->tagHost())
        host->player()->registerTimeline(thread);
    thread->resetPlayback();
    thread->attachToMovie(movie);
    // Host movie and display list come from the parent's timeline, so the new one shares them. A
    // node without such a parent gets null for both.
    thread->setHostMovie(parent && parent->thread() ? parent->thread()->hostMovie() : nullptr);
    thread->setDisplayList(parent && parent->thread() ? parent->thread()->displayList() : nullptr);
    thread->setDisplayNode(node);
    // Replaces the parent's thread that placeCharacter stored.
    node->setThread(thread);
    return thread;
}

// Buttons and edit text from SWF 6, and video, are older-engine script
// targets of their own: a timeline without frames.
void CharacterPlacer::startFramelessTimeline(SObject* parent, SObject* node)
{
    constexpr int32_t kFirstVersionWithOwnTimeline = 6;
    const SCharacter* character = node->character();
    // Video is exempt from the version test. A node turned away here keeps its parent's timeline
    // and is not initialised.
    if (!character->movie || (character->kind != SCharacter::kVideo && versionOf(character) < kFirstVersionWithOwnTimeline))
        return;
    ScriptThread* thread = newOwnTimeline(parent, node);
    node->updateTransformCache();
    if (TagDispatchHost* host = character->movie->tagHost())
        thread->setScriptObject(host->newTimelineScriptObject(*thread));
    initializeNewObject(node);
}

void CharacterPlacer::startSpriteTimeline(SObject* parent, SObject* node, const PlaceInfo& info)
{
    SCharacter* sprite = node->character();
    ScriptPlayer* movie = sprite->movie;
    if (!movie)
        return;
    ScriptThread* thread = newOwnTimeline(parent, node);
    TagDispatchHost* host = movie->tagHost();
    SwfStream& stream = thread->stream();
    if (sprite->dataBlock) {
        // With data 40 bytes into the block and a length of 100, the stream covers 40 to 140 and
        // positions count from the block's start, hence the movie's file offset. Raw data counts
        // from 0, so there the sprite's own file position is the offset.
        const int32_t start = static_cast<int32_t>(sprite->data - sprite->dataBlock->data);
        stream.attachBlock(sprite->dataBlock, start, start + sprite->dataLength);
        thread->setFileOffset(movie->fileOffset());
    } else {
        stream.attachRaw(sprite->data, 0, sprite->dataLength);
        thread->setFileOffset(sprite->filePosition);
    }
    thread->setFirstTagPosition(stream.position());
    thread->setBytesLoaded(stream.tagEnd());
    thread->setFrameCount(sprite->sprite.frameCount);
    // The script object has to be in place before initializeNewObject, because the Load block is
    // queued without a security context and ActionList takes it from this object, dropping the
    // block when there is none.
    if (host)
        thread->setScriptObject(host->newTimelineScriptObject(*thread));
    if (host && info.clipActions)
        installClipActions(*thread, *host, info);
    // The init object is taken before the first frame is built, so older instances have its
    // variables by then.
    takeInitObject(*thread, info);
    initializeNewObject(node);
    thread->seekToFrame(0, false);
}

// Up to SWF 6 the instance takes the init object's variables before its
// first frame; later ones keep the object for their construction.
void CharacterPlacer::takeInitObject(ScriptThread& thread, const PlaceInfo& info)
{
    constexpr int32_t kLastVersionCopyingAtOnce = 6;
    // An init object that is not accessible now is passed over altogether.
    if (!info.initObject || !info.initObject->accessibleNow())
        return;
    thread.setInitObject(info.initObject);
    if (versionOf(info.character) <= kLastVersionCopyingAtOnce)
        thread.applyInitObject();
}

// The timeline hears Initialize, then Load when it has frames or is of
// SWF 5 or below; otherwise Load waits for its first frame.
void CharacterPlacer::installClipActions(ScriptThread& thread, TagDispatchHost& host, const PlaceInfo& info)
{
    constexpr int32_t kLastVersionLoadingFramelessSprites = 5;
    ClipActionList* list = host.newClipActionList(thread, info.clipActions, info.clipActionsLength, info.clipActionsFilePosition);
    if (!list)
        return;
    // Set before the events below, so the timeline already has its handlers when it hears them.
    thread.setClipActions(list);
    thread.setClipActionBytes({info.clipActions, info.clipActionsLength, info.clipActionsFilePosition});
    thread.handleClipEvent(ClipEvents::kInitialize, 0, false, 0, nullptr);
    // A sprite with 0 frames gets Load at once in version 5 but waits in version 6. The flag
    // records which happened, so the event is known to be still due.
    if (thread.frameCount() > 0 || versionOf(info.character) <= kLastVersionLoadingFramelessSprites) {
        thread.handleClipEvent(ClipEvents::kLoad, 0, false, 0, nullptr);
        thread.setFlags(thread.flags() | ScriptThread::kLoadSent);
    } else {
        thread.setFlags(thread.flags() & ~ScriptThread::kLoadSent);
    }
}

SObject* CharacterPlacer::moveCharacter(SObject* parent, const PlaceInfo& info)
{
    // The parent must not be null here, unlike when placing.
    SObject* child = parent->firstChild();
    while (child && child->depth() < info.depth)
        child = child->nextSibling();
    // Just an exact depth match counts, and a child under script control is left alone by the
    // timeline.
    if (!child || child->depth() != info.depth || child->hasFlags(SObject::kScriptControlled))
        return nullptr;
    child->setDirty(SObject::kChanged);
    if ((info.flags & PlaceInfo::kHasCharacter) && info.character) {
        const int32_t from = child->kind();
        const int32_t to = info.character->kind;
        auto textual = [](int32_t kind) { return kind == SCharacter::kEditText || kind == SCharacter::kTextObject; };
        auto timelined = [](int32_t kind) { return kind == SCharacter::kButton || kind == SCharacter::kSprite; };
        // The character is swapped within one kind, or between kinds that are neither textual nor
        // timelined. A shape can become a bitmap wrapper, but a shape does not become a sprite;
        // the rest of the record still applies then.
        if (from == to || (!textual(from) && !textual(to) && !timelined(from) && !timelined(to))) {
            child->setCharacter(info.character);
            // Ownership has to follow the new record, or the node would treat a shared character
            // as its own, or the other way round.
            if (info.character->charFlags & SCharacter::kOwnedByNode)
                child->setFlags(SObject::kOwnsCharacter);
            else
                child->clearFlags(SObject::kOwnsCharacter);
        }
    }
    // A field whose flag is missing keeps its value here, whereas a new node takes matrix, ratio,
    // colour and blend mode from the record without asking.
    if (info.flags & PlaceInfo::kHasMatrix) {
        child->setMatrixField(info.matrix);
    }
    if (info.flags & PlaceInfo::kHasColorTransform)
        child->setColorTransform(info.colorTransform);
    if (info.flags & PlaceInfo::kHasRatio) {
        // For a video the ratio picks the frame, so it is stored before the frame is shown.
        child->setMorphRatio(info.ratio);
        child->showVideoFrame();
    }
    if (info.flags & PlaceInfo::kHasBlendMode)
        child->setBlendModeCode(info.blendMode);
    applyCacheSettings(child->player(), child, info, true);
    if ((info.flags & PlaceInfo::kHasVisible) && child->player()->currentSwfVersion() >= kFirstVersionWithVisibleField) {
        if (info.visible)
            child->setFlags(SObject::kVisible);
        else
            child->clearFlags(SObject::kVisible);
    }
    return child;
}

void CharacterPlacer::initializeNewObject(SObject* node)
{
    constexpr int32_t kFirstVersionInitialising = 6;
    // While a rebuild is collecting this node, neither construction nor Load is queued from here.
    if (TimelineRebuild::collecting(node))
        return;
    const SCharacter* character = node->character();
    // Script movies end here even without a host, so they get no Load block from the older engine.
    if (character && character->movie && character->movie->runsScript3()) {
        if (TagDispatchHost* scriptHost = character->movie->tagHost())
            queueConstruction(*scriptHost, node);
        return;
    }
    ScriptThread* thread = node->thread();
    ScriptPlayer* movie = thread ? thread->movie() : nullptr;
    TagDispatchHost* host = movie ? movie->tagHost() : nullptr;
    // The flag makes a second call for the same node do nothing.
    if (!host || movie->runsScript3() || movie->swfVersion() < kFirstVersionInitialising || node->hasFlags(SObject::kFirstFrameDone))
        return;
    node->setFlags(SObject::kFirstFrameDone);
    // Buttons, edit text and video are marked as done but queue no Load block.
    if (node->kind() != SCharacter::kSprite && node->kind() != SCharacter::kMovieRoot)
        return;
    // The defaults make this a block of kRunActions with no bytes and kNoLength; its target sets
    // it apart from a neutralized block.
    ActionList::Queued load;
    load.target = thread;
    host->player()->actionLists().load->queueActions(*host, load);
}

void CharacterPlacer::queueConstruction(TagDispatchHost& host, SObject* node)
{
    // The node is marked only when the host reports that it took the construction.
    if (host.queueConstruction(node))
        node->setFlags(SObject::kKeptByScriptGlue);
}

} // namespace coreplayer
