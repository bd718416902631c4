// The older engine's Sound loading an MP3 file lame encoded from a
// loopback server into a hidden level of the player: onLoad when the file
// is whole, its bytes and duration read from the level, a new load
// replacing the level, and a policy check that never stops the load but
// whose refusal keeps the file's tags from the movie.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LevelStage.h"
#include "LoopbackHttpServer.h"
#include "player/core/PlayerFixture.h"
#include "player/core/legacy/EngineLoadTargets.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/PlayerLoaderHost.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerSeams.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/media/sound/OlderSoundNatives.h"
#include "player/media/sound/OlderSoundRecord.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/player/media/sound/SoundOutputDouble.h"
#include "tests/vm/gc/HeldObjects.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace loopback_sounds {

using vyr::LoopbackHttpServer;
using Natives = OlderSoundNatives;

std::vector<std::string> g_heard;

std::string textOf(CorePlayer& player, ScriptAtom value)
{
    if (value.isUndefined())
        return "(undefined)";
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

void heardId3(NativeCallInfo* call)
{
    g_heard.push_back("onID3 " + textOf(*call->player, call->argc > 0 ? call->args[0] : ScriptAtom::undefined()));
}

void heardLoad(NativeCallInfo* call)
{
    g_heard.push_back("onLoad " + textOf(*call->player, call->argc > 0 ? call->args[0] : ScriptAtom::undefined()));
}

void heardComplete(NativeCallInfo*) { g_heard.push_back("onSoundComplete"); }

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fixture(const char* name) { return fileText(std::string(VYR_MP3_FIXTURES) + "/" + name + ".mp3"); }

// The frames mutagen read from a tagged fixture, as "ID=text" fields.
std::vector<std::string> judgedFrames(const std::string& name)
{
    std::ifstream in(std::string(VYR_ID3_FIXTURES) + "/expected.txt");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.front() == name)
            return {fields.begin() + 1, fields.end()};
    }
    return {};
}

// The text of the frame in the judge's fields; empty without one.
std::string judged(const std::vector<std::string>& frames, const std::string& id)
{
    for (const std::string& field : frames) {
        if (field.rfind(id + "=", 0) == 0)
            return field.substr(id.size() + 1);
    }
    return "";
}

// lame's tagged tone as a movie's library sound exported as "song": one
// second of 22.05 kHz mono 16-bit MP3 (format 0x2A), the file's bytes,
// tag first, as its data.
std::string taggedSongMovie(const std::string& mp3)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string description = "movie version 8 rate 10\nsound 7 raw format 42 samples 22050 hex:";
    for (const unsigned char byte : mp3) {
        description += kDigits[byte >> 4];
        description += kDigits[byte & 15];
    }
    description += "\nexport 7 \"song\"\nframe\n";
    const std::vector<uint8_t> movie = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("song.swfd", description, VYR_ID3_FIXTURES).movie);
    return {movie.begin(), movie.end()};
}

// The process mixer on an output without a device, which the test drives
// buffer by buffer, with the player's link to it for the sound completions.
class DrivenMixer {
public:
    DrivenMixer()
    {
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
        PlayerSoundMixer::install(&SoundMixPlayerLink::instance());
    }
    ~DrivenMixer()
    {
        if (SoundMix* mixer = SoundMix::processMixer())
            mixer->stopAll();
        PlayerSoundMixer::install(nullptr);
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
    }
    DrivenMixer(const DrivenMixer&) = delete;
    DrivenMixer& operator=(const DrivenMixer&) = delete;

    // The left half of the next buffers the mixer makes, appended to what it made before.
    const std::vector<int16_t>& mix(int32_t buffers)
    {
        std::vector<int16_t> out(2 * SoundMix::kBufferFrames);
        for (int32_t i = 0; i < buffers; ++i, ++m_buffers) {
            SoundMix::ensureAudioOutput().mixBuffer(m_buffers % 2, out.data());
            for (int32_t frame = 0; frame < SoundMix::kBufferFrames; ++frame)
                m_left.push_back(out[2 * size_t(frame)]);
        }
        return m_left;
    }

private:
    std::vector<int16_t> m_left;
    int32_t m_buffers = 0;
};

