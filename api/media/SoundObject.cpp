/*
 * Holds one script sound's data and the record that describes it to the decoders. The data comes
 * from a movie character, a URL load, PCM frames or a script that delivers samples on demand.
 * Loaded bytes are appended to a growing buffer, searched for a tag and the first frame header,
 * then counted frame by frame for the length. The audio thread reads the same record, so changes
 * to a sound that may be playing are made under the mixer's hold, and events are dispatched after
 * it is released. extract uses a decoder of its own and leaves playing channels alone.
 */
#include "api/media/SoundObject.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/media/SoundLoader.h"
#include "api/net/RequestErrors.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLRequestObject.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SCharacter.h"
#include "player/media/sound/DefinedSound.h"
#include "player/media/sound/Id3Reader.h"
#include "player/media/sound/Mp3FrameHeader.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/SoundFrameConverter.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/SwfDataBlock.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kFirstCapacity = 1024;
constexpr int32_t kShortestTaggedData = 13;
constexpr int32_t kHeaderBytes = 4;
// The low four bits match the format adoptPcm sets, whose frames take 4 bytes.
constexpr int32_t kMp3Format = kSoundCodecMp3 | 0x0f;
constexpr int32_t kScriptFedFormat = kSoundCodecScriptSamples | 0x0f;
// 2048 frames of two 4-byte floats. A delivery below this is taken as the last one.
constexpr int32_t kFullChunkBytes = 16384;
// 8192 frames of two 4-byte floats, the most one delivery may hold.
constexpr uint32_t kLongestDelivery = 65536;
constexpr double kFramesPerMillisecond = 44.1;
// Brings 16-bit samples to floats: -32768 becomes -1.0 and 32767 just under 1.0.
constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr int32_t kErrNoStream = 2029;
constexpr int32_t kErrStream = 2032;
constexpr int32_t kErrDigest = 2042;
// The sampler puts listeners of network delivery under this frame.
constexpr const char* kDeliveryFrame = "[io]";

// Pairs a tag frame's identifier with the readable property that id3Info sets beside it.
struct Id3Property {
    const char* frameId;
    const char* property;
};
constexpr Id3Property kId3Properties[] = {
    {"TALB", "album"}, {"TCON", "genre"}, {"TPE1", "artist"}, {"TIT2", "songName"},
    {"TYER", "year"},  {"TRCK", "track"}, {"COMM", "comment"},
};

// Null for a frame without a readable name; id3Info then sets it under its identifier alone.
const char* id3PropertyOf(const std::string& frameId)
{
    for (const Id3Property& entry : kId3Properties) {
        if (frameId == entry.frameId)
            return entry.property;
    }
    return nullptr;
}

// The response's URL as the sound names it: the request's query in place of
// the response's, an "mhtml:" URL cut at its first '!'.
std::string soundUrlOf(const char* responseUrl, const char* requestUrl)
{
    std::string url = responseUrl;
    // With response "b.mp3?x=1" and request "a.mp3?y=2" the result is "b.mp3?y=2". If the response
    // has no query, find returns npos and the whole URL is kept before the request's query is
    // added. A request without a query leaves the response's own in place.
    if (const char* query = std::strchr(requestUrl, '?'))
        url = url.substr(0, url.find('?')) + query;
    if (url.rfind("mhtml:", 0) == 0 && url.find('!') != std::string::npos)
        url.resize(url.find('!'));
    return url;
}

// Lower case, because host names do not differ by case and the caller compares the results as
// plain strings. A URL without a host gives an empty string.
std::string hostOf(const char* url)
{
    const UrlResolution resolved = UrlResolution::fromString(url, nullptr);
    std::string host = resolved.host().text() ? resolved.host().text() : "";
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return host;
}

} // namespace

SoundObject::SoundObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
    // A sound with no load under way counts as complete; loadUrl clears the flag for the length of
    // the transfer.
    m_record.complete = 1;
    m_record.dataMayMove = 1;
}

