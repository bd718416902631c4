// The older engine's Sound objects on a player without movies: the global
// mix they read and write (pan, volume, transform), what a call on another
// object or on a target that names no clip does, the duration of a sound
// by its rate, a load the URL rule refuses, the policy-file switch, the ID3
// object of collected tags, and the collector that tells "onID3" once per tag.

#include <gtest/gtest.h>

#include <cmath>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"

#include "player/core/PlayerFixture.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/player/ObjectAccess.h"
#include "player/media/SoundXform.h"
#include "player/media/sound/Id3Collector.h"
#include "player/media/sound/OlderSoundNatives.h"
#include "player/media/sound/OlderSoundRecord.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace sound_test {

using Natives = OlderSoundNatives;

// The script handlers below are plain functions without state of their own, so they log here.
// SetUp empties it, otherwise one test would see the calls of another.
std::vector<std::string> g_heard;

// Undefined gets a text of its own, so a call that set no result can be told from one that
// returned an empty string.
std::string textOf(CorePlayer& player, ScriptAtom value)
{
    if (value.isUndefined())
        return "(undefined)";
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    // The text comes from the system allocator and belongs to the caller, so it is copied first
    // and then given back.
    TVgc::systemFree(text);
    return copy;
}

// Both handlers read their first argument without checking the count, so they suit callbacks that
// pass one. The prefix tells in the log which of them ran.
void heardId3(NativeCallInfo* call) { g_heard.push_back("onID3 " + textOf(*call->player, call->args[0])); }
void heardLoad(NativeCallInfo* call) { g_heard.push_back("onLoad " + textOf(*call->player, call->args[0])); }

// Plays the part of running script of SWF version 8 with a chosen security context, which is what
// the URL rule is asked about. The context is borrowed and must outlive the scope.
class SandboxScope : public ExecutionScope {
public:
    explicit SandboxScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// Runs natives on a real player without any movie. Objects are made through keep, methods are
// reached through call by their index, and results are compared as text, which spares the tests
// the number types behind the atoms.
class OlderSoundTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_heard.clear();
    }
    void TearDown() override
    {
        // A test's scope is a local that is already gone by now, so the player must let go of it
        // before anything else is torn down. The kept atoms are cleared next, while the player
        // that owns their objects still exists.
        player->setExecutionScope(nullptr);
        for (ScriptAtom& slot : kept)
            slot.clear();
        kept.clear();
        PlayerFixture::TearDown();
    }
    ScriptObject* keep(ScriptObject* object)
    {
        // The slot is added as undefined and given the object in place, so the reference is held
        // by the vector's own atom until TearDown.
        kept.emplace_back(ScriptAtom::undefined());
        kept.back().setObject(object);
        return object;
    }
    ScriptObject* newObject() { return keep(ScriptObject::create(*player, 0)); }
    ScriptObject* makeCallable(NativeDispatcher handler)
    {
        ScriptObject* function = newObject();
        function->setCallHandler(handler);
        return function;
    }
    ScriptAtom call(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        // Builds the call record a script call would bring and enters the natives by their
        // dispatcher. The arguments are taken by value because the record points into the vector
        // during the call. The result starts as undefined, so a method that does nothing is seen
        // as undefined.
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
    // A new Sound whose prototype is a plain object, as the class gives it.
    ScriptObject* newSound(std::vector<ScriptAtom> arguments = {})
    {
        ScriptObject* sound = newObject();
        // Each sound gets its own prototype, so accessors that one test object receives do not
        // show up on another.
        sound->setPrototype(ScriptAtom::fromObject(newObject()), 0);
        call(sound, Natives::kConstruct, std::move(arguments), true);
        return sound;
    }
    std::string shown(ScriptAtom value) { return textOf(*player, value); }
    std::string member(ScriptAtom object, const char* name)
    {
        ScriptObject* holder = object.asObject();
        ScriptVariable* record = holder ? holder->findVariableByMovie(player->internAtom(name)) : nullptr;
        // A member that is absent reads "(missing)", while one that exists with an undefined value
        // reads "(undefined)".
        return record ? shown(record->value.seen()) : "(missing)";
    }
    std::string transform(ScriptObject* sound)
    {
        // The order is left to left, left to right, right to right, right to left, as the expected
        // strings below have it.
        const ScriptAtom value = call(sound, Natives::kTransform);
        return member(value, "ll") + " " + member(value, "lr") + " " + member(value, "rr") + " " + member(value, "rl");
    }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 8); }

    std::vector<ScriptAtom> kept;
};