// ffmpeg's decoding of a mono fixture, as 16-bit samples.
std::vector<int16_t> judgedSamples(const char* name)
{
    const std::string raw = fileText(std::string(VYR_MP3_FIXTURES) + "/" + name + ".ffmpeg.raw");
    std::vector<int16_t> samples(raw.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8);
    return samples;
}

// The signal-to-noise ratio in dB of what the mixer played from the lag on
// against the judge's samples from the start, over the first count of them.
double snrDb(const std::vector<int16_t>& played, const std::vector<int16_t>& judged, size_t count, size_t lag = 0)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < count && i + lag < played.size() && i < judged.size(); ++i) {
        const double error = double(played[i + lag]) - judged[i];
        signal += double(judged[i]) * judged[i];
        noise += error * error;
    }
    return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

// An ID3 version 1 record: "TAG", title, artist and album of 30 bytes, the
// year of 4, a comment of 30 and the genre byte.
std::string id3v1Record(const std::string& title, const std::string& year)
{
    std::string record = "TAG";
    for (const std::string& field : {title, std::string("V1 Artist"), std::string("V1 Album")})
        record += field + std::string(30 - field.size(), '\0');
    record += year;
    record += std::string(30, '\0');
    record += '\x0c';
    return record;
}

class MovieScope : public ExecutionScope {
public:
    explicit MovieScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// Gives every check it is handed the same verdict, noting the target it
// was asked for.
class VerdictPolicyChecks : public PolicyFileChecks {
public:
    explicit VerdictPolicyChecks(bool verdict) : m_verdict(verdict) {}
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        targets.push_back(request.targetUrl().text());
        request.complete(m_verdict);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}

    std::vector<std::string> targets;

private:
    bool m_verdict;
};

class OlderSoundLoadingServerTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        kept.emplace(gc);
        g_heard.clear();
        loaderHost.emplace(*player);
        engine.emplace(*player);
        player->loading().loaderHost = &*loaderHost;
        player->loading().legacyTargets = &*engine;
        movie = kept->hold(player->securityContexts().createContext(
            UrlResolution::fromString(server.url("/movie.swf").c_str(), nullptr), kSandboxRemote, 8, false, false));
        running.emplace(movie);
        player->setExecutionScope(&*running);
    }
    void TearDown() override
    {
        player->seams().policyFileChecks = nullptr;
        levels.reset();
        player->doUrlRequests(true);
        kept.reset();
        player->setExecutionScope(nullptr);
        PlayerFixture::TearDown();
    }
    ScriptObject* newObject() { return kept->hold(ScriptObject::create(*player, 0)); }
    // A Sound of the target whose prototype is a plain object, as the class
    // gives it, with an onLoad and an onID3 that note what they hear.
    ScriptObject* newSound(std::vector<ScriptAtom> target = {})
    {
        ScriptObject* sound = newObject();
        sound->setPrototype(ScriptAtom::fromObject(newObject()), 0);
        call(sound, Natives::kConstruct, std::move(target), true);
        const std::pair<const char*, NativeDispatcher> handlers[] = {
            {"onLoad", heardLoad}, {"onID3", heardId3}, {"onSoundComplete", heardComplete}};
        for (const auto& [name, handler] : handlers) {
            ScriptObject* function = newObject();
            function->setCallHandler(handler);
            sound->setVariable(player->internAtom(name), ScriptAtom::fromObject(function), 0);
        }
        return sound;
    }
    // The tag object's fields hold the frames the judge read.
    void expectJudgedTags(ScriptAtom tags, const std::vector<std::string>& frames)
    {
        ASSERT_NE(tags.asObject(), nullptr);
        const auto tag = [&](const char* name) {
            ScriptVariable* record = tags.asObject()->findVariableByMovie(player->internAtom(name));
            return record ? textOf(*player, record->value.seen()) : std::string("(missing)");
        };
        EXPECT_EQ(tag("songname"), judged(frames, "TIT2"));
        EXPECT_EQ(tag("artist"), judged(frames, "TPE1"));
        EXPECT_EQ(tag("album"), judged(frames, "TALB"));
        EXPECT_EQ(tag("track"), judged(frames, "TRCK"));
        EXPECT_EQ(tag("comment"), judged(frames, "COMM"));
    }
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = ScriptAtom::fromObject(self);
        info.methodIndex = method;
        Natives::dispatch(&info);
        return info.result;
    }
    std::string read(ScriptObject* sound, uint32_t method) { return textOf(*player, call(sound, method)); }
    ScriptAtom text(const std::string& value) { return ScriptAtom::fromUtf8(*player, value.c_str(), 8); }
    const OlderSoundRecord& recordOf(ScriptObject* sound)
    {
        return *static_cast<const OlderSoundRecord*>(sound->nativeData());
    }
    bool heard(size_t count)
    {
        return eventually([&] {
            player->serviceAsync(50);
            return g_heard.size() >= count;
        });
    }

    LoopbackHttpServer server;
    std::optional<TVgc::HeldObjects> kept;
    std::optional<PlayerLoaderHost> loaderHost;
    std::optional<EngineLoadTargets> engine;
    SecurityContext* movie = nullptr;
    std::optional<MovieScope> running;
    std::optional<LevelStage> levels;
};

