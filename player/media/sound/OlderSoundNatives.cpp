/*
 * Runs the methods and properties of the older-engine Sound object, all entered through dispatch.
 * Apart from construction, a call finds the object's native record, resolves which mix it acts on,
 * then runs the branch for its method index. That mix is the hidden level of a loaded file, else
 * the timeline a target path names, else the player's global mix. loadSound gives the record a
 * level number and opens the file, at once or after a policy check; later calls reach the file
 * through that number. Construction must come first, since the other methods do nothing without a
 * record.
 */
#include "player/media/sound/OlderSoundNatives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectWeakRoot.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/core/legacy/ScriptTrace.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/SCharacter.h"
#include "player/media/SoundXform.h"
#include "player/media/sound/Id3Collector.h"
#include "player/media/sound/Id3Reader.h"
#include "player/media/sound/OlderSoundRecord.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/StreamSoundState.h"
#include "player/swf/TimelineSound.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderSoundNatives;

// A sound file's request: a sound load for a Sound object; a streaming one adds 0x800.
constexpr uint32_t kSoundLoadFlags = 0x1100;
constexpr uint32_t kStreamingSoundFlag = 0x800;

// Both sides up to this version reach each other's sounds freely.
constexpr int32_t kLastOpenVersion = 8;
constexpr const char* kCoercionMessage =
    "Parameters of type Object are no longer coerced into the required type - String.\n";

// The cast rests on the kind: construct sets the kind and the record together, so an object of
// another kind answers null instead of having its native data misread.
OlderSoundRecord* recordOf(ScriptObject& object)
{
    return object.kind() == ScriptObject::kSoundKind ? static_cast<OlderSoundRecord*>(object.nativeData()) : nullptr;
}

// Frees what construct allocated; the object owns its record through this destructor.
void releaseRecord(ScriptObject*, void* data)
{
    delete static_cast<OlderSoundRecord*>(data);
}

// The running script's context comes first. The player's current one stands in when no scope runs
// or when the scope's context is not a security context.
const SecurityContext* currentContext(CorePlayer& player)
{
    const ExecutionScope* scope = player.executionScope();
    const AccessContext* running = scope ? scope->currentContext() : nullptr;
    if (const SecurityContext* context = running ? running->asSecurityContext() : nullptr)
        return context;
    return player.security().currentContext;
}

// Reads through the pointer, so the null tests in accessAllowed must come before it.
bool isApplication(const SecurityContext* context)
{
    return context->sandboxType() == kSandboxApplication;
}

// Contexts of SWF 8 and older that are no application's reach each other.
bool accessAllowed(const SecurityContext* current, const SecurityContext* guard)
{
    // A mix with no guard, such as a loaded file's own level, passes here, as does a call with no
    // context or one made from the guard's own context.
    if (!guard || !current || current == guard)
        return true;
    // Versions 7 and 8 pass here; 8 and 9, or any pair with an application context, go on to
    // canAccess.
    if (current->swfVersion() <= kLastOpenVersion && guard->swfVersion() <= kLastOpenVersion && !isApplication(current)
        && !isApplication(guard))
        return true;
    return current->canAccess(guard, false);
}

// Which mix a call acts on and whose sandbox guards it.
struct MixTarget {
    // Null with found still true means the global mix, which is why callers branch on this
    // pointer.
    ScriptThread* timeline = nullptr;
    const SecurityContext* guard = nullptr;
    // Turns false only when a target path names no timeline; dispatch then drops the call rather
    // than letting it fall back to the global mix.
    bool found = true;
};

// The hidden level that plays the record's loaded sound file; null when
// none lives.
ScriptPlayer* hiddenLevelOf(CorePlayer& player, const OlderSoundRecord& record)
{
    // The number is handed out before the file's level exists, so a record with a loadId can still
    // answer null here.
    return record.loadId == OlderSoundRecord::kNone ? nullptr : player.soundMovieAtLevel(record.loadId);
}