TEST_F(OlderSoundTest, TheGlobalMixReadsAndWritesWithoutClamps)
{
    ScriptObject* sound = newSound();
    EXPECT_EQ(sound->kind(), ScriptObject::kSoundKind);
    EXPECT_EQ(shown(call(sound, Natives::kPan)), "0");
    EXPECT_EQ(shown(call(sound, Natives::kVolume)), "100");
    EXPECT_EQ(transform(sound), "100 0 100 0");

    // Panning lowers the opposite side and leaves the other at 100: 30 gives a left factor of 100
    // - 30 = 70. With 150 the left factor becomes -50, and the pan read back is 50, which is 100
    // less the size of that factor. The setting itself is therefore not remembered, only the
    // factors are.
    const struct {
        const char* label;
        double pan;
        const char* transform;
        const char* readsBack;
    } pans[] = {
        {"right", 30, "70 0 100 0", "30"},
        {"left", -30, "100 0 70 0", "-30"},
        {"past full right is not clamped", 150, "-50 0 100 0", "50"},
        {"centre", 0, "100 0 100 0", "0"},
    };
    for (const auto& c : pans) {
        SCOPED_TRACE(c.label);
        call(sound, Natives::kSetPan, {number(c.pan)});
        EXPECT_EQ(transform(sound), c.transform);
        EXPECT_EQ(shown(call(sound, Natives::kPan)), c.readsBack);
    }

    call(sound, Natives::kSetVolume, {number(250)});
    EXPECT_EQ(shown(call(sound, Natives::kVolume)), "250") << "no clamp";
    EXPECT_EQ(player->globalSoundTransform().volume, 250) << "the player's global mix";

    // The object carries one factor of four, so the others must stay at the 100, 100 and 0 left by
    // the centred pan.
    ScriptObject* partial = newObject();
    partial->setVariable(player->internAtom("lr"), number(50), 0);
    call(sound, Natives::kSetTransform, {ScriptAtom::fromObject(partial)});
    EXPECT_EQ(transform(sound), "100 50 100 0") << "missing factors keep theirs";
    EXPECT_EQ(shown(call(newSound(), Natives::kVolume)), "250") << "every Sound without target shares the mix";
    EXPECT_EQ(call(sound, Natives::kSoundsInaccessible), ScriptAtom::fromBool(false)) << "nothing plays";
}

TEST_F(OlderSoundTest, CallsOnOtherObjectsOrLostTargetsDoNothing)
{
    // This object was never constructed as a Sound, so it has no record for the natives to work
    // on. Reading gives undefined and writing must not fall through to the global mix, which stays
    // at its initial 100.
    ScriptObject* plain = newObject();
    EXPECT_TRUE(call(plain, Natives::kVolume).isUndefined());
    call(plain, Natives::kSetVolume, {number(5)});
    EXPECT_EQ(player->globalSoundTransform().volume, 100);

    ScriptObject* lost = newSound({text("_root.nowhere")});
    EXPECT_TRUE(call(lost, Natives::kVolume).isUndefined()) << "no clip answers the target";
    call(lost, Natives::kSetVolume, {number(5)});
    EXPECT_EQ(player->globalSoundTransform().volume, 100);

    ScriptObject* sound = newSound();
    // The new target names no clip. Had the second construction taken hold, the volume would read
    // as undefined, as it does for the lost sound above.
    call(sound, Natives::kConstruct, {text("_root.other")}, true);
    EXPECT_EQ(shown(call(sound, Natives::kVolume)), "100") << "a second construction changes nothing";
}