SoundObject::~SoundObject()
{
    // The loader keeps a plain pointer to this sound, so it has to be released before the members
    // go away.
    closeLoad();
    releaseData();
    TVgc::GC::clearRCSlot(&m_sampleDataBytes);
}

razuvez::VmObject* SoundObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the room the class's traits need beyond the native object itself.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SoundObject(table, classObject->prototype());
}

// The collector learns of these three references only here. A new collected member has to be
// marked here too, or its object could be freed while the sound still points at it.
bool SoundObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_creatorContext);
    gc->markReference(m_contentContext);
    gc->markReference(m_sampleDataBytes);
    return false;
}

// The extract decoder goes first, because it was opened on the record whose bytes are released
// next. Format, sample count and buffer sizes stay as they are: clearSource resets them, and
// adoptPcm sets its own.
void SoundObject::releaseData()
{
    m_extractDecoder.reset();
    if (m_movieBlock) {
        m_movieBlock->release();
        m_movieBlock = nullptr;
    }
    m_data.reset();
    m_record.data = nullptr;
    m_record.dataLength = 0;
}

// Returns the data side to the state of a new sound. The creator, the URL and the counts of loaded
// bytes are left untouched.
void SoundObject::clearSource()
{
    releaseData();
    m_record = SoundData{};
    m_record.complete = 1;
    m_record.dataMayMove = 1;
    m_dataLength = m_dataCapacity = 0;
    m_scanPosition = m_dataStart = m_mp3Rate = 0;
    m_scannedFrames = 0;
    m_extractPosition = 0;
    TVgc::GC::clearRCSlot(&m_sampleDataBytes);
}

// Until a movie character or a URL gives the content a context of its own, the content counts as
// the creator's. The contexts are collected objects, hence the write barriers.
void SoundObject::setCreator(SecurityContext* context, const PlayerMovie* movie, int32_t swfVersion)
{
    m_creatorMovie = movie;
    TVgc::GC::writeBarrier(gc(), this, &m_creatorContext, context);
    TVgc::GC::writeBarrier(gc(), this, &m_contentContext, context);
    m_creatorVersion = swfVersion;
}

bool SoundObject::hasSource() const { return m_loader || hasEncodedData() || m_sampleDataBytes != nullptr; }

// The record points into the movie's bytes only while this sound holds the
// block that owns them; bytes nobody here can hold are copied.
void SoundObject::adoptCharacter(const SCharacter& character, SecurityContext* movieContext)
{
    int32_t offset = 0;
    if (!DefinedSound::readHeader(character.data, character.dataLength, m_record, offset))
        return;
    const uint8_t* bytes = character.data;
    const int32_t length = character.dataLength - offset;
    // Sharing adds a reference to the movie's block, which releaseData gives back. In the other
    // branch m_data owns a copy.
    if (character.dataBlock && character.dataBlock->ownsData) {
        character.dataBlock->addRef();
        m_movieBlock = character.dataBlock;
        m_record.data = bytes + offset;
    } else {
        // At least one byte is allocated, so the record's data pointer is not null even for a
        // sound without sample bytes.
        m_data = std::make_unique<uint8_t[]>(size_t(std::max(length, 1)));
        std::memcpy(m_data.get(), bytes + offset, size_t(length));
        m_dataLength = m_dataCapacity = length;
        m_record.data = m_data.get();
    }
    m_record.dataLength = length;
    m_record.complete = 1;
    // The bytes are all here already, so loaded and total are equal from the start.
    m_bytesLoaded = m_bytesTotal = length;
    m_startDeferred = false;
    TVgc::GC::writeBarrier(gc(), this, &m_contentContext, movieContext);
}