TEST_F(OlderSoundLoadingServerTest, ALoadedFileReportsItsBytesAndDurationFromItsLevel)
{
    const std::string mp3 = fixture("mono-44100");
    ASSERT_GT(mp3.size(), 1000u);
    server.respondAlways(LoopbackHttpServer::response(200, mp3, "Content-Type: audio/mpeg\r\n"));
    ScriptObject* sound = newSound();
    EXPECT_EQ(read(sound, Natives::kBytesLoaded), "(undefined)") << "nothing loaded";
    call(sound, Natives::kLoadSound, {text(server.url("/tone.mp3")), ScriptAtom::fromBool(false)});
    const int32_t level = recordOf(sound).loadId;
    EXPECT_GE(level, PlayerLoadState::kFirstImportLevel) << "a hidden level";
    EXPECT_EQ(recordOf(sound).soundId, 1);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(g_heard, std::vector<std::string>{"onLoad true"});
    ASSERT_NE(player->soundMovieAtLevel(level), nullptr);
    EXPECT_EQ(read(sound, Natives::kBytesLoaded), std::to_string(mp3.size()));
    EXPECT_EQ(read(sound, Natives::kBytesTotal), std::to_string(mp3.size()));
    // One second of tone; lame's delay and padding add at most two frames
    // of 1152 samples (52 ms).
    const int32_t duration = std::stoi(read(sound, Natives::kDuration));
    EXPECT_GE(duration, 1000);
    EXPECT_LE(duration, 1053);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/tone.mp3");

    // A second load takes a new level; the first one goes.
    call(sound, Natives::kLoadSound, {text(server.url("/again.mp3"))});
    EXPECT_EQ(player->soundMovieAtLevel(level), nullptr);
    EXPECT_NE(recordOf(sound).loadId, level);
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(g_heard.back(), "onLoad true");
    EXPECT_NE(player->soundMovieAtLevel(recordOf(sound).loadId), nullptr);
}

// A streaming load's level holds a frame per MP3 frame; start seeks it to
// the frame before the offset's and plays it from there, also backwards.
TEST_F(OlderSoundLoadingServerTest, AStreamingStartSeeksItsLevel)
{
    server.respondAlways(LoopbackHttpServer::response(200, fixture("mono-44100"), "Content-Type: audio/mpeg\r\n"));
    ScriptObject* sound = newSound();
    call(sound, Natives::kLoadSound, {text(server.url("/tone.mp3")), ScriptAtom::fromBool(true)});
    ASSERT_TRUE(heard(1));
    ASSERT_EQ(g_heard, std::vector<std::string>{"onLoad true"});
    ScriptPlayer* level = player->soundMovieAtLevel(recordOf(sound).loadId);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->payloadKind(), ScriptPlayer::kDataMp3Stream);
    // A 44.1 kHz MPEG-1 frame holds 1152 samples.
    EXPECT_NEAR(level->frameInterval(), 1152 * 1000.0 / 44100, 0.01);
    for (const double offset : {0.5, 0.2, 0.0}) {
        SCOPED_TRACE(offset);
        call(sound, Natives::kStart, {ScriptAtom::fromDouble(*player, offset)});
        EXPECT_EQ(level->currentFrame(), Natives::streamStartFrame(offset, level->frameInterval(), level->frameCount()));
        EXPECT_TRUE(level->isPlaying());
    }
    EXPECT_EQ(level->currentFrame(), 0);
    call(sound, Natives::kStart, {ScriptAtom::fromDouble(*player, 0.5)});
    EXPECT_EQ(level->currentFrame(), 18) << "500 ms are 19.1 frames of 26.1 ms";
}