TEST_F(OlderSoundTest, DurationCountsSamplesAt44kHz)
{
    // Samples are scaled to 44100 Hz by the rate code and the time is rounded to the nearest
    // millisecond. 5512 samples at code 0 count as 44096, or 999.9 ms, which gives 1000. 22
    // samples are 0.499 ms and give 0, 23 are 0.52 ms and give 1.
    const struct {
        int32_t rateCode;
        int32_t samples;
        int32_t ms;
    } cases[] = {
        {2, 22050, 1000}, {3, 44100, 1000}, {1, 11025, 1000}, {0, 5512, 1000}, {3, 22, 0}, {3, 23, 1}, {3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Natives::durationMs(0x20 | c.rateCode << 2 | 3, c.samples), c.ms) << c.rateCode << " " << c.samples;
}

// start's offset on a streaming file's level: the frame before the one
// the offset falls in, kept within the level's frames.
TEST_F(OlderSoundTest, AStreamStartSeeksToTheFrameBeforeTheOffset)
{
    // The offset is in seconds. 2.5 s over 100 ms is frame 25, so 24 is the answer, and 2.55 s
    // falls in the same frame. One second over 26.12 ms is 38.28, so 37. Results below 0 become 0
    // and those past the end become the last frame, 9 of 10, even for 1e12 s, where a careless
    // conversion to an integer would overflow. An empty level gives 0, and a frame length of 0
    // gives -1, as no frame can be worked out.
    const struct {
        double offset;
        double frameMs;
        int32_t frameCount;
        int32_t frame;
    } cases[] = {
        {2.5, 100, 1000, 24}, {2.55, 100, 1000, 24}, {0.1, 100, 1000, 0}, {0.05, 100, 1000, 0}, {0, 100, 1000, 0},
        {-3, 100, 1000, 0},   {2.5, 100, 10, 9},     {1e12, 100, 10, 9},  {2.5, 100, 0, 0},     {2.5, 0, 1000, -1},
        {1, 26.122448979591837, 1000, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Natives::streamStartFrame(c.offset, c.frameMs, c.frameCount), c.frame)
            << c.offset << " s, " << c.frameMs << " ms, " << c.frameCount << " frames";
    // Not a number compares false with everything, so it slips through ordinary range checks; it
    // has to end at the first frame like a negative offset.
    EXPECT_EQ(Natives::streamStartFrame(std::nan(""), 100, 1000), 0);
}

TEST_F(OlderSoundTest, ARefusedLoadCallsOnLoadBeforeTheCallReturns)
{
    // A remote context asking for a file URL is a load the rule refuses, so no network or disk is
    // involved.
    SecurityContext* remote = player->securityContexts().createContext(
        UrlResolution::fromString("http://example.test/movie.swf", nullptr), kSandboxRemote, 8, false, false);
    SandboxScope running(remote);
    player->setExecutionScope(&running);
    ScriptObject* sound = newSound();
    sound->setVariable(player->internAtom("onLoad"), ScriptAtom::fromObject(makeCallable(heardLoad)), 0);
    // The count of queued action contexts is compared around the call. If it is unchanged while
    // the handler has been heard, onLoad ran inside the call and was not put off to a later turn.
    const int32_t before = player->actionLists().contexts.values().used();
    call(sound, Natives::kLoadSound, {text("file:///music/song.mp3")});
    EXPECT_EQ(g_heard, std::vector<std::string>{"onLoad false"});
    EXPECT_EQ(player->actionLists().contexts.values().used(), before);
    // A refused load still numbers the record.
    EXPECT_EQ(static_cast<OlderSoundRecord*>(sound->nativeData())->soundId, 1);
    EXPECT_NE(sound->getPrototype()->findVariableByMovie(player->internAtom("id3")), nullptr)
        << "the accessors are on the prototype";

    // The switch starts out false on a sound that has had no setting, and reads back what was set.
    EXPECT_EQ(call(sound, Natives::kCheckPolicyFile), ScriptAtom::fromBool(false));
    call(sound, Natives::kSetCheckPolicyFile, {ScriptAtom::fromBool(true)});
    EXPECT_EQ(call(sound, Natives::kCheckPolicyFile), ScriptAtom::fromBool(true));
}

// The size format of ID3 version 2 uses seven bits of each byte with the top bit clear, most
// significant first. 300 becomes 0, 0, 2, 44, since 2 * 128 + 44 = 300. Sizes must stay below 2 to
// the 28th.
std::string syncsafeSize(size_t n)
{
    return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

// The length of 6 is given because the header text holds zero bytes, at which a plain C string
// would stop. The size covers the frames alone and not the ten bytes of the header itself.
std::string tagOf(const std::string& frames) { return std::string("ID3\x04\0\0", 6) + syncsafeSize(frames.size()) + frames; }

// Version 2.4 writes frame sizes in the same seven-bit form as the tag size; two zero flag bytes
// follow. The id must be four characters for the ten-byte frame header to come out right.
std::string id3Frame(const std::string& id, const std::string& body)
{
    return id + syncsafeSize(body.size()) + std::string(2, '\0') + body;
}

// The body is an encoding byte, 3 for UTF-8, a three-letter language, an empty description ended
// by a zero, and then the text.
std::string comment(const std::string& text)
{
    return id3Frame("COMM", std::string(1, '\3') + "eng" + std::string(1, '\0') + text);
}

// The 128-byte record with a track number: byte 125 zero, byte 126 the track.
std::string trailer()
{
    std::string record = "TAG";
    // Title, artist and album take 30 bytes each and the year 4. The fields are filled up partly
    // with spaces and partly with zeros, so reading them has to drop both kinds of padding.
    record += "Song" + std::string(26, ' ') + "Artist" + std::string(24, '\0') + "Album" + std::string(25, ' ') + "1999";
    record += std::string(28, 'c') + std::string(1, '\0') + std::string(1, '\7') + std::string(1, char(17));
    return record;
}

TEST_F(OlderSoundTest, TheId3ObjectJoinsBothTags)
{
    ScriptObject* sound = newSound();
    auto* record = static_cast<OlderSoundRecord*>(sound->nativeData());
    EXPECT_TRUE(call(sound, Natives::kId3).isUndefined()) << "no tag";
    const std::string v1 = trailer();
    // The tag bytes are put straight into the record, so this test covers the building of the
    // object without the collector.
    record->id3v1.assign(v1.begin(), v1.end());
    ScriptAtom tags = call(sound, Natives::kId3);
    EXPECT_EQ(member(tags, "songname"), "Song");
    EXPECT_EQ(member(tags, "artist"), "Artist");
    EXPECT_EQ(member(tags, "year"), "1999");
    EXPECT_EQ(member(tags, "comment"), std::string(28, 'c')) << "28 bytes when byte 125 is zero";
    EXPECT_EQ(member(tags, "track"), "7");
    EXPECT_EQ(member(tags, "genre"), "17");

    const std::string v2 = tagOf(id3Frame("TIT2", std::string(1, '\3') + "Newer") + comment("one") + comment("two"));
    // size is the length the tag should have and bytes what has arrived; here they agree, so the
    // tag counts as whole.
    record->id3v2.size = v2.size();
    record->id3v2.bytes.assign(v2.begin(), v2.end());
    tags = call(sound, Natives::kId3);
    EXPECT_EQ(member(tags, "songname"), "Newer") << "version 2 replaces version 1";
    EXPECT_EQ(member(tags, "TIT2"), "Newer");
    // Version 2 brings no artist, so the one from version 1 must still be there.
    EXPECT_EQ(member(tags, "artist"), "Artist");
    // The plain member keeps the last comment, while COMM, checked below, is a list of both in the
    // order of the tag.
    EXPECT_EQ(member(tags, "comment"), "two");
    ScriptVariable* comments = tags.asObject()->findVariableByMovie(player->internAtom("COMM"));
    ASSERT_NE(comments, nullptr);
    ScriptObject* list = comments->value.seen().asObject();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getLength(), 2);
    EXPECT_EQ(shown(list->getAt(0)), "one");
    EXPECT_EQ(shown(list->getAt(1)), "two");
}

TEST_F(OlderSoundTest, TheCollectorTellsEachTagOnce)
{
    ScriptObject* sound = newSound();
    sound->setVariable(player->internAtom("onID3"), ScriptAtom::fromObject(makeCallable(heardId3)), 0);
    const std::string v2 = tagOf(id3Frame("TIT2", std::string(1, '\3') + "Title"));
    const std::string audio(300, '\x55');
    const std::string v1 = trailer();
    const auto feed = [&](const std::string& bytes, int32_t stage) {
        Id3Collector::onSoundData(*player, *sound, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  int32_t(bytes.size()), stage);
    };
    // This first sound has a handler but no "id3" on its prototype, so even a whole tag must not
    // call it.
    feed(v2 + audio, Id3Collector::kFirst);
    EXPECT_TRUE(g_heard.empty()) << "a class without the id3 accessor hears nothing";

    ScriptObject* heard = newSound();
    // A load would have put the accessors on the prototype. No load runs here, so a member of that
    // name is set by hand to stand for them.
    heard->getPrototype()->setVariable(player->internAtom("id3"), ScriptAtom::fromInt(0), 0);
    heard->setVariable(player->internAtom("onID3"), ScriptAtom::fromObject(makeCallable(heardId3)), 0);
    const auto feedHeard = [&](const std::string& bytes, int32_t stage) {
        Id3Collector::onSoundData(*player, *heard, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  int32_t(bytes.size()), stage);
    };
    // The tag is 26 bytes long: ten of tag header, ten of frame header and a body of six. Twelve
    // bytes give the collector the full size but not the whole tag, so it has to keep them and
    // wait.
    feedHeard(v2.substr(0, 12), Id3Collector::kFirst);
    EXPECT_TRUE(g_heard.empty()) << "the tag is not whole yet";
    feedHeard(v2.substr(12) + audio, Id3Collector::kFirst);
    EXPECT_EQ(g_heard, std::vector<std::string>{"onID3 true"});
    // The version 1 record is the last 128 bytes of the chunk marked as last. The same chunk is
    // sent again to show that a repeated end brings no further call.
    feedHeard(audio + v1, Id3Collector::kLast);
    feedHeard(audio + v1, Id3Collector::kLast);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onID3 true", "onID3 true"})) << "the record in the last chunk, once";
    // The trailer says "Song", so this shows that version 2 wins also when the tags came through
    // the collector.
    EXPECT_EQ(member(call(heard, Natives::kId3), "songname"), "Title");
}

// A header claiming a tag of 60 MiB holds only what arrived so far.
TEST_F(OlderSoundTest, TheTagBufferGrowsAsBytesArrive)
{
    ScriptObject* sound = newSound();
    // These are 30 bytes in all, of a tag that claims 60 MiB.
    const std::string start = std::string("ID3\x04\0\0", 6) + syncsafeSize(size_t(60) << 20) + std::string(20, 'x');
    Id3Collector::onSoundData(*player, *sound, reinterpret_cast<const uint8_t*>(start.data()), int32_t(start.size()),
                              Id3Collector::kFirst);
    const OlderSoundRecord::TagCollection& tag = static_cast<OlderSoundRecord*>(sound->nativeData())->id3v2;
    // The expected size is known from the header at once and includes its ten bytes, while the
    // buffer holds just the 30 bytes received. The capacity check shows that the claimed size was
    // not reserved ahead.
    EXPECT_EQ(tag.size, (size_t(60) << 20) + 10);
    EXPECT_EQ(tag.bytes.size(), start.size());
    EXPECT_LT(tag.bytes.capacity(), size_t(1) << 20);
}

// An MP3 that lame encoded and tagged, its tag rewritten as version 2.4,
// arriving in pieces: "onID3" once the tag is whole, and the "id3" object
// with the fields lame wrote.
TEST_F(OlderSoundTest, ALameTaggedFileArrivingInPieces)
{
    std::ifstream in(std::string(VYR_ID3_FIXTURES) + "/song-v2.4.mp3", std::ios::binary);
    const std::string song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes the test stop here if the fixture could not be opened, because song would then be
    // empty and the loop below would feed nothing.
    ASSERT_GT(song.size(), 1000u);
    ScriptObject* sound = newSound();
    sound->getPrototype()->setVariable(player->internAtom("id3"), ScriptAtom::fromInt(0), 0);
    sound->setVariable(player->internAtom("onID3"), ScriptAtom::fromObject(makeCallable(heardId3)), 0);
    constexpr size_t kPiece = 100;
    // Pieces of 100 bytes cut the file without regard to its frames, so tag fields are split
    // between calls and the collector has to join them.
    for (size_t at = 0; at < song.size(); at += kPiece) {
        const size_t count = std::min(kPiece, song.size() - at);
        // Only the piece that reaches the end of the file is marked as last; the others, not just
        // the first, are sent as kFirst.
        const int32_t stage = at + count == song.size() ? Id3Collector::kLast : Id3Collector::kFirst;
        Id3Collector::onSoundData(*player, *sound, reinterpret_cast<const uint8_t*>(song.data() + at), int32_t(count),
                                  stage);
    }
    EXPECT_EQ(g_heard, std::vector<std::string>{"onID3 true"}) << "no version 1 record: one announcement";
    const ScriptAtom tags = call(sound, Natives::kId3);
    EXPECT_EQ(member(tags, "songname"), "Tone Title");
    EXPECT_EQ(member(tags, "artist"), "Test Artist");
    EXPECT_EQ(member(tags, "album"), "The Album");
    EXPECT_EQ(member(tags, "track"), "7");
    EXPECT_EQ(member(tags, "comment"), "a comment");
    EXPECT_EQ(member(tags, "TDRC"), "2024") << "version 2.4 dates under their own id";
    EXPECT_EQ(member(tags, "TLEN"), "1000") << "lame's length of the one-second tone";
}

} // namespace sound_test
} // namespace coreplayer