bool SoundObject::appendCompressed(const uint8_t* bytes, int32_t count)
{
    bool startTagFound = false;
    if (!appendUnderMixerLock(bytes, count, startTagFound))
        return false;
    // The event runs script, so it waits until the mixer's hold has ended with the call above.
    if (startTagFound)
        dispatchSimple("id3");
    return true;
}

// The audio thread decodes from the bytes the record points at: a grown
// buffer replaces them, and the record follows, under the mixer's lock.
bool SoundObject::appendUnderMixerLock(const uint8_t* bytes, int32_t count, bool& startTagFound)
{
    // Sizes are kept in int32_t. The sum is made in 64 bits, so a load that would pass 2147483647
    // bytes is refused rather than wrapped.
    if (int64_t(m_dataLength) + count > INT32_MAX)
        return false;
    const int32_t needed = m_dataLength + count;
    std::unique_ptr<uint8_t[]> grown;
    if (needed > m_dataCapacity) {
        // Doubling keeps copies rare: 1000 bytes in a buffer of 1024 with 3000 more need 4000, so
        // the capacity goes to 2048 and then 4096. The 64-bit type lets it reach 2147483648 before
        // the clamp below brings it back into range.
        int64_t capacity = std::max(m_dataCapacity, kFirstCapacity);
        while (capacity < needed)
            capacity *= 2;
        capacity = std::min<int64_t>(capacity, INT32_MAX);
        // A failed allocation turns into a false result, which the loader treats as a failed load.
        // The old buffer is still in place then.
        grown.reset(new (std::nothrow) uint8_t[size_t(capacity)]);
        if (!grown)
            return false;
        // Allocation and copy happen before the hold is taken, so the audio thread is not kept
        // waiting for them.
        if (m_dataLength)
            std::memcpy(grown.get(), m_data.get(), size_t(m_dataLength));
        m_dataCapacity = int32_t(capacity);
    }
    SoundMix* mixer = SoundMix::processMixer();
    std::optional<SoundMixerHold> hold;
    if (mixer)
        hold.emplace(*mixer);
    // Moving the new buffer in frees the old one. The record must point into the new buffer before
    // the hold ends, and the extract decoder is dropped because it was opened on the old bytes;
    // the next extract builds another and decodes up to its position.
    if (grown) {
        m_data = std::move(grown);
        if (m_record.format != 0)
            m_record.data = m_data.get() + m_dataStart;
        m_extractDecoder.reset();
    }
    std::memcpy(m_data.get() + m_dataLength, bytes, size_t(count));
    m_dataLength = needed;
    // Format 0 means that no frame header has been found yet, so each append searches again until
    // one is.
    if (m_record.format != 0)
        m_record.dataLength = m_dataLength - m_dataStart;
    else
        startTagFound = findFormat();
    updateBuffering(count);
    return true;
}

// A tag at the start moves the first frame past it; the first valid frame
// header tells the rate.
bool SoundObject::findFormat()
{
    bool tagged = false;
    if (m_dataLength >= kShortestTaggedData && Id3Reader::tagVersion(m_data.get(), m_dataLength) >= 0) {
        // The tag may be longer than the bytes received so far. The loop below then does not run,
        // the format stays 0 and a later append tries again.
        m_dataStart = m_scanPosition = Id3Reader::tagSize(m_data.get(), m_dataLength);
        m_scannedFrames = 0;
        // Byte 3 of an ID3v2 header is its major version: a 2.2 tag is skipped but not announced,
        // 2.3 and later are.
        tagged = m_data[3] > 2;
    }
    // A header is only parsed when all four of its bytes are present. The 64-bit index keeps the
    // addition from overflowing near the end of a very large buffer.
    for (int64_t at = m_dataStart; at + kHeaderBytes <= m_dataLength; ++at) {
        Mp3FrameInfo info;
        if (!parseMp3FrameHeader(m_data.get() + at, info))
            continue;
        m_mp3Rate = info.sampleRate;
        m_record.format = kMp3Format;
        m_record.data = m_data.get() + m_dataStart;
        m_record.dataLength = m_dataLength - m_dataStart;
        break;
    }
    return tagged;
}