MixTarget targetOf(NativeCallInfo* call, const OlderSoundRecord& record)
{
    CorePlayer& player = *call->player;
    MixTarget target;
    // A loaded file's level is the object's own: no sandbox guards it.
    if (ScriptPlayer* level = hiddenLevelOf(player, record)) {
        target.timeline = level;
        return target;
    }
    if (!record.target.empty()) {
        // The path is looked up again on each call, starting at the calling movie's node, so a
        // timeline that appears or goes away between two calls is noticed.
        SObject* start = call->movie ? call->movie->displayNode() : nullptr;
        target.timeline = player.findTarget(start, record.target.c_str());
        target.found = target.timeline != nullptr;
        if (target.timeline && target.timeline->movie())
            target.guard = target.timeline->movie()->securityContext();
        return target;
    }
    // With no path the timeline stays null for the global mix, and the root movie's sandbox guards
    // it.
    if (ScriptPlayer* root = player.rootScriptMovie())
        target.guard = root->securityContext();
    return target;
}

// Gives the movie whose exports and characters a call may use. The global mix uses the root movie;
// the answer can be null, and callers test for that.
ScriptPlayer* movieOf(CorePlayer& player, const MixTarget& target)
{
    return target.timeline ? target.timeline->movie() : player.rootScriptMovie();
}

SoundXform transformOf(CorePlayer& player, const MixTarget& target)
{
    return target.timeline ? target.timeline->streamSoundState()->transform : player.globalSoundTransform();
}

// Replaces the whole transform. Callers start from transformOf and change only their own part,
// which is how the volume survives a change of pan.
void setTransform(CorePlayer& player, const MixTarget& target, const SoundXform& transform)
{
    if (target.timeline)
        target.timeline->streamSoundState()->transform = transform;
    else
        player.setGlobalSoundTransform(transform);
}

// Reverses withPan: factors 70 and 100 read as pan 30, and 100 and 60 as pan -40. The left factor
// is tested first, so the right one counts only while the left is exactly 100.
int32_t panOf(const SoundXform& transform)
{
    if (transform.leftToLeft == 100)
        return transform.rightToRight == 100 ? 0 : std::abs(transform.rightToRight) - 100;
    return 100 - std::abs(transform.leftToLeft);
}

// Pan moves the other side's level; no clamp is applied.
SoundXform withPan(SoundXform transform, int32_t pan)
{
    // The four factors are reset before the pan is applied, so a pan also wipes any cross-feed an
    // earlier setTransform left. Volume is not touched.
    transform.leftToLeft = 100;
    transform.rightToLeft = 0;
    transform.leftToRight = 0;
    transform.rightToRight = 100;
    if (pan > 0)
        transform.leftToLeft = 100 - pan;
    else if (pan < 0)
        transform.rightToRight = 100 + pan;
    return transform;
}

// A missing argument counts as 0, so setVolume without arguments silences the mix and setPan
// without arguments centres it.
int32_t integerArgument(NativeCallInfo* call, int32_t index)
{
    return call->argc > index ? LegacyConversions::valueToInteger(*call->player, call->args[index]) : 0;
}

