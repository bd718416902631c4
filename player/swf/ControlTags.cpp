#include "player/swf/ControlTags.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ActionList.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/FilterList.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptCodeTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineSound.h"

namespace coreplayer {

namespace {

bool bytesLeft(const SwfStream& stream, int32_t n)
{
    return stream.tagEnd() - stream.position() >= n;
}

// The tag-end checked reads of the optional fields: a field cut by the tag
// end sets the error flag.
uint16_t readCheckedU16(SwfStream& stream)
{
    if (!bytesLeft(stream, 2)) {
        stream.setError();
        return 0;
    }
    return stream.readU16();
}

uint8_t readCheckedU8(SwfStream& stream)
{
    if (!bytesLeft(stream, 1)) {
        stream.setError();
        return 0;
    }
    return stream.readU8();
}

SCharacter* bitmapWrapper(ScriptPlayer* movie, SCharacter* bitmap)
{
    SCharacter* wrapper = SCharacter::createRuntimeRecord(movie, SCharacter::kImageWrapperId, SCharacter::kBitmapWrapper,
                                                          SCharacter::kRuntimeTagCode);
    wrapper->charFlags |= SCharacter::kOwnedByNode;
    wrapper->wrappedBitmap = bitmap;
    return wrapper;
}

} // namespace

void ControlTags::run(ScriptThread& thread, int32_t code)
{
    switch (code) {
    case kShowFrame:
        showFrame(thread);
        return;
    case kPlaceObject:
        placeObject(thread);
        return;
    case kPlaceObject2:
        placeObject2(thread, 2);
        return;
    case kPlaceObject3:
        placeObject2(thread, 3);
        return;
    case kPlaceObject4:
        placeObject2(thread, 4);
        return;
    case kRemoveObject:
    case kRemoveObject2:
        removeObject(thread, code);
        return;
    case kSetBackgroundColor:
        setBackgroundColor(thread);
        return;
    case kFrameLabel:
        thread.setFrameLabel(thread.stream().readString());
        return;
    case kSetTabIndex:
        setTabIndex(thread);
        return;
    case kDoAction:
        doAction(thread);
        return;
    case kDoInitAction:
        doInitAction(thread);
        return;
    case kStartSound:
    case kStartSound2:
        startSound(thread, code == kStartSound2);
        return;
    case kSoundStreamHead:
    case kSoundStreamHead2:
        thread.readStreamHead();
        return;
    case kSoundStreamBlock:
        startStream(thread);
        return;
    default:
        if (ScriptCodeTags::isCodeTag(code))
            ScriptCodeTags::noteControlTag(thread);
        return;
    }
}

// Not while seeking; while the timeline's stream plays, its pump starts the
// sounds it passes instead.
void ControlTags::startSound(ScriptThread& thread, bool byClass)
{
    if (!seeksOrStreams(thread))
        startTimelineSound(thread, thread.stream(), byClass);
}

void ControlTags::startStream(ScriptThread& thread)
{
    if (!seeksOrStreams(thread))
        thread.startStreamSound();
}

bool ControlTags::seeksOrStreams(const ScriptThread& thread)
{
    const StreamSoundState* stream = thread.existingStreamSoundState();
    return (thread.flags() & ScriptThread::kSeeking) || (stream && stream->channel);
}

void ControlTags::showFrame(ScriptThread& thread)
{
    ScriptCodeTags::decodeFrameAbcTags(thread);
    thread.setCurrentFrame(thread.currentFrame() + 1);
    queueScriptFrameWork(thread);
}

// A script movie's root gets its script object made, and runs its frame
// scripts, from its first shown frame on; any other node whose script object
// asks to be told of frames runs its frame scripts. Frames passed while
// seeking count for nothing.
void ControlTags::queueScriptFrameWork(ScriptThread& thread)
{
    SObject* node = thread.displayNode();
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie ? movie->tagHost() : nullptr;
    if ((thread.flags() & ScriptThread::kSeeking) || !node || !host || !movie->runsScript3())
        return;
    if (thread.isMainTimeline() && !node->getScriptObject()) {
        CharacterPlacer::queueConstruction(*host, node);
        host->queueFrameScripts(node);
    } else if (node->getScriptObject() && host->wantsFrameScripts(node)) {
        host->queueFrameScripts(node);
    }
}

// Without bytes after its matrix the record keeps the identity colours.
void ControlTags::placeObject(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    PlaceInfo info;
    SCharacter* character = bytesLeft(stream, 2) ? thread.movie()->findCharacter(stream.readU16()) : nullptr;
    if (!character || !thread.displayNode())
        return;
    info.character = character;
    info.depth = stream.readU16();
    stream.readMatrixChecked(info.matrix);
    info.flags = PlaceInfo::kHasCharacter | PlaceInfo::kHasMatrix;
    if (stream.position() < stream.tagEnd()) {
        stream.readColorTransformChecked(info.colorTransform, false);
        info.flags |= PlaceInfo::kHasColorTransform;
    }
    info.swfVersion = thread.movie()->swfVersion();
    if (!stream.error())
        CharacterPlacer::placeCharacter(thread.movie()->player(), thread.displayNode(), info);
}

void ControlTags::placeObject2(ScriptThread& thread, int32_t version)
{
    SwfStream& stream = thread.stream();
    ScriptPlayer* movie = thread.movie();
    PlaceInfo info;
    info.flags = version == 2 ? stream.readU8() : stream.readU16();
    info.depth = stream.readU16();
    MATRIX::setIdentity(info.matrix, movie->player());
    const bool placeable = readCharacter(thread, info) && readOptionalFields(thread, info);
    if (stream.error()) {
        if (version == 2)
            movie->player()->setAborting(true);
        return;
    }
    // A record that neither moves nor names a character places nothing.
    const bool moving = info.flags & PlaceInfo::kMove;
    if (!placeable || !thread.displayNode() || (!moving && !info.character)) {
        if (info.character && info.character->id == SCharacter::kImageWrapperId)
            SCharacter::destroy(info.character);
        return;
    }
    if (version == 4 && movie->runsScript3() && stream.position() < stream.tagEnd() && movie->tagHost())
        movie->tagHost()->decodePlacementMetadata(movie, info, stream.data() + stream.position(),
                                                  stream.tagEnd() - stream.position());
    SObject* node = moving ? CharacterPlacer::moveCharacter(thread.displayNode(), info)
                           : CharacterPlacer::placeCharacter(movie->player(), thread.displayNode(), info);
    const bool wrapperTaken = node && node->character() == info.character;
    if (!wrapperTaken && info.character && info.character->id == SCharacter::kImageWrapperId)
        SCharacter::destroy(info.character);
}

// A class name is resolved only by script movies, whose classes are the
// script core's, and then names the character; other movies skip it and
// read the id after it.
bool ControlTags::readCharacter(ScriptThread& thread, PlaceInfo& info)
{
    SwfStream& stream = thread.stream();
    ScriptPlayer* movie = thread.movie();
    if (info.flags & PlaceInfo::kHasClassName) {
        const char* className = stream.readString();
        if (movie->runsScript3())
            return takeCharacter(movie, classCharacter(movie, className), info);
    }
    if (!(info.flags & PlaceInfo::kHasCharacter))
        return true;
    return takeCharacter(movie, movie->findCharacter(stream.readU16()), info);
}

SCharacter* ControlTags::classCharacter(ScriptPlayer* movie, const char* className)
{
    TagDispatchHost* host = movie->tagHost();
    return host && className ? host->characterForClassName(movie, className) : nullptr;
}

// An image placement shows a bitmap record through a wrapper of its own.
bool ControlTags::takeCharacter(ScriptPlayer* movie, SCharacter* record, PlaceInfo& info)
{
    if (!record)
        return false;
    if (info.flags & PlaceInfo::kHasImage) {
        if (record->kind != SCharacter::kBitmap)
            return false;
        record = bitmapWrapper(movie, record);
    }
    info.character = record;
    return true;
}

bool ControlTags::readOptionalFields(ScriptThread& thread, PlaceInfo& info)
{
    SwfStream& stream = thread.stream();
    CorePlayer* player = thread.movie()->player();
    if (info.flags & PlaceInfo::kHasMatrix)
        stream.readMatrixChecked(info.matrix);
    if (info.flags & PlaceInfo::kHasColorTransform)
        stream.readColorTransformChecked(info.colorTransform, true);
    if (info.flags & PlaceInfo::kHasRatio)
        info.ratio = readCheckedU16(stream);
    if (info.flags & PlaceInfo::kHasName) {
        const char* name = stream.readString();
        if (name)
            info.name = player->internAtom(name);
    }
    if (info.flags & PlaceInfo::kHasClipDepth)
        info.clipDepth = readCheckedU16(stream);
    if ((info.flags & PlaceInfo::kHasFilters) && !FilterList::read(stream, info))
        return false;
    if (info.flags & PlaceInfo::kHasBlendMode)
        info.blendMode = readCheckedU8(stream);
    if (info.flags & PlaceInfo::kHasCacheAsBitmap)
        info.cacheAsBitmap = stream.readU8();
    if (info.flags & PlaceInfo::kHasVisible)
        info.visible = readCheckedU8(stream);
    if (info.flags & PlaceInfo::kHasBackground) {
        if (!bytesLeft(stream, 4)) {
            stream.setError();
            return false;
        }
        const uint32_t rgba = stream.readU32();
        const uint32_t r = rgba & 0xff, g = rgba >> 8 & 0xff, b = rgba >> 16 & 0xff, a = rgba >> 24;
        info.opaqueBackground = a << 24 | r << 16 | g << 8 | b;
    }
    if ((info.flags & PlaceInfo::kHasClipActions) && !thread.movie()->runsScript3()) {
        info.clipActions = stream.data() + stream.position();
        info.clipActionsLength = stream.tagEnd() - stream.position();
        info.clipActionsFilePosition = stream.position() + thread.fileOffset();
    }
    info.swfVersion = thread.movie()->swfVersion();
    return true;
}

void ControlTags::removeObject(ScriptThread& thread, int32_t code)
{
    SwfStream& stream = thread.stream();
    if (code == kRemoveObject)
        stream.readU16();
    const uint16_t depth = stream.readU16();
    if (thread.displayNode() && !stream.error())
        ChildRemoval::removeChildAtDepth(thread.displayNode(), depth, true);
}

void ControlTags::setBackgroundColor(ScriptThread& thread)
{
    const uint32_t color = thread.stream().readRgb(false) & 0xffffff;
    if (DisplayList* list = thread.displayList())
        list->setBackgroundColor(static_cast<int32_t>(color), thread.level());
}

// Script movies run no older-engine actions; a seek passes over them.
void ControlTags::doAction(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if ((thread.flags() & ScriptThread::kSeeking) || movie->runsScript3() || !host)
        return;
    host->actionHook(thread);
    const SwfStream& stream = thread.stream();
    ActionList::Queued body;
    body.actions = stream.data() + stream.position();
    body.filePosition = stream.position() + thread.fileOffset();
    body.target = &thread;
    body.length = stream.tagEnd() - stream.position();
    host->player()->actionLists().frame->queueActions(*host, body);
}

// Once per sprite definition, seeking or not.
void ControlTags::doInitAction(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if (movie->runsScript3() || !host)
        return;
    SwfStream& stream = thread.stream();
    SCharacter* sprite = movie->findCharacter(stream.readU16());
    constexpr uint8_t kInitActionsRun = 0x1;
    if (!sprite || sprite->kind != SCharacter::kSprite || (sprite->sprite.spriteFlags & kInitActionsRun) || !movie->player())
        return;
    ActionList::Queued body;
    body.actions = stream.data() + stream.position();
    body.filePosition = stream.position() + thread.fileOffset();
    body.target = &thread;
    body.length = stream.tagEnd() - stream.position();
    host->player()->actionLists().init->queueActions(*host, body);
    sprite->sprite.spriteFlags |= kInitActionsRun;
}

void ControlTags::setTabIndex(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    const uint16_t depth = stream.readU16();
    const uint16_t index = stream.readU16();
    if (!thread.displayNode())
        return;
    for (SObject* child = thread.displayNode()->firstChild(); child; child = child->nextSibling()) {
        if (child->depth() == depth) {
            child->setTabIndex(index);
            return;
        }
    }
}

} // namespace coreplayer
