/*
 * Carries out the script calls of Sound: filling it from a request, a library symbol or a byte
 * array, playing it, and answering questions about it. The loaders put a source into the
 * SoundObject; play() then joins a script channel, a mixer channel and a link between them and
 * hands the result to the mixer. load() refuses a sound that already has a source, while the byte
 * array loaders replace it. Questions about content are decided by comparing the caller's sandbox
 * with the content's. The lowered PCM limit is the one state shared by all sounds.
 */
#include "api/media/SoundClass.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundAccess.h"
#include "api/media/SoundChannelLink.h"
#include "api/media/SoundChannelObject.h"
#include "api/media/SoundObject.h"
#include "api/media/SoundPlayObserver.h"
#include "api/media/SoundTransformConversion.h"
#include "api/net/URLRequestObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/PcmResampler.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/RuntimeHelpers.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrWrongType = 2005;
constexpr int32_t kErrLoadedTwice = 2037;
constexpr int32_t kErrNoStream = 2029;
constexpr int32_t kErrInvalidSound = 2068;
constexpr int32_t kErrBadSoundBytes = 2084;
constexpr int32_t kErrSharedBytes = 3735;
constexpr int32_t kErrSoundTooLong = 3767;
constexpr int32_t kErrOutOfMemory = 1000;
constexpr uint32_t kCompressedChunkBytes = 4096;
constexpr double kHighestPcmRate = 96000;
// 1800 seconds of 44100 Hz stereo 16-bit, once newer content has loaded PCM.
constexpr double kLoweredPcmLimit = 317520000;
// In bytes of 16-bit stereo output, four to a frame: about 3043 seconds at 44100 Hz. It also keeps
// the frame count within int32_t.
constexpr double kPcmLimit = 0x1fffffff;
constexpr int32_t kLastLongPcmVersion = 20;
constexpr double kFramesPerMillisecond = 44.1;

// Shared by the whole process and set only by loadPCMFromByteArray(); nothing sets it back.
std::atomic<bool> g_pcmLimitLowered{false};

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }
CorePlayer* playerOf(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore()->player(); }

bool hasSampleDataListener(SoundObject* self, razuvez::MethodEnv* env)
{
    return self->hasListenersFor(env->core()->internCString("sampleData"), false);
}

// The URLRequest a load was given; anything else is no request.
URLRequestObject* requestOf(razuvez::Atom stream, razuvez::MethodEnv* env)
{
    auto* requestClass =
        static_cast<razuvez::ClassClosure*>(toplevelOf(env)->apiClass(classes::zephyl_net_URLRequest));
    // The static_cast below relies on this coercion to the class's own instance traits.
    const razuvez::Atom coerced =
        razuvez::coerceToType(env->toplevel(), stream, requestClass->instanceTable()->traits());
    return static_cast<URLRequestObject*>(razuvez::atomObject(coerced));
}

SoundChannelObject* newSoundChannel(razuvez::MethodEnv* env)
{
    razuvez::VmObject* channelClass = toplevelOf(env)->apiClass(classes::zephyl_media_SoundChannel);
    // The single element is the class itself as receiver; the argument count of 0 leaves it out.
    razuvez::Atom argv[1] = {channelClass->toAtom()};
    return static_cast<SoundChannelObject*>(razuvez::atomObject(channelClass->construct(0, argv)));
}

// The bytes the array holds from its position on.
uint32_t bytesLeft(razuvez::ByteArrayObject* bytes)
{
    const razuvez::ByteArray& array = bytes->byteArray();
    // Compared before subtracting because the values are unsigned: position 12 in an array of
    // length 10 gives 0, not a huge count.
    return array.position() < array.length() ? array.length() - array.position() : 0;
}

// Interleaved stereo frames scaled to 16 bits, a mono input doubled.
std::vector<float> readPcmFrames(razuvez::ByteArrayObject* bytes, uint32_t samples, bool isFloat, bool stereo)
{
    std::vector<float> frames(size_t(samples) * 2);
    razuvez::DataInput& in = bytes->stream();
    for (uint32_t i = 0; i < samples; ++i) {
        for (int32_t c = 0; c < (stereo ? 2 : 1); ++c) {
            // A float sample of 1.0 becomes 32767. A short is read unsigned and cast, so 0xFFFF
            // becomes -1. Reading moves the array's position on, and float input beyond 1.0 is not
            // clamped here.
            const float value = isFloat ? in.readFloat() * 32767.0f : float(int16_t(in.readU16()));
            frames[size_t(i) * 2 + size_t(c)] = value;
            if (!stereo)
                frames[size_t(i) * 2 + 1] = value;
        }
    }
    return frames;
}