std::string textOf(CorePlayer& player, ScriptAtom value)
{
    // The converted text is a separate buffer that must go back through systemFree, so it is
    // copied first; a null text becomes an empty string.
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

// A linkage name or URL: a String object or a primitive; a plain object is
// read as an empty name, with the trace message.
std::string nameArgument(NativeCallInfo* call)
{
    if (call->argc < 1)
        return {};
    CorePlayer& player = *call->player;
    if (ScriptObject* object = call->args[0].asObject()) {
        // Only an object of the plain kind whose primitive value is not text is turned away; a
        // String object and objects of other kinds are converted like a primitive.
        if (object->kind() != ScriptObject::kObjectKind || object->primitiveValue().isText())
            return textOf(player, call->args[0]);
        ScriptTrace::trace(player, kCoercionMessage);
        // Callers read the empty name in their own way: attach keeps the sound it had, while stop
        // acts as if no name was given.
        return {};
    }
    return textOf(player, call->args[0]);
}

void setNumber(CorePlayer& player, ScriptObject* object, const char* name, int32_t value)
{
    object->setVariable(player.internAtom(name), ScriptAtom::fromInt(value, player), 0);
}

void setText(CorePlayer& player, ScriptObject* object, const char* name, const std::string& text)
{
    object->setVariable(player.internAtom(name), ScriptAtom::fromUtf8(player, text.c_str(), player.currentSwfVersion()), 0);
}

// Builds a new object on each read, so a script that changes its fields alters nothing until it
// hands the object to setTransform. In the names the first letter is the output side: lr is the
// right input heard on the left.
ScriptAtom readTransform(CorePlayer& player, const SoundXform& transform)
{
    ScriptAtom result = ScriptAtom::newObject(player);
    ScriptObject* object = result.asObject();
    LegacyGlobalObject::makeInstanceOf(player, object, "Object", true);
    setNumber(player, object, "ll", transform.leftToLeft);
    setNumber(player, object, "lr", transform.rightToLeft);
    setNumber(player, object, "rr", transform.rightToRight);
    setNumber(player, object, "rl", transform.leftToRight);
    return result;
}

// Overlays the object's factors on the transform passed in: an object with only ll set to 50
// changes leftToLeft and keeps the other three. Volume is not among the keys, so it stays too.
SoundXform writtenTransform(CorePlayer& player, ScriptAtom argument, SoundXform transform)
{
    ScriptObject* object = argument.toObject();
    // A value that converts to no object leaves the mix as it was.
    if (!object)
        return transform;
    const std::pair<const char*, int32_t SoundXform::*> factors[] = {
        {"ll", &SoundXform::leftToLeft},
        {"lr", &SoundXform::rightToLeft},
        {"rr", &SoundXform::rightToRight},
        {"rl", &SoundXform::leftToRight},
    };
    for (const auto& [name, factor] : factors) {
        if (ScriptVariable* record = object->findVariableByMovie(player.internAtom(name)))
            transform.*factor = LegacyConversions::valueToInteger(player, record->value.seen());
    }
    return transform;
}

SCharacter* soundCharacter(ScriptPlayer* movie, int32_t soundId)
{
    if (!movie || soundId == OlderSoundRecord::kNone)
        return nullptr;
    // Only the low 16 bits form the character id. The kind is tested afterwards because an export
    // or id may belong to a character that is no sound.
    SCharacter* character = movie->findCharacter(uint16_t(soundId & 0xffff));
    return character && character->kind == SCharacter::kSound ? character : nullptr;
}

// Answers null for other codecs and for data shorter than a tag trailer, so the tag readers can
// count on at least that many bytes.
const SoundData* mp3DataOf(SCharacter* character)
{
    const SoundData* data = character ? character->definedSound() : nullptr;
    return data && soundCodec(data->format) == kSoundCodecMp3 && data->dataLength >= Id3Reader::kTrailerBytes ? data
                                                                                                              : nullptr;
}

// The accessors of a class that reads tags and durations, once per prototype.
void installAccessors(CorePlayer& player, ScriptObject& self, const uint8_t* embedded, int32_t embeddedLength)
{
    ScriptObject* prototype = self.getPrototype();
    // The id3 property doubles as the mark of a finished prototype, so a later attachSound or
    // loadSound through it adds nothing twice.
    if (!prototype || prototype->findVariableByMovie(player.internAtom("id3")))
        return;
    prototype->addNativeProperty(player.internAtom("id3"), Natives::dispatch, Natives::kId3, 0, 0);
    Id3Collector::onSoundData(player, self, nullptr, 0, Id3Collector::kNoData, embedded, embeddedLength);
    prototype->addNativeProperty(player.internAtom("duration"), Natives::dispatch, Natives::kDuration,
                                 Natives::kSetDuration, 0);
    prototype->addNativeProperty(player.internAtom("position"), Natives::dispatch, Natives::kPosition,
                                 Natives::kSetPosition, 0);
}

void construct(NativeCallInfo* call, ScriptObject& self)
{
    // Calling the constructor as a plain function, or again on an object that already has native
    // data, changes nothing; a second record would otherwise replace the first.
    if (!call->isConstruct || !self.lacksNativeData())
        return;
    auto* record = new OlderSoundRecord();
    if (call->argc > 0 && !call->args[0].isEmpty())
        record->target = textOf(*call->player, call->args[0]);
    self.setKind(ScriptObject::kSoundKind);
    // From here the object owns the record; the kind set just before is what recordOf checks, and
    // the destructor set next is what frees it.
    self.setNativeData(record);
    self.setNativeDataDestructor(releaseRecord);
}

void attach(NativeCallInfo* call, ScriptObject& self, OlderSoundRecord& record, const MixTarget& target)
{
    CorePlayer& player = *call->player;
    const std::string name = nameArgument(call);
    ScriptPlayer* movie = movieOf(player, target);
    // An unknown or empty name keeps the previous soundId, so a failed attach leaves the earlier
    // sound in place. The accessors below are installed either way.
    if (SCharacter* symbol = movie && !name.empty() ? movie->findExport(name.c_str()) : nullptr)
        record.soundId = symbol->id;
    const SoundData* mp3 = mp3DataOf(soundCharacter(movie, record.soundId));
    installAccessors(player, self, mp3 ? mp3->data : nullptr, mp3 ? mp3->dataLength : 0);
}

void start(NativeCallInfo* call, ScriptObject& self, const OlderSoundRecord& record, const MixTarget& target)
{
    CorePlayer& player = *call->player;
    // Nothing was attached or loaded yet. loadSound also sets soundId, so a loaded file gets past
    // this test.
    if (record.soundId == OlderSoundRecord::kNone)
        return;
    const double offset = call->argc > 0 ? call->args[0].toNumber(player) : 0;
    // A streaming file's level plays its blocks from the frame the offset names.
    ScriptPlayer* level = hiddenLevelOf(player, record);
    // A level whose payload is not an MP3 stream falls through and is started below as an ordinary
    // sound character.
    if (level && level->payloadKind() == ScriptPlayer::kDataMp3Stream) {
        const int32_t frame = Natives::streamStartFrame(offset, level->frameInterval(), level->frameCount());
        // No frame interval is known, so the offset cannot be placed and the call does nothing.
        if (frame < 0)
            return;
        level->seekStreamFrame(frame);
        level->play(false);
        return;
    }
    ScriptPlayer* movie = movieOf(player, target);
    SCharacter* sound = soundCharacter(movie, record.soundId);
    if (!sound || movie->soundsDisabled())
        return;
    // The offset in seconds becomes a sample position at the mix rate. Negative and NaN offsets
    // fail the comparison and start at 0; the next line caps large ones before the cast, which
    // would be undefined outside the int32 range.
    const double samples = offset > 0 ? offset * Natives::kMixRate : 0;
    const int32_t inPoint = samples < double(INT32_MAX) ? int32_t(samples) : INT32_MAX;
    // A script's start plays the sound at least once.
    const int32_t loops = std::max(integerArgument(call, 1), 1);
    // Without a target the root movie itself serves as the timeline the sound belongs to.
    ScriptThread* timeline = target.timeline ? target.timeline : static_cast<ScriptThread*>(movie);
    startSoundCharacterAt(player, movie, sound, timeline, movie->swfVersion(), inPoint, loops, self);
}

// Narrows by what the call gives: a name stops that one sound's data, a target stops its
// timeline's stream and its movie's channels, and neither stops the channels the current context
// may reach.
void stop(NativeCallInfo* call, const MixTarget& target)
{
    CorePlayer& player = *call->player;
    const std::string name = call->argc > 0 ? nameArgument(call) : std::string();
    SoundMix& mixer = SoundMix::ensureAudioOutput();
    ScriptPlayer* movie = movieOf(player, target);
    if (!name.empty()) {
        SCharacter* symbol = movie ? movie->findExport(name.c_str()) : nullptr;
        if (const SoundData* data = symbol && symbol->kind == SCharacter::kSound ? symbol->definedSound() : nullptr)
            mixer.stopSoundData(data);
        // Returns even when the name matched no sound, so a misspelt name stops nothing rather
        // than everything.
        return;
    }
    if (target.timeline) {
        // The timeline's stream sound is stopped separately from the channels the mixer holds for
        // the movie.
        target.timeline->stopStreamSound();
        mixer.stopChannelsOfMovie(target.timeline->movie());
        return;
    }
    mixer.stopAccessibleChannels(currentContext(player), &player);
}

ScriptAtom duration(CorePlayer& player, const OlderSoundRecord& record, const MixTarget& target)
{
    SCharacter* sound = soundCharacter(movieOf(player, target), record.soundId);
    const SoundData* data = sound ? sound->definedSound() : nullptr;
    // A sample count of INT32_MAX is answered as undefined rather than turned into a time.
    if (!data || data->sampleCount == INT32_MAX)
        return ScriptAtom::undefined();
    return ScriptAtom::fromInt(Natives::durationMs(data->format, data->sampleCount), player);
}

// The previous file's level goes, its sounds and tags with it.
void unloadHiddenLevel(CorePlayer& player, OlderSoundRecord& record)
{
    // The level is found through loadId, so this must run before loadSound gives the record a new
    // number; afterwards the old level could no longer be reached from here.
    ScriptPlayer* level = hiddenLevelOf(player, record);
    if (!level)
        return;
    // Stream and channels are stopped while the level pointer is still valid; the release comes
    // after them.
    level->stopStreamSound();
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopChannelsOfMovie(level);
    player.releaseSoundMovie(level);
    record.id3v1.clear();
    record.id3v2 = OlderSoundRecord::TagCollection();
}

// The file loads into a new hidden level of the player as a sound movie
// that reports to the object (the loader finds the level in the record).
void openSoundFile(CorePlayer& player, ScriptObject& self, const std::string& url, uint32_t flags,
                   SecurityContext* context)
{
    // The request lives only for this call and is freed on return.
    const std::unique_ptr<URLRequest> request(new URLRequest(player));
    request->url = url;
    request->flags = int32_t(flags);
    request->securityContext = context;
    request->setTargetObject(ScriptAtom::fromObject(&self));
    auto security = std::make_unique<UrlStreamSecurity>(&player, context, UrlStreamSecurity::kDataLoad);
    player.openUrlRequest(*request, request->flags, security);
}

// A load asked for with checkPolicyFile waits for the policy file, then
// loads whatever it says; a refusal keeps the file's tags from the movie.
struct SoundLoadCheck final : PolicyCheckRequest::Payload {
    // Held weakly because the policy answer can come after the call has returned, and a pending
    // check should not keep the Sound alive.
    std::unique_ptr<ScriptObjectWeakRoot> sound;
    std::string url;
    uint32_t flags = 0;
    SecurityContext* context = nullptr;
};

void soundLoadChecked(PolicyCheckRequest& check, bool allowed)
{
    auto* payload = static_cast<SoundLoadCheck*>(check.payload());
    ScriptObject* sound = payload->sound->get();
    // The Sound was collected while the check was pending, so there is nothing left to load for.
    if (!sound)
        return;
    // The refusal is recorded before the file opens, so id3 already answers undefined when the
    // first data arrives.
    if (OlderSoundRecord* record = recordOf(*sound))
        record->dataRefused = !allowed;
    openSoundFile(*check.player(), *sound, payload->url, payload->flags, payload->context);
}

void loadSound(NativeCallInfo* call, ScriptObject& self, OlderSoundRecord& record)
{
    CorePlayer& player = *call->player;
    const std::string url = nameArgument(call);
    // Streaming needs exactly two arguments with a true second one; a call with three loads as an
    // ordinary sound.
    const bool streaming = call->argc == 2 && LegacyConversions::valueToBoolean(player, call->args[1]);
    // Gives 0x1100 for an ordinary load and 0x1900 for a streaming one.
    const uint32_t flags = kSoundLoadFlags | (streaming ? kStreamingSoundFlag : 0);
    // Later calls look for character 1 in the target's movie, and the value also gets start and
    // id3 past their tests for a missing sound.
    record.soundId = 1;
    unloadHiddenLevel(player, record);
    // Clears the verdict on the previous file; only a policy check for this load can set it again.
    record.dataRefused = false;
    // Each load takes a number of its own, so the record no longer points to the level of an
    // earlier file.
    record.loadId = player.loading().nextImportLevel++;
    installAccessors(player, self, nullptr, 0);
    SecurityContext* context = const_cast<SecurityContext*>(currentContext(player));
    // Tested after the old file is gone, so a refused load still ends the previous sound and
    // leaves the record without a level.
    if (player.checkUrlAccess(url.c_str(), context, CorePlayer::kAccessSound, false) != CorePlayer::kUrlAccessAllowed) {
        // The refusal reaches the script before the call returns.
        LegacyCallbacks::callByName(player, self, "onLoad", {ScriptAtom::fromBool(false)});
        return;
    }
    if (!record.checkPolicyFile) {
        openSoundFile(player, self, url, flags, context);
        return;
    }
    // A missing context or URL text is passed on as an empty string, so no null pointer reaches
    // the request.
    const char* contextUrl = context && context->url().url().text() ? context->url().url().text() : "";
    const char* rootUrl = context && context->rootUrlRecord().url().text() ? context->rootUrlRecord().url().text() : "";
    PolicyCheckRequest* check =
        PolicyCheckRequest::create(&player, context, &soundLoadChecked, contextUrl, url.c_str(), rootUrl, url.c_str(),
                                   PolicyCheckRequest::flags(PolicyCheckRequest::kModeExactDomains, true, false));
    auto* payload = new SoundLoadCheck();
    // The payload carries all that soundLoadChecked needs, since neither the call nor its
    // arguments last until the answer.
    payload->sound = std::make_unique<ScriptObjectWeakRoot>(self);
    payload->url = url;
    payload->flags = flags;
    payload->context = context;
    check->setPayload(payload);
    player.authorizeStreamRequest(check);
}

// What arrived of the loaded file, capped at its total; the total once the
// file is whole. Undefined without a loaded file.
ScriptAtom bytesLoaded(CorePlayer& player, const OlderSoundRecord& record)
{
    const ScriptPlayer* level = hiddenLevelOf(player, record);
    if (!level)
        return ScriptAtom::undefined();
    const int32_t total = level->bytesTotal();
    // A total of 0 is not trusted as a size, so even a complete file then reports the bytes
    // received.
    if (level->loadedComplete() && total > 0)
        return ScriptAtom::fromInt(total, player);
    const int32_t received = std::max(level->totalReceived(), 0);
    // With a total of 1000, 400 received bytes answer 400 and 1200 answer 1000; with no total the
    // received count stands alone.
    return ScriptAtom::fromInt(total > 0 ? std::min(received, total) : received, player);
}

ScriptAtom bytesTotal(CorePlayer& player, const OlderSoundRecord& record)
{
    const ScriptPlayer* level = hiddenLevelOf(player, record);
    const int32_t total = level ? level->bytesTotal() : 0;
    // Undefined covers both a missing level and a total that is not yet known.
    return total > 0 ? ScriptAtom::fromInt(total, player) : ScriptAtom::undefined();
}

// The tags of the record and of the sound character as one object.
ScriptAtom id3Tags(CorePlayer& player, const OlderSoundRecord& record, SCharacter* character)
{
    const SoundData* mp3 = mp3DataOf(character);
    std::vector<Id3Field> trailer;
    // A trailer collected from the loaded file wins over the one at the end of the sound
    // character's data; the two are never merged.
    if (!record.id3v1.empty())
        trailer = Id3Reader::readTrailer(record.id3v1.data(), int32_t(record.id3v1.size()));
    else if (mp3)
        trailer = Id3Reader::readTrailer(mp3->data, mp3->dataLength);
    ScriptAtom result = ScriptAtom::undefined();
    // The object is made on the first tag found, so a sound without tags answers undefined and not
    // an empty object.
    const auto resultObject = [&]() {
        if (result.isUndefined()) {
            result = ScriptAtom::newObject(player);
            LegacyGlobalObject::makeInstanceOf(player, result.asObject(), "Object", true);
        }
        return result.asObject();
    };
    // The trailer's fields go in first, so a newer tag with the same property name overwrites
    // them. The songName spelling is changed to match the TIT2 entry below, or both properties
    // would appear.
    for (const Id3Field& field : trailer)
        setText(player, resultObject(), field.name == "songName" ? "songname" : field.name.c_str(), field.text);
    static constexpr std::pair<const char*, const char*> kNamed[] = {
        {"TALB", "album"}, {"TCON", "genre"}, {"TPE1", "artist"}, {"TIT2", "songname"},
        {"TYER", "year"},  {"TRCK", "track"}, {"COMM", "comment"},
    };
    // Shared by both readTag calls, so comments of the second tag are added to the array the first
    // one made.
    ScriptObject* comments = nullptr;
    const auto readTag = [&](const uint8_t* bytes, int32_t length) {
        Id3Reader reader;
        // A tag with an unreadable header or a version below 3 adds nothing.
        if (reader.readHeader(bytes, length) < 0 || reader.version() < 3)
            return;
        std::string id;
        std::string text;
        while (reader.nextFrame(id, text)) {
            ScriptObject* tags = resultObject();
            // A known frame is stored twice, under its plain name and under its id: TALB sets both
            // album and TALB.
            for (const auto& [frame, name] : kNamed) {
                if (id == frame)
                    setText(player, tags, name, text);
            }
            // COMM may occur several times, so its id holds an array of all the texts, while the
            // plain comment property keeps the last one.
            if (id != "COMM") {
                setText(player, tags, id.c_str(), text);
                continue;
            }
            if (!comments) {
                const ScriptAtom array = ScriptAtom::newArray(player);
                comments = array.asObject();
                tags->setVariable(player.internAtom("COMM"), array, 0);
            }
            comments->push(ScriptAtom::fromUtf8(player, text.c_str(), player.currentSwfVersion()), 0);
        }
    };
    // The character's tag is read before the loaded file's, so where both have a frame the loaded
    // file's text stays.
    if (mp3)
        readTag(mp3->data, mp3->dataLength);
    // A collection still in progress is skipped, since its bytes may stop inside a frame.
    if (record.id3v2.complete())
        readTag(record.id3v2.bytes.data(), int32_t(record.id3v2.bytes.size()));
    return result;
}

ScriptAtom id3(NativeCallInfo* call, const OlderSoundRecord& record, const MixTarget& target)
{
    CorePlayer& player = *call->player;
    // No tags are shown for sound id 0 or for a file whose policy check was refused.
    if (record.soundId == 0 || record.dataRefused)
        return ScriptAtom::undefined();
    // Only a target timeline is checked; a loaded file's level has no guard and passes.
    if (target.timeline && !accessAllowed(currentContext(player), target.guard))
        return ScriptAtom::undefined();
    return id3Tags(player, record, soundCharacter(movieOf(player, target), record.soundId));
}

} // namespace