void SoundObject::finishCompressed()
{
    // The frames are counted before the hold is taken, so the audio thread does not wait for the
    // scan.
    const int64_t frames = scanFrames();
    {
        SoundMix* mixer = SoundMix::processMixer();
        std::optional<SoundMixerHold> hold;
        if (mixer)
            hold.emplace(*mixer);
        m_record.complete = 1;
        m_record.buffering = 0;
        // INT32_MAX in sampleCount tells lengthMs that the count is not known, so a real count
        // stops one below it. With no frame found the count is left alone.
        if (frames)
            m_record.sampleCount = int32_t(std::min<int64_t>(frames, INT32_MAX - 1));
    }
    // This tag sits at the very end of the data, so it can only be looked for once all bytes are
    // in.
    if (Id3Reader::hasTrailer(m_data.get(), m_dataLength))
        dispatchSimple("id3");
}

// The buffering a starved channel started ends once the bytes hold the
// buffer time past the length they had when it began.
void SoundObject::updateBuffering(int32_t count)
{
    // While nothing is starved, each append moves the mark on, so when buffering starts the mark
    // stands at the last length plus the buffer time. With 2000 ms loaded and a buffer time of
    // 1000 ms, playing resumes at 3000 ms.
    if (!m_record.buffering) {
        rearmBuffering();
        return;
    }
    // The countdown puts off the length question, which may scan frames, until enough bytes have
    // come. Once it has run out, each further append asks until the mark is reached.
    m_bytesToNextCheck -= count;
    if (m_bytesToNextCheck > 0 || lengthMs() < m_bufferEnd)
        return;
    m_record.buffering = 0;
    rearmBuffering();
}

void SoundObject::rearmBuffering()
{
    m_bytesToNextCheck = kBytesPerBufferingCheck;
    m_bufferEnd = lengthMs() + m_bufferTime;
}

// Resumes at m_scanPosition and adds to m_scannedFrames, so the bytes of earlier calls are not
// counted twice. The result is in frames at 44100 Hz, or 0 while the rate is unknown.
int64_t SoundObject::scanFrames()
{
    while (int64_t(m_scanPosition) + kHeaderBytes <= m_dataLength) {
        Mp3FrameInfo info;
        // Bytes that are no frame header are passed one at a time. A frame shorter than 8 bits
        // would advance by 0 bytes and the loop would not end, so it is passed the same way.
        if (!parseMp3FrameHeader(m_data.get() + m_scanPosition, info) || info.frameBits < 8) {
            ++m_scanPosition;
            continue;
        }
        m_scannedFrames += info.samplesPerFrame;
        // The position may land past the bytes received: a frame counts as soon as its header is
        // here, and the scan goes on after it when more data has come.
        m_scanPosition = int32_t(std::min<int64_t>(int64_t(m_scanPosition) + info.frameBits / 8, INT32_MAX));
    }
    if (m_mp3Rate == 0)
        return 0;
    if (m_mp3Rate == 44100)
        return m_scannedFrames;
    // Rounded up to whole frames. At 22050 Hz, 57600 scanned frames become 115200.
    return int64_t(std::ceil(double(m_scannedFrames) * 44100.0 / m_mp3Rate));
}

// Takes over a buffer of 4-byte frames. frameCount must not exceed 536870911, or the byte length
// no longer fits int32_t.
void SoundObject::adoptPcm(std::unique_ptr<uint8_t[]> frames, int32_t frameCount)
{
    releaseData();
    m_data = std::move(frames);
    m_dataLength = m_dataCapacity = frameCount * 4;
    m_record.format = 0x0f;
    m_record.sampleCount = frameCount;
    m_record.data = m_data.get();
    m_record.dataLength = m_dataLength;
    m_record.complete = 1;
    m_startDeferred = false;
}