// An answer that holds no sound is no loaded sound, whatever its status.
TEST_F(OlderSoundLoadingServerTest, AnAnswerWithoutASoundIsAFailedLoad)
{
    server.respondAt("/page.mp3", LoopbackHttpServer::response(200, "<html>moved</html>"));
    for (const char* path : {"/missing.mp3", "/page.mp3"}) {
        SCOPED_TRACE(path);
        g_heard.clear();
        ScriptObject* sound = newSound();
        call(sound, Natives::kLoadSound, {text(server.url(path))});
        ASSERT_TRUE(heard(1));
        EXPECT_EQ(g_heard, std::vector<std::string>{"onLoad false"});
        EXPECT_EQ(read(sound, Natives::kDuration), "(undefined)");
    }
}

// lame's tagged tone: onID3 once with the frames mutagen reads, before
// onLoad, and a duration within the encoder's delay and padding of the
// tag's length.
TEST_F(OlderSoundLoadingServerTest, ATaggedFileTellsItsTagsOnceThenLoads)
{
    const std::string mp3 = fileText(std::string(VYR_ID3_FIXTURES) + "/song-v2.4.mp3");
    const std::vector<std::string> frames = judgedFrames("song-v2.4.mp3");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(frames.empty());
    server.respondAlways(LoopbackHttpServer::response(200, mp3));
    ScriptObject* sound = newSound();
    call(sound, Natives::kLoadSound, {text(server.url("/song.mp3"))});
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onID3 true", "onLoad true"}));
    expectJudgedTags(call(sound, Natives::kId3), frames);
    const int32_t length = std::stoi(judged(frames, "TLEN"));
    const int32_t duration = std::stoi(read(sound, Natives::kDuration));
    // At 22.05 kHz a frame holds 576 samples (26 ms); lame's delay and
    // padding stay under three of them.
    EXPECT_GE(duration, length);
    EXPECT_LE(duration, length + 3 * 26);
}

// The other host's policy file decides whether the movie reads the file's
// tags, never whether the file loads and plays.
TEST_F(OlderSoundLoadingServerTest, APolicyCheckNeverStopsTheLoadButARefusalKeepsTheTags)
{
    LoopbackHttpServer other(nullptr, "127.0.0.2");
    other.respondAlways(LoopbackHttpServer::response(200, fileText(std::string(VYR_ID3_FIXTURES) + "/song-v2.4.mp3")));
    for (const bool verdict : {false, true}) {
        SCOPED_TRACE(verdict ? "allowed" : "refused");
        g_heard.clear();
        VerdictPolicyChecks checks(verdict);
        player->seams().policyFileChecks = &checks;
        ScriptObject* sound = newSound();
        call(sound, Natives::kSetCheckPolicyFile, {ScriptAtom::fromBool(true)});
        call(sound, Natives::kLoadSound, {text(other.url("/song.mp3"))});
        EXPECT_EQ(checks.targets, std::vector<std::string>{other.url("/song.mp3")});
        ASSERT_TRUE(heard(verdict ? 2 : 1));
        player->serviceAsync(50);
        if (verdict) {
            EXPECT_EQ(g_heard, (std::vector<std::string>{"onID3 true", "onLoad true"}));
            EXPECT_NE(call(sound, Natives::kId3).asObject(), nullptr);
        } else {
            EXPECT_EQ(g_heard, std::vector<std::string>{"onLoad true"}) << "loaded, but no tags told";
            EXPECT_TRUE(call(sound, Natives::kId3).isUndefined()) << "the tags stay refused";
        }
        EXPECT_NE(read(sound, Natives::kDuration), "(undefined)") << "the sound itself plays";
        player->seams().policyFileChecks = nullptr;
    }
    EXPECT_EQ(other.requests().size(), 2u);
}