int32_t OlderSoundNatives::durationMs(int32_t format, int32_t sampleCount)
{
    // Bits 2 and 3 of the format give the rate as a power of two below the mix rate: with code 2,
    // 1000 samples shift left by one and last as long as 2000 at the mix rate. The shift is done
    // in 64 bits so that a large count cannot overflow.
    const int32_t rateCode = (format >> 2) & 3;
    const auto samples = double(int64_t(std::max(sampleCount, 0)) << (3 - rateCode));
    return int32_t(samples * 1000 / kMixRate + 0.5);
}

int32_t OlderSoundNatives::streamStartFrame(double offsetSeconds, double frameMs, int32_t frameCount)
{
    // Written as a negated comparison so that a NaN interval is refused along with zero and
    // negative ones.
    if (!(frameMs > 0))
        return -1;
    const double frames = offsetSeconds * 1000 / frameMs;
    // Less than a frame, a negative offset or none starts at the first.
    if (!(frames >= 1))
        return 0;
    const int32_t last = std::max(frameCount - 1, 0);
    // Frame indices start at 0: an offset of 1 second at 50 ms a frame is 20 frames and gives
    // index 19, or 9 if the stream has only 10 frames. Comparing as doubles first keeps a huge
    // offset out of the cast.
    return frames - 1 >= last ? last : int32_t(frames) - 1;
}