double SoundObject::lengthMs()
{
    if (m_record.sampleCount != INT32_MAX) {
        // For MP3 loaded from bytes the count is already at 44100 Hz. Otherwise it is in the
        // sound's own rate and is shifted up: 22050 frames with a shift of 1 become 44100, which
        // is 1000 ms.
        if (m_mp3Rate)
            return m_record.sampleCount * 1000.0 / 44100.0;
        return double(int64_t(m_record.sampleCount) << soundRateShift(m_record.format)) / kFramesPerMillisecond;
    }
    // A finished sound that still has no count, or one whose format is not known yet, has length
    // 0. Past this point the load is running, and the result grows with the bytes.
    if (m_record.format == 0 || m_record.complete || m_mp3Rate == 0)
        return 0;
    const int64_t frames = scanFrames();
    // Older content counted in the file's own rate.
    if (m_creatorVersion < 10)
        return double(frames) * 1000.0 / m_mp3Rate;
    return double(frames) / kFramesPerMillisecond;
}

razuvez::Atom SoundObject::id3Info()
{
    PlayerToplevel* top = PlayerToplevel::from(toplevel());
    razuvez::VmCore* vm = core();
    razuvez::VmObject* infoClass = top->apiClass(classes::zephyl_media_ID3Info);
    razuvez::Atom argv[1] = {infoClass->toAtom()};
    const razuvez::Atom info = infoClass->construct(0, argv);
    // The sound's own buffer is read from its first byte, because the record's data starts after a
    // leading tag and would hide it. Without such a buffer the record's bytes in the movie are
    // read.
    const uint8_t* bytes = m_data ? m_data.get() : m_record.data;
    const int32_t length = m_data ? m_dataLength : m_record.dataLength;
    if (!bytes)
        return info;
    const auto set = [&](const std::string& name, razuvez::Atom value) {
        top->setPublicProperty(info, vm->internUtf8(name.data(), int32_t(name.size())), value);
    };
    const auto text = [&](const std::string& value) { return vm->newStringFromUtf8CString(value.c_str())->toAtom(); };
    // The trailer's fields are set first, so where a frame has the same property name, the frame's
    // value stays.
    if (soundCodec(m_record.format) == kSoundCodecMp3) {
        for (const Id3Field& field : Id3Reader::readTrailer(bytes, length))
            set(field.name, text(field.text));
    }
    razuvez::ArrayObject* comments = nullptr;
    for (const Id3Field& frame : Id3Reader::readFrames(bytes, length)) {
        if (const char* property = id3PropertyOf(frame.name))
            set(property, text(frame.text));
        // There can be several comment frames. "comment" ends up with the text of the last one,
        // while "COMM" becomes an array of all of them, set after the loop.
        if (frame.name == "COMM") {
            if (!comments)
                comments = razuvez::ArrayClass::of(top)->newArray(1);
            const razuvez::Atom value = text(frame.text);
            comments->push(&value, 1);
        } else {
            set(frame.name, text(frame.text));
        }
    }
    if (comments)
        set("COMM", comments->toAtom());
    return info;
}