// Channels still playing the old bytes stop before those bytes go.
void replaceSource(SoundObject* self)
{
    // Channels are matched by the address of the record, which is what play() stores in
    // channel->sound.
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopSoundData(&self->record());
    self->clearSource();
}

} // namespace

// Turns milliseconds into whole frames, rounding down: 1 gives 44 and 1000 gives 44100. The
// negated test sends NaN to 0 along with zero and negative times, and the upper bound is applied
// before the cast, which is undefined for a double out of range.
int32_t SoundClass::inPointOf(double startTime)
{
    const double frames = std::trunc(startTime * kFramesPerMillisecond);
    if (!(frames > 0))
        return 0;
    return frames >= double(INT32_MAX) ? INT32_MAX : int32_t(frames);
}

bool SoundClass::pcmLimitLowered() { return g_pcmLimitLowered.load(); }

// Notes who made the sound; play() later copies the creator's context and movie into each channel,
// whoever calls play().
void SoundClass::recordCreator(SoundObject* self, razuvez::MethodEnv* env)
{
    self->setCreator(SoundAccess::caller(env), SoundAccess::callerMovie(env), playerOf(env)->currentSwfVersion());
}

void SoundClass::load(SoundObject* self, razuvez::Atom stream, bool checkPolicyFile, double bufferTime,
                      razuvez::MethodEnv* env)
{
    if (self->hasSource())
        env->toplevel()->throwIllegalOperationError(kErrLoadedTwice);
    if (!razuvez::isNullOrUndefined(stream)) {
        self->loadUrl(requestOf(stream, env), checkPolicyFile, bufferTime, env);
        return;
    }
    PlayerToplevel* toplevel = toplevelOf(env);
    // With no request, the sound may come from the library symbol bound to its class. A class
    // without such a symbol leaves the sound empty and raises no error.
    const SCharacter* character = toplevel->findSymbolForClass(self->traits(), SCharacter::kSound);
    if (!character)
        return;
    // The content belongs to the sandbox of the movie that defined the symbol; a symbol of no
    // movie passes a null context.
    self->adoptCharacter(*character, character->movie ? character->movie->securityContext() : nullptr);
}

razuvez::VmObject* SoundClass::play(SoundObject* self, double startTime, int32_t loops,
                                    razuvez::VmObject* sndTransform, razuvez::MethodEnv* env)
{
    // A sound with no source at all can still play if script listens for "sampleData": it then
    // turns script-fed, and stays so for later calls. Without a listener there is nothing to play,
    // and the call throws.
    if (!self->loader() && !self->hasEncodedData() && !self->isScriptFed()) {
        if (!hasSampleDataListener(self, env))
            env->toplevel()->throwArgumentError(kErrInvalidSound);
        self->becomeScriptFed(newByteArray(env->toplevel()));
        loops = 0;
    }
    SoundChannelObject* scriptChannel = newSoundChannel(env);
    auto* channel = new CSoundChannel();
    scriptChannel->attach(self, channel);
    auto* link = new SoundChannelLink(scriptChannel);
    // One link serves both as the owned hold and as the listener. As a GC root it keeps the script
    // channel alive, even if script drops it, until completion or stop().
    channel->scriptHold.reset(link);
    channel->listener = link;
    channel->scriptStarted = true;
    channel->player = playerOf(env);
    channel->sourceContext = self->creatorContext();
    channel->ownerContext = self->contentContext();
    channel->movie = self->creatorMovie();
    channel->sound = &self->record();
    channel->startDeferred = self->startDeferred();
    channel->loops = loops;
    channel->inPoint = inPointOf(startTime);
    // The first samples are asked for before the mixer has the channel, so
    // that no script runs under its lock.
    bool badDelivery = false;
    if (self->isScriptFed()) {
        channel->decoder = createSoundDecoder(nullptr, kSoundCodecScriptSamples);
        channel->decoder->open(channel->sound, true, false);
        // False means a delivery of the wrong size; the error waits until the channel has been
        // taken apart.
        badDelivery = !link->requestSamples(*channel);
    }
    // A bad delivery short-circuits the test, so the mixer never sees that channel.
    const bool started =
        !badDelivery && SoundMix::ensureAudioOutput().startChannel(channel, playerOf(env)->currentSwfVersion());
    if (!started) {
        if (self->isScriptFed() && channel->decoder)
            static_cast<ScriptSampleRing*>(channel->decoder.get())->finish();
        // Drops the link, the channel reference and the sound, so a channel that did not start
        // holds nothing. This has to come before the throw below, which does not return.
        scriptChannel->stop();
    }
    if (badDelivery)
        env->toplevel()->throwRangeError(kErrInvalidParameter);
    // When the mixer does not take the channel, script gets null and no error.
    if (!started)
        return nullptr;
    if (SoundPlayObserver* observer = SoundPlayObserver::current())
        observer->soundStarted(razuvez::StringUtf8View(self->traits()->name()).c_str());
    // Set through the script channel, which keeps the values for reading back and passes them to
    // the mixer channel.
    if (sndTransform)
        scriptChannel->setSoundTransform(soundXformFromTransform(toplevelOf(env), sndTransform->toAtom()));
    return scriptChannel;
}