bool OlderSoundNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void OlderSoundNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    // Handled before the record lookup, because the record does not exist until construct makes
    // it.
    if (call->methodIndex == kConstruct)
        return construct(call, *self);
    OlderSoundRecord* record = recordOf(*self);
    if (!record)
        return;
    const MixTarget target = targetOf(call, *record);
    // The call's result is left as it was.
    if (!target.found)
        return;
    // The check runs only for indices up to kStop; higher ones count as writable without it. The
    // numbering of the methods therefore matters: a new method that needs the guard must not be
    // numbered above kStop.
    const bool writable = call->methodIndex > kStop || accessAllowed(currentContext(player), target.guard);
    switch (call->methodIndex) {
    case kPan:
        call->result = ScriptAtom::fromInt(panOf(transformOf(player, target)), player);
        return;
    case kTransform:
        call->result = readTransform(player, transformOf(player, target));
        return;
    case kVolume:
        call->result = ScriptAtom::fromInt(transformOf(player, target).volume, player);
        return;
    case kSetPan:
        if (writable)
            setTransform(player, target, withPan(transformOf(player, target), integerArgument(call, 0)));
        return;
    case kSetTransform:
        // Unlike the pan and volume setters, a call without an argument is ignored here instead of
        // counting as 0.
        if (writable && call->argc > 0)
            setTransform(player, target, writtenTransform(player, call->args[0], transformOf(player, target)));
        return;
    case kSetVolume:
        if (writable) {
            // Reads the whole transform and writes it back with one field changed, so the pan
            // factors are kept.
            SoundXform transform = transformOf(player, target);
            transform.volume = integerArgument(call, 0);
            setTransform(player, target, transform);
        }
        return;
    case kStop:
        if (writable)
            stop(call, target);
        return;
    case kAttachSound:
        return attach(call, *self, *record, target);
    case kStart:
        return start(call, *self, *record, target);
    case kDuration:
        call->result = duration(player, *record, target);
        return;
    case kLoadSound:
        return loadSound(call, *self, *record);
    case kBytesLoaded:
        call->result = bytesLoaded(player, *record);
        return;
    case kBytesTotal:
        call->result = bytesTotal(player, *record);
        return;
    case kSoundsInaccessible: {
        const SoundMix* mixer = SoundMix::processMixer();
        // Without a running mixer nothing is playing, and the answer is false; the mixer is not
        // created just to ask.
        call->result = ScriptAtom::fromBool(mixer && mixer->hasInaccessibleChannel(currentContext(player)));
        return;
    }
    case kCheckPolicyFile:
        call->result = ScriptAtom::fromBool(record->checkPolicyFile);
        return;
    case kSetCheckPolicyFile:
        if (call->argc > 0)
            record->checkPolicyFile = LegacyConversions::valueToBoolean(player, call->args[0]);
        return;
    case kId3:
        call->result = id3(call, *record, target);
        return;
    default:
        return;
    }
}

} // namespace coreplayer