double SoundObject::extract(razuvez::ByteArrayObject* target, double length, double startPosition)
{
    // Written as !(length > 0) so that NaN is turned away together with zero and negative lengths.
    if (!target || !m_record.data || !isKnownSoundFormat(m_record.format) || !(length > 0))
        return 0;
    // A negative start continues where the last call stopped. NaN, and starts from 2147483648 on,
    // begin at 0.
    const double wantedStart = startPosition < 0 ? double(m_extractPosition) : startPosition;
    const int64_t start = wantedStart >= 0 && wantedStart < 2147483648.0 ? int64_t(wantedStart) : 0;
    const int64_t count = int64_t(std::min(length, double(INT32_MAX)));
    // A decoder already standing at the wanted frame is reused, which makes consecutive calls
    // cheap. Otherwise it is opened again from the beginning, and the frames before the start are
    // decoded into nothing; if the sound ends earlier, the position is where it ended.
    if (!m_extractDecoder || m_extractPosition != start) {
        if (!m_extractDecoder)
            m_extractDecoder = createSoundDecoder(nullptr, soundCodec(m_record.format));
        if (!m_extractDecoder)
            return 0;
        m_extractDecoder->open(&m_record, true, false);
        m_extractPosition = start > 0 ? m_extractDecoder->decode(nullptr, int32_t(start), 0) : 0;
    }
    // Four bytes per frame hold the widest case, two 16-bit channels.
    if (!m_extractBuffer)
        m_extractBuffer = std::make_unique<uint8_t[]>(size_t(kExtractChunkFrames) * 4);
    const int32_t shift = soundRateShift(m_record.format);
    const int32_t factor = 1 << shift;
    const bool stereo = soundIsStereo(m_record.format);
    const bool wide = soundIs16Bit(m_record.format);
    razuvez::DataOutput& out = target->stream();
    // The length counts frames at 44100 Hz, the decoder gives frames at the sound's own rate. A
    // request for 4096 at half rate decodes 2048 and writes each twice. A remainder is dropped, so
    // 3 frames asked at that rate give 2.
    int64_t left = count / factor;
    int64_t decoded = 0;
    while (left > 0) {
        const int32_t chunk = int32_t(std::min<int64_t>(left, kExtractChunkFrames));
        const int32_t got = m_extractDecoder->decode(m_extractBuffer.get(), chunk, 0);
        if (got <= 0)
            break;
        m_extractPosition += got;
        for (int32_t i = 0; i < got; ++i) {
            float channel[2];
            for (int32_t c = 0; c < 2; ++c) {
                // A mono frame has one sample, which both output channels read.
                const int32_t index = i * (stereo ? 2 : 1) + (stereo ? c : 0);
                // 8-bit samples are unsigned with 128 as silence: 0 becomes -32768, 128 becomes 0
                // and 255 becomes 32512.
                const int32_t sample = wide ? reinterpret_cast<const int16_t*>(m_extractBuffer.get())[index]
                                            : (int32_t(m_extractBuffer[size_t(index)]) << 8) - 32768;
                channel[c] = float(sample) * kSampleScale;
            }
            for (int32_t repeat = 0; repeat < factor; ++repeat) {
                out.writeFloat(channel[0]);
                out.writeFloat(channel[1]);
            }
        }
        decoded += got;
        left -= got;
    }
    return double(decoded << shift);
}

// There are no stored bytes to point at; the samples come through refillSampleData. Buffering
// stays set until the first delivery has reached the ring.
void SoundObject::becomeScriptFed(razuvez::ByteArrayObject* bytes)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_sampleDataBytes, bytes);
    m_record.buffering = 1;
    m_record.format = kScriptFedFormat;
    m_record.data = nullptr;
    m_record.dataLength = INT32_MAX;
    m_record.complete = 1;
}