void SoundClass::close(SoundObject* self, razuvez::MethodEnv* env)
{
    if (!self->closeLoad())
        env->toplevel()->throwIOError(kErrNoStream);
}

double SoundClass::length(SoundObject* self, razuvez::MethodEnv*) { return self->lengthMs(); }

bool SoundClass::isBuffering(SoundObject* self, razuvez::MethodEnv*) { return self->record().buffering != 0; }

// Gives null before there is a URL, the full URL when it may be seen, and otherwise only its
// authority part, or an empty string if it has none.
razuvez::String* SoundClass::url(SoundObject* self, razuvez::MethodEnv* env)
{
    const std::string* url = self->url();
    if (!url)
        return nullptr;
    if (!isURLInaccessible(self, env))
        return env->core()->newStringFromUtf8CString(url->c_str());
    ZephylString authority;
    if (!UrlResolution::fromString(url->c_str(), nullptr).hasAuthority(authority))
        return env->core()->internCString("");
    return env->core()->newStringFromUtf8CString(authority.text());
}

bool SoundClass::isURLInaccessible(SoundObject* self, razuvez::MethodEnv* env)
{
    const SecurityContext* caller = SoundAccess::caller(env);
    const SecurityContext* content = self->contentContext();
    // A missing context on either side counts as inaccessible here, unlike in SoundAccess, where
    // it passes.
    if (!caller || !content)
        return true;
    // All three must hold. A caller that is refused access still sees the full URL if the load was
    // not redirected across domains.
    return caller != content && !caller->canAccess(content, false) && self->redirectedAcrossDomains();
}

razuvez::VmObject* SoundClass::id3(SoundObject* self, razuvez::MethodEnv* env)
{
    // Comes before the tags are read, so a refused caller learns nothing from them; extract() does
    // the same for samples.
    SoundAccess::requireContentAccess(self->contentContext(), "Sound.id3", env);
    return razuvez::atomObject(self->id3Info());
}

double SoundClass::extract(SoundObject* self, razuvez::ByteArrayObject* target, double length, double startPosition,
                           razuvez::MethodEnv* env)
{
    SoundAccess::requireContentAccess(self->contentContext(), "SoundObject.extract", env);
    return self->extract(target, length, startPosition);
}

