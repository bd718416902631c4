#include "player/swf/DefinitionTags.h"

#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/swf/SceneInfo.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/FontTags.h"
#include "player/swf/ImportTags.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

enum TagCode : int32_t {
    kEnd = 0,
    kDefineShape = 2,
    kFreeCharacter = 3,
    kDefineBits = 6,
    kDefineButton = 7,
    kJpegTables = 8,
    kDefineText = 11,
    kDefineSound = 14,
    kDefineButtonSound = 17,
    kDefineBitsLossless = 20,
    kDefineBitsJpeg2 = 21,
    kDefineShape2 = 22,
    kDefineButtonCxform = 23,
    kDefineShape3 = 32,
    kDefineText2 = 33,
    kDefineButton2 = 34,
    kDefineBitsJpeg3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kDefineMorphShape = 46,
    kDefineVideoStream = 60,
    kVideoFrame = 61,
    kDebugId = 63,
    kEnableDebugger2 = 64,
    kScriptLimits = 65,
    kFileAttributes = 69,
    kCsmTextSettings = 74,
    kDefineScalingGrid = 78,
    kDefineShape4 = 83,
    kPlaceBitmap = 85,
    kDefineMorphShape2 = 84,
    kDefineSceneAndFrameLabelData = 86,
    kDefineBinaryData = 87,
    kDefineBitsJpeg4 = 90,
    kEnableTelemetry = 93,
    // The sound of a file loaded as a sound, in the movie made around it.
    kLoadedSound = 1022,
};

// Codes that no handler of this runtime reads: moved over as handled.
bool isSkippedCode(int32_t code)
{
    return code == 67 || code == 68 || code == 80 || code == 81 || code == 254;
}

// A bitmap's bytes start at its tag's long header: the 6 header bytes and
// the 2 of the id.
constexpr int32_t kBitmapHeaderBytes = 8;
constexpr int32_t kDebugIdBytes = 16;
constexpr int32_t kTelemetryHashBytes = 32;
constexpr uint16_t kTwipsPerPixel = 20;
// FileAttributes bits 8-15 from which the platform's content hook is asked.
constexpr uint32_t kContentHookVersion = 64;

// The codecs a DefineSound may hold; a record of any other is dropped.
bool isDefinedSoundCodec(int32_t codec)
{
    switch (codec) {
    case 0x00: case 0x10: case 0x20: case 0x30: case 0x40: case 0x50: case 0x60: case 0x70: case 0x80: case 0xb0:
        return true;
    default:
        return false;
    }
}

} // namespace

bool DefinitionTags::handle(ScriptThread& thread, int32_t code)
{
    switch (code) {
    case kEnd:
        handleEnd(thread);
        return true;
    case kDefineShape:
    case kDefineShape2:
    case kDefineShape3:
    case kDefineShape4:
        handleShape(thread, code);
        return true;
    case kFreeCharacter:
        thread.movie()->removeCharacter(thread.stream().readU16(), false);
        return true;
    case kDefineBits:
    case kDefineBitsLossless:
    case kDefineBitsJpeg2:
    case kDefineBitsJpeg3:
    case kDefineBitsLossless2:
    case kDefineBitsJpeg4:
        handleBitmap(thread);
        return true;
    case kJpegTables:
        handleJpegTables(thread);
        return true;
    case kDefineButton:
    case kDefineButton2:
        handleButton(thread, code);
        return true;
    case kDefineButtonSound:
    case kDefineButtonCxform:
        handleButtonPart(thread, code);
        return true;
    case kDefineText:
    case kDefineText2:
        handleStaticText(thread);
        return true;
    case kDefineEditText:
        handleEditText(thread);
        return true;
    case kDefineSprite:
        handleSprite(thread);
        return true;
    case kDefineMorphShape:
    case kDefineMorphShape2:
        handleMorphShape(thread, code);
        return true;
    case kDefineVideoStream:
        handleVideoStream(thread);
        return true;
    case kVideoFrame:
        handleVideoFrame(thread);
        return true;
    case kDebugId:
        handleDebugId(thread);
        return true;
    case kEnableDebugger2:
        handleEnableDebugger2(thread);
        return true;
    case kScriptLimits:
        handleScriptLimits(thread);
        return true;
    case kFileAttributes:
        handleFileAttributes(thread);
        return true;
    case kPlaceBitmap:
        handlePlaceBitmap(thread);
        return true;
    case kCsmTextSettings:
        handleTextSettings(thread);
        return true;
    case kDefineScalingGrid:
        handleScalingGrid(thread);
        return true;
    case kDefineBinaryData:
        handleBinaryData(thread);
        return true;
    case kDefineSound:
    case kLoadedSound:
        defineSound(thread, thread.stream());
        return true;
    case kDefineSceneAndFrameLabelData:
        handleScenes(thread);
        return true;
    case kEnableTelemetry:
        handleEnableTelemetry(thread);
        return true;
    default:
        return FontTags::handle(thread, code) || ImportTags::handle(thread, code) || isSkippedCode(code);
    }
}