// Asks script for samples until the ring has enough. False is returned only for a delivery of the
// wrong size; a short or empty one ends the sound normally and returns true.
bool SoundObject::refillSampleData(ScriptSampleRing& ring, int32_t mixerFrames)
{
    razuvez::String* type = core()->internCString("sampleData");
    std::vector<float> samples;
    // A listener may change the sound, and clearSource drops the byte array, so it is tested again
    // before each round.
    while (m_sampleDataBytes && ring.wantsData()) {
        razuvez::ByteArray& bytes = m_sampleDataBytes->byteArray();
        // From position 0, the position after the event tells how many bytes the listener wrote.
        bytes.setPosition(0);
        EventRaising::dispatchSampleDataEvent(this, type, false, false, m_sampleDataBytes->toAtom(),
                                              double(ring.deliveryPosition()));
        const uint32_t position = bytes.position();
        // A frame is two 4-byte floats, so 8-byte steps are whole frames. The limit applies to the
        // array's whole length, not just to what was written: 65536 bytes pass, more end the
        // sound.
        if (position % 8 != 0 || bytes.length() > kLongestDelivery) {
            ring.finish();
            return false;
        }
        if (position == 0) {
            ring.finish();
            break;
        }
        const int32_t frames = int32_t(position / 8);
        samples.resize(size_t(frames) * 2);
        bytes.setPosition(0);
        for (float& sample : samples)
            sample = m_sampleDataBytes->stream().readFloat();
        // Reading has moved the position by as much as was written; setting it again leaves the
        // array as the listener did.
        bytes.setPosition(position);
        ring.write(samples.data(), frames, mixerFrames);
        m_record.buffering = 0;
        // 2047 frames are 16376 bytes, so they are still played and then end the sound, while 2048
        // frames let the loop go on.
        if (int32_t(position) < kFullChunkBytes) {
            ring.finish();
            break;
        }
    }
    return true;
}


// ---- A URL load --------------------------------------------------------------------------

void SoundObject::loadUrl(URLRequestObject* request, bool checkPolicyFile, double bufferTime, razuvez::MethodEnv* env)
{
    PlayerToplevel* top = PlayerToplevel::from(toplevel());
    URLRequestState& state = request->stateForLoad(env);
    // The checks that can throw come before any change to the record, the buffering state or the
    // content's context, so a refused load leaves these as they were.
    if (state.digest())
        toplevel()->throwIOError(kErrDigest);
    // A call that threw further down leaves its request in this member, so it starts empty here.
    m_loadRequest = URLStreamLoadRequest();
    RequestErrors::raiseIf(env, RequestErrors::failure(env, URLStreamLoadRequest::fromState(state, m_loadRequest)));
    SecurityContext* context = top->currentSecurityContext();
    CorePlayer* player = top->playerCore()->player();
    player->resolveUrl(m_loadRequest.url.c_str(), context, m_loadUrl);
    const int32_t verdict = player->checkUrlAccess(m_loadUrl.url().text(), context, CorePlayer::kAccessSound,
                                                   m_loadRequest.isUploadPost());
    if (verdict != CorePlayer::kUrlAccessAllowed)
        top->throwSecurityError(verdict, "Sound.load", context->rootUrlRecord().url().text(), m_loadUrl.url().text());
    m_loader = SoundLoader::open(*player, *this, context, m_loadUrl, m_loadRequest, checkPolicyFile,
                                 URLRequestDefaultsClass::of(env->toplevel())->state().loginFinder());
    m_loadRequest = URLStreamLoadRequest();
    if (!m_loader) {
        m_loadUrl.clear();
        toplevel()->throwIOError(kErrNoStream);
    }
    // Nothing is loaded yet, so the first buffering ends when the length reaches the buffer time
    // itself.
    m_bufferTime = m_bufferEnd = bufferTime;
    m_startDeferred = true;
    m_bytesToNextCheck = kBytesPerBufferingCheck;
    m_record.complete = 0;
    m_record.buffering = 1;
    // Provisional: the context follows the requested URL until responseUrlKnown replaces it with
    // that of the final one.
    TVgc::GC::writeBarrier(gc(), this, &m_contentContext,
                           player->securityContexts().contextForUrl(m_loadUrl, context->swfVersion()));
    m_loadUrl.clear();
    // Queued last, so the record and the buffering state are ready before the stream can deliver
    // anything.
    m_loader->queue();
}

// True if a load was running. The member is cleared before release, so the sound already counts as
// having no loader while the transfer is cancelled.
bool SoundObject::closeLoad()
{
    SoundLoader* loader = m_loader;
    if (!loader)
        return false;
    m_loader = nullptr;
    loader->release();
    return true;
}

