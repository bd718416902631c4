#pragma once

// The native part of a script Sound: the sound record it plays and the
// bytes behind it (a movie's embedded sound, an MP3 file loaded from a URL
// or handed over in a byte array, PCM converted to 44100 Hz, or samples a
// script supplies through "sampleData" events), and the decoder extract
// reads with. A URL load's bytes are played while they arrive: the record
// follows them under the mixer's lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "api/events/EventDispatcherObject.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/media/sound/SoundData.h"
#include "player/net/UrlResolution.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class String;
} // namespace razuvez

namespace coreplayer {
class PlayerMovie;
class ScriptSampleRing;
class SecurityContext;
class SoundDecoder;
struct CSoundChannel;
struct SCharacter;
struct SwfDataBlock;
} // namespace coreplayer

namespace coreplayer::api {

class SoundLoader;
class URLRequestObject;

class SoundObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kExtractChunkFrames = 2048;

    SoundObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SoundObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void setCreator(SecurityContext* context, const PlayerMovie* movie, int32_t swfVersion);
    SecurityContext* creatorContext() const { return m_creatorContext; }
    // Only compared, never read: the movie may have gone.
    const PlayerMovie* creatorMovie() const { return m_creatorMovie; }
    SecurityContext* contentContext() const { return m_contentContext; }
    int32_t creatorVersion() const { return m_creatorVersion; }
    SoundData& record() { return m_record; }
    bool startDeferred() const { return m_startDeferred; }

    // A load, encoded data or a script feed already happened.
    bool hasSource() const;
    SoundLoader* loader() const { return m_loader; }
    bool hasEncodedData() const { return m_record.data != nullptr; }
    bool isScriptFed() const { return m_sampleDataBytes != nullptr; }

    // Back to an empty sound, before a byte array's bytes replace the old.
    void clearSource();
    // A movie's sound character (its bytes from the format byte on), whose
    // bytes stay valid while the sound lives.
    void adoptCharacter(const SCharacter& character, SecurityContext* movieContext);
    // Bytes of an MP3 file: the tag at the start is passed over and the
    // frames counted, "id3" told for a tag of version 3 or 4; false when
    // the buffer cannot grow.
    bool appendCompressed(const uint8_t* bytes, int32_t count);
    // The file is whole: its frames are counted, and "id3" is told for a
    // trailing tag.
    void finishCompressed();
    // PCM at 44100 Hz, stereo 16-bit, that the sound now owns.
    void adoptPcm(std::unique_ptr<uint8_t[]> frames, int32_t frameCount);
    void setLoadedBytes(int32_t count) { m_bytesLoaded = m_bytesTotal = count; }
    // Announces the byte array's length as a load's total ("progress").
    void announceTotal(int32_t total);

    // ---- A URL load ----------------------------------------------------------------------

    // The request's load, raising what script sees at once: 2042 for a
    // digest, the request's own refusals, the access rule's SecurityError,
    // 2029 when no stream can be had.
    void loadUrl(URLRequestObject* request, bool checkPolicyFile, double bufferTime, razuvez::MethodEnv* env);
    // Cancels the load; false when none runs.
    bool closeLoad();
    void forgetLoader(SoundLoader* loader);
    // Null until the load's response names its URL.
    const std::string* url() const { return m_urlKnown ? &m_url : nullptr; }
    bool redirectedAcrossDomains() const { return m_redirectedAcrossDomains; }

    // What the loader tells, on the player's thread.
    void loadOpened();
    void responseUrlKnown(const char* responseUrl, const char* requestUrl);
    void loadTotalLength(int32_t total);
    // False when the bytes cannot be kept.
    bool loadData(const uint8_t* bytes, int32_t count);
    void loadComplete();
    void loadFailed(const char* requestUrl);
    void loadRefused(int32_t errorId, const char* requesterUrl, const char* targetUrl);

    double lengthMs();
    // The ID3 fields of the encoded data.
    razuvez::Atom id3Info();
    // Decoded frames as float pairs at 44100 Hz into the target; the number
    // of 44100 Hz frames written.
    double extract(razuvez::ByteArrayObject* target, double length, double startPosition);

    // The first play of a script-fed sound makes its byte array.
    void becomeScriptFed(razuvez::ByteArrayObject* bytes);
    razuvez::ByteArrayObject* sampleDataBytes() const { return m_sampleDataBytes; }
    // Asks the listeners for samples while the ring has room. False, with
    // the ring finished, for a delivery that is no whole number of frames or
    // too long: the caller raises RangeError 2004 once it is out of the
    // mixer.
    bool refillSampleData(ScriptSampleRing& ring, int32_t mixerFrames);

private:
    static constexpr int32_t kBytesPerBufferingCheck = 2304;

    int64_t scanFrames();
    // True when a start tag of version 3 or 4 was found.
    bool findFormat();
    void releaseData();
    bool appendUnderMixerLock(const uint8_t* bytes, int32_t count, bool& startTagFound);
    void updateBuffering(int32_t count);
    void rearmBuffering();
    void dispatchProgress();
    void dispatchSimple(const char* type);
    void endRecord();

    SoundData m_record;
    std::unique_ptr<uint8_t[]> m_data;
    int32_t m_dataLength = 0;
    int32_t m_dataCapacity = 0;
    SwfDataBlock* m_movieBlock = nullptr;
    int32_t m_scanPosition = 0;
    int64_t m_scannedFrames = 0;
    bool m_startDeferred = false;
    int32_t m_mp3Rate = 0;
    int32_t m_dataStart = 0;
    int32_t m_bytesLoaded = 0;
    int32_t m_bytesTotal = 0;
    SecurityContext* m_creatorContext = nullptr;
    SecurityContext* m_contentContext = nullptr;
    const PlayerMovie* m_creatorMovie = nullptr;
    int32_t m_creatorVersion = 0;
    int64_t m_extractPosition = 0;
    std::unique_ptr<SoundDecoder> m_extractDecoder;
    std::unique_ptr<uint8_t[]> m_extractBuffer;
    razuvez::ByteArrayObject* m_sampleDataBytes = nullptr;
    SoundLoader* m_loader = nullptr;
    // What a load works with, members so that a refusal raised meanwhile
    // leaves nothing behind.
    URLStreamLoadRequest m_loadRequest;
    UrlResolution m_loadUrl;
    double m_bufferTime = 1000;
    double m_bufferEnd = 1000;
    int32_t m_bytesToNextCheck = kBytesPerBufferingCheck;
    std::string m_url;
    bool m_urlKnown = false;
    bool m_redirectedAcrossDomains = false;
};

} // namespace coreplayer::api