// The whole way: a movie the movie tools made around lame's tagged tone,
// served by the loopback server into a level, whose exported sound a Sound
// of that level attaches: "onID3" once, the frames mutagen reads, and the
// clip's length within a frame; then a Sound that loads the file itself
// hears its tag and onLoad(true).
TEST_F(OlderSoundLoadingServerTest, ALevelsEmbeddedTaggedSoundAndItsFileTellTheirTags)
{
    const std::string mp3 = fileText(std::string(VYR_ID3_FIXTURES) + "/song-v2.4.mp3");
    const std::vector<std::string> frames = judgedFrames("song-v2.4.mp3");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(frames.empty());
    server.respondAt("/song.swf", LoopbackHttpServer::response(200, taggedSongMovie(mp3)));
    server.respondAt("/song.mp3", LoopbackHttpServer::response(200, mp3, "Content-Type: audio/mpeg\r\n"));
    levels.emplace(*player, *kept, movie);
    auto request = std::make_unique<URLRequest>(*player);
    request->url = server.url("/song.swf");
    request->flags = URLRequest::kTargetIsPath;
    request->target = "_level5";
    request->securityContext = movie;
    ASSERT_TRUE(player->queueUrlRequest(request.release()));
    ASSERT_TRUE(eventually([&] {
        player->doUrlRequests(false);
        player->serviceAsync(50);
        const ScriptPlayer* level = player->movieAtLevel(5);
        return level && level->loadedComplete();
    }));
    // The level's first frame defines its sound, as script would find it.
    player->frameTimer().movieRunning = true;
    player->doPlay(false);
    ASSERT_NE(player->findTarget(nullptr, "_level5"), nullptr);

    ScriptObject* embedded = newSound({text("_level5")});
    call(embedded, Natives::kAttachSound, {text("song")});
    EXPECT_EQ(g_heard, std::vector<std::string>{"onID3 true"}) << "told once, as the sound is attached";
    expectJudgedTags(call(embedded, Natives::kId3), frames);
    // A frame of 576 samples at 22.05 kHz lasts 26 ms.
    EXPECT_NEAR(std::stoi(read(embedded, Natives::kDuration)), std::stoi(judged(frames, "TLEN")), 26);

    g_heard.clear();
    ScriptObject* loaded = newSound();
    call(loaded, Natives::kLoadSound, {text(server.url("/song.mp3"))});
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onID3 true", "onLoad true"}));
    expectJudgedTags(call(loaded, Natives::kId3), frames);
}

// A file loaded as an event sound plays from its level when the Sound
// starts it: what the mixer plays is ffmpeg's decoding of the file, and the
// sound's end calls onSoundComplete once, at the player's completions.
TEST_F(OlderSoundLoadingServerTest, ALoadedEventSoundPlaysToItsEndForItsSound)
{
    DrivenMixer mixer;
    server.respondAlways(LoopbackHttpServer::response(200, fixture("mono-44100"), "Content-Type: audio/mpeg\r\n"));
    ScriptObject* sound = newSound();
    call(sound, Natives::kLoadSound, {text(server.url("/tone.mp3")), ScriptAtom::fromBool(false)});
    ASSERT_TRUE(heard(1));
    ASSERT_EQ(g_heard, std::vector<std::string>{"onLoad true"});
    call(sound, Natives::kStart);
    const std::vector<int16_t> judged = judgedSamples("mono-44100");
    // The decoder leaves the file's last frame of 1152 samples.
    const std::vector<int16_t>& played = mixer.mix(int32_t(judged.size() / SoundMix::kBufferFrames) + 2);
    EXPECT_GE(snrDb(played, judged, judged.size() - 1152), 40.0);
    EXPECT_EQ(g_heard, std::vector<std::string>{"onLoad true"}) << "told at the completions, not by the mixer";
    player->sendSoundCompletions();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onLoad true", "onSoundComplete"}));
    mixer.mix(4);
    player->sendSoundCompletions();
    EXPECT_EQ(g_heard.size(), 2u) << "once";

    // A sound stopped by script did not end by itself.
    call(sound, Natives::kStart);
    mixer.mix(2);
    call(sound, Natives::kStop);
    mixer.mix(2);
    player->sendSoundCompletions();
    EXPECT_EQ(g_heard.size(), 2u);
}