SCharacter* DefinitionTags::newCharacter(ScriptThread& thread, SCharacter::Kind kind, bool storeTagCode)
{
    return newCharacter(thread, thread.stream(), kind, storeTagCode);
}

SCharacter* DefinitionTags::newCharacter(ScriptThread& thread, SwfStream& stream, SCharacter::Kind kind, bool storeTagCode)
{
    const uint16_t id = stream.readU16();
    SCharacter* record = thread.movie()->createCharacter(id);
    if (!record)
        return nullptr;
    record->kind = kind;
    if (storeTagCode)
        record->tagCode = stream.tagCode();
    return record;
}

SCharacter* DefinitionTags::existingCharacter(ScriptThread& thread, int32_t kindA, int32_t kindB)
{
    SCharacter* record = thread.movie()->findCharacter(thread.stream().readU16());
    return record && (record->kind == kindA || record->kind == kindB) ? record : nullptr;
}

void DefinitionTags::attachRest(ScriptThread& thread, const uint8_t*& data, int32_t& length)
{
    SwfStream& stream = thread.stream();
    if (stream.position() > stream.tagEnd()) {
        stream.setError();
        return;
    }
    data = stream.data() + stream.position();
    length = stream.tagEnd() - stream.position();
}

void DefinitionTags::handleEnd(ScriptThread& thread)
{
    thread.notifyVideoChildren(false);
    thread.setFlags(thread.flags() | ScriptThread::kEndReached);
}

void DefinitionTags::handleShape(ScriptThread& thread, int32_t code)
{
    SCharacter* record = newCharacter(thread, SCharacter::kShape, true);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    stream.readRect(record->bounds);
    record->edgeBounds = record->bounds;
    if (code == kDefineShape4) {
        stream.readRect(record->edgeBounds);
        record->shapeFlags = stream.readU8();
    }
    thread.movie()->setCharacterData(thread, *record);
}

void DefinitionTags::handleBitmap(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kBitmap, false);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    const int32_t afterId = stream.position();
    if (stream.tagEnd() - afterId < kBitmapHeaderBytes) {
        stream.setError();
        return;
    }
    stream.setPosition(afterId - kBitmapHeaderBytes);
    ScriptPlayer* movie = thread.movie();
    movie->setCharacterData(thread, *record);
    stream.setPosition(afterId);
    // The core reads the tag again from its own header, which is short in
    // small tags: the record's bytes assume the long form.
    const int32_t tagStart = stream.tagStart();
    const uint8_t* tagBytes = stream.data() ? stream.data() + tagStart : nullptr;
    record->bitmapCore = new (TVgc::systemAlloc(sizeof(SBitmapCore)))
        SBitmapCore(stream.block(), tagBytes, stream.tagEnd() - tagStart);
    // Only the size and alpha are read now; pixels are decoded when first drawn.
    if (CorePlayer* player = movie->player(); player && tagBytes)
        buildCharacterBits(*record->bitmapCore, *player, movie, true);
}

// The movie's first tables stay; tables that do not open leave it none.
void DefinitionTags::handleJpegTables(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    if (movie->jpegTablesDecoder())
        return;
    auto* decoder = new (TVgc::systemAlloc(sizeof(JpegDecoder))) JpegDecoder(movie->player());
    SwfStream& tables = movie->jpegTablesStream();
    const SwfStream& stream = thread.stream();
    tables.attachBlock(stream.block(), stream.position(), stream.tagEnd());
    bool notJpeg = false;
    if (decoder->open(tables, notJpeg)) {
        movie->setJpegTablesDecoder(decoder);
        return;
    }
    decoder->~JpegDecoder();
    TVgc::systemFree(decoder);
    tables.attachBlock(nullptr, 0, 0);
}

// Written by the loader for a loaded image: a wrapper of the bitmap placed
// at the depth the tag names.
void DefinitionTags::handlePlaceBitmap(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    ScriptPlayer* movie = thread.movie();
    SCharacter* bitmap = movie->findCharacter(stream.readU16());
    if (!bitmap || bitmap->kind != SCharacter::kBitmap)
        return;
    PlaceInfo info;
    info.depth = stream.readU16();
    SRECT bounds;
    stream.readRect(bounds);
    if (stream.error() || !thread.displayNode())
        return;
    SCharacter* wrapper = SCharacter::createRuntimeRecord(movie, SCharacter::kImageWrapperId, SCharacter::kBitmapWrapper,
                                                          SCharacter::kRuntimeTagCode);
    wrapper->charFlags |= SCharacter::kOwnedByNode;
    wrapper->wrappedBitmap = bitmap;
    wrapper->bounds = wrapper->edgeBounds = bounds;
    MATRIX::setIdentity(info.matrix, movie->player());
    info.flags = PlaceInfo::kHasCharacter;
    info.character = wrapper;
    info.swfVersion = movie->swfVersion();
    if (!CharacterPlacer::placeCharacter(movie->player(), thread.displayNode(), info))
        SCharacter::destroy(wrapper);
}