void SoundClass::loadCompressedDataFromByteArray(SoundObject* self, razuvez::ByteArrayObject* bytes,
                                                 uint32_t bytesLength, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(bytes, "byteArray");
    razuvez::ByteArray& array = bytes->byteArray();
    if (array.isShared())
        env->toplevel()->throwArgumentError(kErrSharedBytes);
    // The length counts from the array's current position. These tests run before replaceSource(),
    // so a rejected call leaves the present source as it was.
    if (bytesLength == 0 || bytesLength > bytesLeft(bytes))
        env->toplevel()->throwArgumentError(kErrBadSoundBytes);
    replaceSource(self);
    // Marks the array as in use while its bytes are copied. The mark is taken off before the
    // memory error is thrown, since the throw would skip it.
    array.setInUse(true);
    // Loaded and total are equal because the whole input is at hand; both are capped at INT32_MAX.
    self->setLoadedBytes(int32_t(std::min<uint32_t>(bytesLength, INT32_MAX)));
    self->announceTotal(int32_t(std::min<uint32_t>(bytesLength, INT32_MAX)));
    std::vector<uint8_t> chunk(kCompressedChunkBytes);
    bool stored = true;
    // 10000 bytes are copied in chunks of 4096, 4096 and 1808. The first chunk that cannot be
    // stored ends the loop.
    for (uint32_t done = 0; done < bytesLength && stored;) {
        const uint32_t count = std::min(kCompressedChunkBytes, bytesLength - done);
        bytes->stream().read(chunk.data(), count);
        stored = self->appendCompressed(chunk.data(), int32_t(count));
        done += count;
    }
    array.setInUse(false);
    if (!stored)
        env->toplevel()->throwMemoryError(kErrOutOfMemory);
    self->finishCompressed();
}

void SoundClass::loadPCMFromByteArray(SoundObject* self, razuvez::ByteArrayObject* bytes, uint32_t samples,
                                      razuvez::String* format, bool stereo, double sampleRate, razuvez::MethodEnv* env)
{
    PlayerToplevel* toplevel = toplevelOf(env);
    toplevel->checkNotNull(bytes, "byteArray");
    toplevel->checkNotNull(format, "format");
    const razuvez::StringUtf8View formatText(format);
    const bool isFloat = std::strcmp(formatText.c_str(), "float") == 0;
    if (!isFloat && std::strcmp(formatText.c_str(), "short") != 0)
        env->toplevel()->throwArgumentErrorArgs(kErrWrongType, env->core()->internCString("format"),
                                                env->core()->internCString("String"));
    // Written as a negated range so that NaN is rejected too. A rate of exactly 1 is refused and
    // 96000 is accepted.
    if (!(sampleRate > 1 && sampleRate <= kHighestPcmRate))
        env->toplevel()->throwArgumentError(kErrBadSoundBytes);
    const int32_t version = playerOf(env)->currentSwfVersion();
    // Length after resampling: 1000 samples at half the output rate become 2000 frames.
    const double outputFrames = std::floor(double(samples) * PcmResampler::kOutputRate / sampleRate);
    // Read before the flag is set, so the first call from content above version 20 still meets the
    // higher limit. Later calls, from content of any version, meet the lower one.
    const double limit = g_pcmLimitLowered.load() ? kLoweredPcmLimit : kPcmLimit;
    if (version > kLastLongPcmVersion)
        g_pcmLimitLowered.store(true);
    if (outputFrames * 4 >= limit) {
        // Newer content gets an error; version 20 and below returns quietly with its source
        // unchanged.
        if (version > kLastLongPcmVersion)
            env->toplevel()->throwError(kErrSoundTooLong);
        return;
    }
    // Widened to 64 bits before multiplying, so a large sample count cannot wrap past the length
    // test. 1000 stereo float samples need 8000 bytes.
    const uint64_t inputBytes = uint64_t(samples) * (stereo ? 2 : 1) * (isFloat ? 4 : 2);
    if (samples == 0 || inputBytes > bytesLeft(bytes))
        env->toplevel()->throwArgumentError(kErrBadSoundBytes);
    // Waits until every argument has passed, because it stops playing channels and clears the
    // source.
    replaceSource(self);
    const int32_t frameCount = int32_t(outputFrames);
    // The nothrow form gives null on failure, which becomes a script MemoryError instead of a C++
    // exception. Four bytes hold one stereo frame, and four more are added at the end.
    std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[size_t(frameCount) * 4 + 4]);
    if (!output)
        env->toplevel()->throwMemoryError(kErrOutOfMemory);
    const std::vector<float> input = readPcmFrames(bytes, samples, isFloat, stereo);
    PcmResampler(sampleRate).resample(input.data(), samples, reinterpret_cast<int16_t*>(output.get()), frameCount);
    // Counts the bytes read from the array, not the resampled output.
    self->setLoadedBytes(int32_t(std::min<uint64_t>(inputBytes, INT32_MAX)));
    // The sound takes over the buffer here; output is empty afterwards.
    self->adoptPcm(std::move(output), frameCount);
}

} // namespace coreplayer::api