// A file loaded as a streaming sound plays through its level's stream
// blocks, as ffmpeg decodes it, when the Sound starts it; the level
// passing its last frame ends the stream for the Sound, which hears
// onSoundComplete.
TEST_F(OlderSoundLoadingServerTest, ALoadedStreamPlaysToItsEndForItsSound)
{
    DrivenMixer mixer;
    levels.emplace(*player, *kept, movie);
    server.respondAlways(LoopbackHttpServer::response(200, fixture("mono-44100"), "Content-Type: audio/mpeg\r\n"));
    ScriptObject* sound = newSound();
    call(sound, Natives::kLoadSound, {text(server.url("/tone.mp3")), ScriptAtom::fromBool(true)});
    ASSERT_TRUE(heard(1));
    ScriptPlayer* level = player->soundMovieAtLevel(recordOf(sound).loadId);
    ASSERT_NE(level, nullptr);
    call(sound, Natives::kStart);
    player->frameTimer().movieRunning = true;
    // The first frame's block starts the stream; the pump reads ahead of the frames.
    player->doPlay(false);
    const std::vector<int16_t> judged = judgedSamples("mono-44100");
    const std::vector<int16_t>& played = mixer.mix(int32_t(judged.size() / SoundMix::kBufferFrames) + 3);
    // The block of zeros the converter puts before the first frame is
    // heard as the first buffer's silence.
    EXPECT_GE(snrDb(played, judged, judged.size() - 1152, SoundMix::kBufferFrames), 40.0);

    const int32_t frames = level->framesLoaded();
    for (int32_t tick = 0; tick < frames && g_heard.size() < 2; ++tick) {
        player->doPlay(false);
        mixer.mix(1);
    }
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onLoad true", "onSoundComplete"}));

    // Stopped by script, the stream did not end by itself.
    g_heard.clear();
    call(sound, Natives::kStart);
    player->doPlay(false);
    mixer.mix(2);
    call(sound, Natives::kStop);
    player->doPlay(false);
    mixer.mix(2);
    player->sendSoundCompletions();
    EXPECT_TRUE(g_heard.empty());
}

// A tagged file loaded as a streaming sound tells its tags as they pass:
// the version 2 tag from the stream's first chunk, the version 1 record
// from the last bytes the stream holds; the id3 object joins both, the
// version 2 frames over the record's fields.
TEST_F(OlderSoundLoadingServerTest, AStreamedTaggedFileTellsItsTagFromItsStartAndItsRecordFromItsEnd)
{
    const std::string mp3 = fileText(std::string(VYR_ID3_FIXTURES) + "/song-v2.4.mp3");
    const std::vector<std::string> frames = judgedFrames("song-v2.4.mp3");
    ASSERT_FALSE(mp3.empty());
    server.respondAlways(LoopbackHttpServer::response(200, mp3 + id3v1Record("V1 Title", "1999")));
    ScriptObject* sound = newSound();
    call(sound, Natives::kLoadSound, {text(server.url("/song.mp3")), ScriptAtom::fromBool(true)});
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onID3 true", "onID3 true", "onLoad true"}));
    expectJudgedTags(call(sound, Natives::kId3), frames);
    const ScriptAtom tags = call(sound, Natives::kId3);
    ScriptVariable* year = tags.asObject()->findVariableByMovie(player->internAtom("year"));
    ASSERT_NE(year, nullptr) << "the version 2.4 tag holds no TYER";
    EXPECT_EQ(textOf(*player, year->value.seen()), "1999");
}

} // namespace loopback_sounds
} // namespace coreplayer