void DefinitionTags::handleButton(ScriptThread& thread, int32_t code)
{
    SCharacter* record = newCharacter(thread, SCharacter::kButton, true);
    if (!record)
        return;
    record->button = SCharacter::ButtonParts();
    if (code == kDefineButton2)
        record->button.buttonFlags = thread.stream().readU8();
    thread.movie()->setCharacterData(thread, *record);
}

// The first tag of each part stays.
void DefinitionTags::handleButtonPart(ScriptThread& thread, int32_t code)
{
    SCharacter* record = existingCharacter(thread, SCharacter::kButton, SCharacter::kButton);
    if (!record)
        return;
    SCharacter::ButtonParts& parts = record->button;
    if (code == kDefineButtonSound && !parts.soundData)
        attachRest(thread, parts.soundData, parts.soundDataLength);
    else if (code == kDefineButtonCxform && !parts.colorTransformData)
        attachRest(thread, parts.colorTransformData, parts.colorTransformDataLength);
}

void DefinitionTags::handleStaticText(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kStaticText, true);
    if (!record)
        return;
    record->text = SCharacter::TextParts();
    thread.stream().readRect(record->bounds);
    record->edgeBounds = record->bounds;
    thread.movie()->setCharacterData(thread, *record);
}

// Text drawn without embedded outlines needs the device fonts.
void DefinitionTags::handleEditText(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kEditText, true);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    record->text = SCharacter::TextParts();
    stream.readRect(record->bounds);
    record->edgeBounds = record->bounds;
    thread.movie()->setCharacterData(thread, *record);
    constexpr uint8_t kUsesOutlines = 0x1;
    bool outlines = false;
    if (!stream.error() && stream.tagEnd() - stream.position() >= 2) {
        stream.readU8();
        outlines = stream.readU8() & kUsesOutlines;
    }
    if (!outlines && thread.displayList())
        thread.displayList()->markDeviceTextUsed();
}

void DefinitionTags::handleSprite(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kSprite, false);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    record->sprite.frameCount = stream.readU16();
    record->sprite.bodyLength = stream.tagEnd() - stream.position();
    record->sprite.spriteFlags = 0;
    thread.movie()->setCharacterData(thread, *record);
}

void DefinitionTags::handleMorphShape(ScriptThread& thread, int32_t code)
{
    SCharacter* record = newCharacter(thread, SCharacter::kMorphShape, true);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    SCharacter::MorphParts& morph = record->morph;
    stream.readRect(record->bounds);
    record->edgeBounds = record->bounds;
    stream.readRect(morph.endBounds);
    morph.endEdgeBounds = morph.endBounds;
    if (code == kDefineMorphShape2) {
        stream.readRect(record->edgeBounds);
        stream.readRect(morph.endEdgeBounds);
        morph.morphFlags = stream.readU8();
    }
    thread.movie()->setCharacterData(thread, *record);
}

void DefinitionTags::handleVideoStream(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kVideo, false);
    if (!record)
        return;
    SwfStream& stream = thread.stream();
    SCharacter::VideoParts& video = record->video;
    record->bounds.xmin = 0;
    record->bounds.ymin = 0;
    video.frameCount = stream.readU16();
    video.lastFrame = -1;
    record->bounds.xmax = stream.readU16() * kTwipsPerPixel;
    record->bounds.ymax = stream.readU16() * kTwipsPerPixel;
    video.videoFlags = stream.readU8() & ~1u;
    video.codecId = stream.readU8();
    record->edgeBounds = record->bounds;
    thread.movie()->setCharacterData(thread, *record);
    if (!video.frameCount)
        return;
    const int flags = TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail;
    video.frameData = static_cast<const uint8_t**>(TVgc::systemAlloc(sizeof(uint8_t*) * video.frameCount, flags));
    video.frameLengths = static_cast<int32_t*>(TVgc::systemAlloc(sizeof(int32_t) * video.frameCount, flags));
    if (!video.frameData || !video.frameLengths)
        thread.movie()->removeCharacter(record->id, true);
}