// The comparison keeps a late call from an old loader from clearing a newer one.
void SoundObject::forgetLoader(SoundLoader* loader)
{
    if (m_loader == loader)
        m_loader = nullptr;
}

void SoundObject::dispatchSimple(const char* type)
{
    EventRaising::dispatchSimpleEvent(this, core()->internCString(type), false, false);
}

void SoundObject::dispatchProgress()
{
    razuvez::PseudoFrame frame(core(), kDeliveryFrame);
    EventRaising::dispatchProgressEvent(this, core()->internCString("progress"), false, false,
                                        uint64_t(m_bytesLoaded), uint64_t(m_bytesTotal));
}

// Unlike loadTotalLength this reports progress at once. A negative total, meaning no known length,
// becomes 0.
void SoundObject::announceTotal(int32_t total)
{
    m_bytesTotal = std::max(total, 0);
    dispatchProgress();
}

void SoundObject::loadOpened()
{
    razuvez::PseudoFrame frame(core(), kDeliveryFrame);
    dispatchSimple("open");
}

void SoundObject::responseUrlKnown(const char* responseUrl, const char* requestUrl)
{
    m_url = soundUrlOf(responseUrl, requestUrl);
    m_urlKnown = true;
    // Compares the URLs as requested and as answered, not m_url, which may have been cut or given
    // another query.
    m_redirectedAcrossDomains = hostOf(responseUrl) != hostOf(requestUrl);
    CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player();
    const int32_t version = m_contentContext ? m_contentContext->swfVersion() : 0;
    TVgc::GC::writeBarrier(gc(), this, &m_contentContext,
                           player->securityContexts().contextForUrl(UrlResolution::fromString(m_url.c_str(), nullptr),
                                                                    version));
}

// The length arrives with the response's head, before "open": the progress
// waits for the first bytes.
void SoundObject::loadTotalLength(int32_t total)
{
    m_bytesTotal = std::max(total, 0);
    if (m_bytesLoaded > 0)
        dispatchProgress();
}

// The bytes are in the buffer before the event, so a progress listener already sees the length
// they add. On false nothing was counted, and the loader ends the load.
bool SoundObject::loadData(const uint8_t* bytes, int32_t count)
{
    if (!appendCompressed(bytes, count))
        return false;
    m_bytesLoaded = int32_t(std::min<int64_t>(int64_t(m_bytesLoaded) + count, INT32_MAX));
    dispatchProgress();
    return true;
}

void SoundObject::loadComplete()
{
    // The final count is set first, so listeners of "complete" read the full length.
    finishCompressed();
    razuvez::PseudoFrame frame(core(), kDeliveryFrame);
    dispatchSimple("complete");
}

// The bytes that came are all the sound will have: channels playing it
// reach its end instead of waiting for more.
void SoundObject::endRecord()
{
    SoundMix* mixer = SoundMix::processMixer();
    std::optional<SoundMixerHold> hold;
    if (mixer)
        hold.emplace(*mixer);
    m_record.complete = 1;
    m_record.buffering = 0;
}

void SoundObject::loadFailed(const char* requestUrl)
{
    // The record is closed before the event, so listeners find a sound that no longer waits. The
    // bytes that came are kept.
    endRecord();
    razuvez::PseudoFrame frame(core(), kDeliveryFrame);
    EventRaising::dispatchIOErrorEventWithUrl(this, core()->internCString("ioError"), false, false, kErrStream,
                                              core()->newStringFromUtf8CString(requestUrl));
}

// The error's parameters keep this order: the requesting URL, then the target.
void SoundObject::loadRefused(int32_t errorId, const char* requesterUrl, const char* targetUrl)
{
    endRecord();
    EventRaising::dispatchSecurityErrorEvent(this, errorId, {core()->newStringFromUtf8CString(requesterUrl),
                                                             core()->newStringFromUtf8CString(targetUrl)});
}

} // namespace coreplayer::api