// A frame number past the stream's frame count wraps around into its table.
void DefinitionTags::handleVideoFrame(ScriptThread& thread)
{
    SCharacter* record = thread.movie()->findCharacter(thread.stream().readU16());
    if (!record || record->kind != SCharacter::kVideo || record->video.frameCount == 0 || !record->video.frameData)
        return;
    SCharacter::VideoParts& video = record->video;
    const int32_t slot = thread.stream().readU16() % video.frameCount;
    attachRest(thread, video.frameData[slot], video.frameLengths[slot]);
}

void DefinitionTags::handleTextSettings(ScriptThread& thread)
{
    if (SCharacter* record = existingCharacter(thread, SCharacter::kEditText, SCharacter::kStaticText))
        attachRest(thread, record->text.textSettings, record->text.textSettingsLength);
}

void DefinitionTags::handleScalingGrid(ScriptThread& thread)
{
    if (SCharacter* record = thread.movie()->findCharacter(thread.stream().readU16()))
        attachRest(thread, record->scalingGrid, record->scalingGridLength);
}

void DefinitionTags::handleBinaryData(ScriptThread& thread)
{
    SCharacter* record = newCharacter(thread, SCharacter::kBinaryData, false);
    if (!record)
        return;
    constexpr int32_t kReservedBytes = 4;
    thread.stream().skip(kReservedBytes);
    thread.movie()->setCharacterData(thread, *record);
}

// The record's bytes start at the format byte: the sound's format, sample
// count and (for MP3) seek samples are read from them when a Sound adopts it.
void DefinitionTags::defineSound(ScriptThread& thread, SwfStream& stream)
{
    // The tag code tells a loaded file's sound from a movie's own.
    SCharacter* record = newCharacter(thread, stream, SCharacter::kSound, true);
    if (!record)
        return;
    thread.movie()->setCharacterData(thread, stream, *record);
    const int32_t codec = record->data && record->dataLength >= 1 ? record->data[0] & 0xf0 : -1;
    if (!isDefinedSoundCodec(codec))
        thread.movie()->removeCharacter(record->id, true);
}

// The names are script strings: a player whose script core has not started
// cannot keep them yet.
void DefinitionTags::handleScenes(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    PlayerVmCore* core = movie->player()->vmCore();
    if (!core || movie->isSecondaryMovie())
        return;
    if (SceneInfo* info = SceneInfo::read(thread, core))
        thread.setSceneInfo(info);
}

void DefinitionTags::handleDebugId(ScriptThread& thread)
{
    uint8_t id[kDebugIdBytes] = {};
    thread.stream().readBytes(id, kDebugIdBytes);
    thread.movie()->setDebugId(id);
    if (TagDispatchHost* host = thread.movie()->tagHost())
        host->debugIdRead(thread.movie());
}

// The first movie to carry the tag decides which engine the player debugs.
void DefinitionTags::handleEnableDebugger2(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if (!host)
        return;
    if (!host->debuggingEngineOf(movie->runsScript3()))
        return;
    SwfStream& stream = thread.stream();
    stream.skip(2);
    if (host->telemetryOn())
        host->reportTelemetry(".swf.debug", nullptr);
    char* hash = stream.readStringCopy();
    const ScriptPlayer* root = host->rootMovie();
    if ((movie == root || (root && root->runsScript3())) && host->debuggerEnabled() && !host->debuggerConnected())
        host->armDebugger(hash);
    TVgc::systemFree(hash);
}

// A failed read gives 0, which the player's setters read as their defaults.
void DefinitionTags::handleScriptLimits(ScriptThread& thread)
{
    SwfStream& stream = thread.stream();
    CorePlayer* player = thread.movie()->player();
    player->versions().maxCallDepth = stream.readU16();
    constexpr int32_t kMillisecondsPerSecond = 1000;
    player->setScriptTimeoutMs(stream.readU16() * kMillisecondsPerSecond);
}

void DefinitionTags::handleFileAttributes(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if (host && ((movie->fileAttributes() >> 8) & 0xff) >= kContentHookVersion && host->contentHookBlocks(movie))
        movie->setContentBlocked(true);
}

void DefinitionTags::handleEnableTelemetry(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    TagDispatchHost* host = movie->tagHost();
    if (!host)
        return;
    if (movie != host->rootMovie()) {
        if (host->detailedTelemetry())
            host->reportTelemetry(".tlm.detailedMetrics.error", "EnableTelemetry tag on child SWF was ignored");
        return;
    }
    SwfStream& stream = thread.stream();
    stream.skip(2);
    const int32_t remaining = stream.tagEnd() - stream.position();
    if (remaining != 0 && remaining != kTelemetryHashBytes)
        return;
    char hash[kTelemetryHashBytes + 1] = {};
    if (remaining)
        stream.readBytes(hash, kTelemetryHashBytes);
    if (host->detailedTelemetry())
        host->enableTelemetry(remaining ? hash : nullptr);
}

} // namespace coreplayer
