/*
 * Tests the script-facing sound API through to the mixer, with a test double in place of the real
 * audio output. Each test makes script objects, calls them through the VM and compares text
 * results or error messages, then pulls buffers with hear() and inspects the samples and channel
 * state. The fixture loads a small movie whose class Boom is bound to an embedded ramp and whose
 * class Feeder has native listener bodies, which report through file-level counters. Those
 * counters and the process-wide mixer outlive a single test, so SetUp and TearDown reset them.
 * Sandbox tests run script calls under a chosen security context.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundChannelObject.h"
#include "api/media/SoundClass.h"
#include "api/media/SoundObject.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/media/CSoundChannel.h"
#include "player/media/SoundChannelListener.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/media/sound/SoundOutputDouble.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using soundtest::SoundOutputDouble;

// The embedded sound: 2205 frames of 22050 Hz mono 16-bit, frame k = 16 k.
constexpr int32_t kEmbeddedFrames = 2205;
// An exact quarter of full scale: 8192 / 32768 is 0.25, which a float holds without rounding, so
// the value can be compared for equality after going through float and back to 16 bits.
constexpr int32_t kFeedValue = 8192;

// Filled in class index order when the movie's script runs, so index 0 is Boom and index 1 is
// Feeder, following their declaration order in kSoundTestClasses. Reordering the declarations
// would break boom() and feeder().
std::vector<Atom> g_soundTestClasses;
// Read at each delivery rather than fixed at registration, so a test can change the chunk size of
// a listener that is already attached.
int32_t g_feedFrames = 0;
int32_t g_feedCalls = 0;
int32_t g_completions = 0;

// Native body of the movie's script. It defines the pool's classes in order and clears the list
// first, so a later run of the script does not append to the classes of an earlier one.
Atom soundTestClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    g_soundTestClasses.clear();
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        g_soundTestClasses.push_back(defineClass(frame, global->toAtom(), uint32_t(i)));
    return razuvez::undefinedAtom;
}

// Writes g_feedFrames frames of a quarter of full scale into the event's data.
Atom soundTestFeed(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ++g_feedCalls;
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(
        razuvez::atomObject(frame.getProperty(frame.publicName("data"), event->toAtom())));
    // Two floats make one stereo frame, hence twice the frame count: 2048 frames write 4096
    // floats, or 16384 bytes.
    for (int32_t i = 0; i < 2 * g_feedFrames; ++i)
        bytes->stream().writeFloat(float(kFeedValue) / 32768.0f);
    return razuvez::undefinedAtom;
}

// Counts soundComplete events only. The count is global, so it does not matter which Feeder
// instance was registered.
Atom soundTestDone(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*)
{
    ++g_completions;
    return razuvez::undefinedAtom;
}

// The methods are declared without bodies. SoundTestBlock supplies native code for feed and done
// by matching their names, so renaming either here requires the same change there.
constexpr const char* kSoundTestClasses = R"(
    script movie {
        import zephyl.media.Sound;
        import zephyl.events.Event;
        import zephyl.events.SampleDataEvent;
        package {
            public class Boom extends Sound { public function Boom(); }
            public class Feeder {
                public function Feeder();
                public function feed(e:SampleDataEvent):void;
                public function done(e:Event):void;
            }
        }
    })";

// Assembles the declarations and binds native functions to methods by symbol index. The default
// constructor delegates because the assembly is needed twice: by the base class and by the loop
// that looks up the methods.
struct SoundTestBlock : test::DeclaredBlock {
    SoundTestBlock()
        : SoundTestBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kSoundTestClasses)}))
    {
    }
    explicit SoundTestBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &soundTestClassesScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            // Symbols that are not methods are skipped, and so are methods without a name, because
            // back() on an empty list of name parts is undefined.
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            // Only the last part of the qualified name is compared, so a method called feed in any
            // other class of the block would get this body too.
            if (symbol.nameParts.back() == "feed")
                compiled[symbol.index] = reinterpret_cast<const void*>(&soundTestFeed);
            if (symbol.nameParts.back() == "done")
                compiled[symbol.index] = reinterpret_cast<const void*>(&soundTestDone);
        }
    }
};

// Builds the movie text with the sample data and binds character 1 to the class name Boom, which
// is what lets a plain construction of Boom find its sound. The data is 2205 frames of two bytes,
// 4410 bytes in all.
std::string embeddedSoundTags()
{
    std::vector<uint8_t> data;
    for (int32_t k = 0; k < kEmbeddedFrames; ++k) {
        const int32_t sample = 16 * k;
        // Low byte first: frame 100 has the value 1600, or 0x0640, and is stored as 0x40, 0x06.
        data.push_back(uint8_t(sample & 0xff));
        data.push_back(uint8_t(sample >> 8));
    }
    // Raw little-endian, 22050 Hz, 16-bit, mono.
    return "sound 1 raw format 58 samples " + std::to_string(kEmbeddedFrames) + " " + swfbuild::hexOperand(data)
           + "\nsymbol 1 \"Boom\"\n";
}

// While it lives the process may map only `headroom` more bytes of data.
class DataSegmentLimit {
public:
    // The limit is set relative to what the process has already mapped, because RLIMIT_DATA counts
    // the total and not the growth. A fixed number would depend on how much earlier tests had
    // allocated.
    explicit DataSegmentLimit(rlim_t headroom)
    {
        EXPECT_EQ(getrlimit(RLIMIT_DATA, &m_previous), 0);
        std::ifstream status("/proc/self/status");
        rlim_t mappedKb = 0;
        for (std::string line; std::getline(status, line);) {
            // The line holds a label of seven characters, then padding and a number in kB.
            // std::stoull skips the leading blanks and stops at the unit, so no further parsing is
            // needed.
            if (line.rfind("VmData:", 0) == 0)
                mappedKb = std::stoull(line.substr(7));
        }
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft limit again without special privileges.
        const rlimit lowered{mappedKb * 1024 + headroom, m_previous.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_DATA, &lowered), 0);
    }
    ~DataSegmentLimit() { EXPECT_EQ(setrlimit(RLIMIT_DATA, &m_previous), 0); }
    // Not copyable, since a second object would restore the limit a second time, possibly while
    // another guard is still meant to hold.
    DataSegmentLimit(const DataSegmentLimit&) = delete;
    DataSegmentLimit& operator=(const DataSegmentLimit&) = delete;

private:
    rlimit m_previous{};
};

// Root movie with an adjustable content version. Tests write the field directly before a call to
// see behaviour that depends on the version; GoogleTest builds a new fixture for each test, so it
// starts at 10 again every time.
class VersionedRootMovie : public RootMovieInfo {
public:
    int32_t version = 10;
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
};

class SoundApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        // The fixture object is new for each test but these globals are not, so counts left by an
        // earlier test would otherwise show up here.
        g_feedFrames = 0;
        g_feedCalls = 0;
        g_completions = 0;
        PlayerSoundMixer::install(&SoundMixPlayerLink::instance());
        // Any mixer left over is shut down before the factory is replaced, so that the mixer used
        // by this test takes its output from the double. output() depends on this, as it treats
        // the mixer's output as a SoundOutputDouble.
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(SoundOutputDouble::make);
        player->setRootMovie(&root);
        // Loading comes after the mixer link and the root movie are installed, and the queued
        // actions are run next. g_soundTestClasses must be filled before boom() or feeder() is
        // used, or at() throws.
        ASSERT_NO_FATAL_FAILURE(loadMovie(embeddedSoundTags()));
        EXPECT_EQ(runQueuedActions(), "");
        texts.emplace(core);
    }

    void TearDown() override
    {
        // Undone before the base class tears down, because texts was built on core. The sounds are
        // stopped while the mixer link is still installed, and the player's pointer to root is
        // cleared before that member is destroyed.
        texts.reset();
        player->stopSounds();
        PlayerSoundMixer::install(nullptr);
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        player->setRootMovie(nullptr);
        BlockMovieFixture::TearDown();
    }

    Atom make(Atom classAtom)
    {
        Atom made = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            // The class itself takes slot 0 as the receiver and the argument count excludes it, so
            // a count of 0 with a one-element array means a construction without arguments.
            Atom argv[1] = {classAtom};
            made = razuvez::atomObject(classAtom)->construct(0, argv);
        });
        EXPECT_FALSE(error.raised) << error.text;
        return hold(razuvez::atomObject(made))->toAtom();
    }
    Atom boom() { return make(g_soundTestClasses.at(0)); }
    Atom sound() { return make(toplevel->apiClass(classes::zephyl_media_Sound)->toAtom()); }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom num(double value) { return core->atomFromDouble(value); }

    // A sound fed by a listener that writes `frames` frames each time.
    Atom fedSound(int32_t frames)
    {
        // Sets the shared chunk size as a side effect, so a second call also changes what sounds
        // made earlier receive on their next delivery.
        g_feedFrames = frames;
        const Atom fed = sound();
        EXPECT_EQ(outcome([&] { return call(fed, "addEventListener", {str("sampleData"), get(feeder(), "feed")}); }),
                  "undefined");
        return fed;
    }

    Atom feeder() { return make(g_soundTestClasses.at(1)); }

    // A Sound of the API's own class holding a tenth of a second of
    // silence, so that the code that makes it is the sound's creator.
    Atom pcmSound()
    {
        const Atom made = sound();
        razuvez::ByteArrayObject* bytes = byteArray();
        // 4410 stereo frames of two 16-bit samples take 17640 bytes, and at 44100 Hz they last 100
        // ms. The zero-filled array is the silence.
        bytes->byteArray().setLength(4410 * 4);
        call(made, "loadPCMFromByteArray", {bytes->toAtom(), num(4410), str("short"), razuvez::trueAtom, num(44100)});
        return made;
    }

    razuvez::ByteArrayObject* byteArray()
    {
        auto* bytesClass = static_cast<razuvez::ClassClosure*>(
            toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        return static_cast<razuvez::ByteArrayObject*>(hold(bytesClass->constructObject()));
    }

    // Looks the output up through the process mixer on each call instead of caching it, so it
    // follows the mixer that is current at that moment.
    SoundOutputDouble& output() { return SoundOutputDouble::of(SoundMix::processMixer()->output()); }

    // The next buffer the output hears, left and right samples interleaved.
    std::vector<int16_t> hear() { return output().playNext(); }

    CSoundChannel* channelOf(Atom scriptChannel)
    {
        // Null once the script channel has been stopped, so a test that needs the native channel
        // afterwards must keep the pointer it got earlier.
        return static_cast<SoundChannelObject*>(razuvez::atomObject(scriptChannel))->channel();
    }

    SecurityContext* sandbox(const char* url)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url, nullptr),
                                                             kSandboxRemote, 10, true, false));
    }

    // The body run as the code of a movie of the context: its answer as
    // text, or its error's.
    std::string asCodeOf(SecurityContext* context, const std::function<Atom()>& body)
    {
        // The caller movie is declared before the scope that refers to it and so is destroyed
        // after it. The scope covers only the body, so checks made after this returns no longer
        // run as that context's code.
        CallerMovie caller(context);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &caller);
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // The main movie is the stage owner, of the sandbox of kOwnerUrl.
    void showAsMainMovie()
    {
        // The sandbox is assigned before the movie becomes the stage's root. Tests that compare a
        // caller with the stage owner need this call first.
        movie->setSecurityContext(sandbox(kOwnerUrl));
        list->setRootMovie(movie);
        player->setMainDisplayList(list);
    }

    Atom mixerClass() { return toplevel->apiClass(classes::zephyl_media_SoundMixer)->toAtom(); }

    // Returns undefined so that a property assignment can serve as the body of outcome() or
    // asCodeOf(): success then reads "undefined" and a raised error reads as its message.
    Atom setOn(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
        return razuvez::undefinedAtom;
    }

    static constexpr const char* kOwnerUrl = "http://127.0.0.1/main.swf";
    // Shares the owner's host and differs only in the file name, so it stands for a caller with
    // access. kForeignUrl differs in the host and stands for one without.
    static constexpr const char* kSameDomainUrl = "http://127.0.0.1/other.swf";
    static constexpr const char* kForeignUrl = "http://127.0.0.2/other.swf";

    // movieBlock() hands out a reference to this member, so it has to live as long as the movie.
    // As a fixture member it is destroyed only after TearDown has run.
    SoundTestBlock block;
    VersionedRootMovie root;
    std::optional<MessageTexts> texts;
};

// An embedded sound class made without a request adopts its character:
// its length is its frames at its rate, and it is heard at once.
TEST_F(SoundApiTest, AnEmbeddedSoundClassPlaysAtOnce)
{
    const Atom made = boom();
    // 2205 frames at 22050 Hz are 0.1 s, and the length is given in milliseconds.
    EXPECT_EQ(text(get(made, "length")), "100");
    const Atom channel = hold(razuvez::atomObject(call(made, "play", {})))->toAtom();
    ASSERT_NE(channelOf(channel), nullptr);
    hear();
    hear();
    const std::vector<int16_t> heard = hear();
    bool found = false;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        EXPECT_EQ(heard[i], heard[i + 1]) << i;
        // Source frame 100 has the value 1600. Doubled to 44100 Hz it lands near output frame 200,
        // well inside a buffer of 1024. The loop searches for the value instead of fixing its
        // index, and also checks that mono content reaches both sides equally.
        found = found || heard[i] == 16 * 100;
    }
    EXPECT_TRUE(found);
}

// The record's bytes stay the sound's own when the movie that defined them
// goes: the sound still plays and extracts what it held.
TEST_F(SoundApiTest, AnEmbeddedSoundOutlivesItsMovie)
{
    const Atom made = boom();
    // The sound was made while the movie was still loaded; everything after this line has to work
    // from data the sound holds itself.
    movie->reset();
    razuvez::ByteArrayObject* target = byteArray();
    EXPECT_EQ(text(call(made, "extract", {target->toAtom(), num(4), num(0)})), "4");
    target->byteArray().setPosition(0);
    EXPECT_EQ(target->stream().readFloat(), 0.0f);
    // An extracted frame is two floats, or 8 bytes. Offset 8 is therefore output frame 1, the
    // repeat of source frame 0, and offset 16 is output frame 2, which is source frame 1 with the
    // value 16.
    target->byteArray().setPosition(8);
    EXPECT_EQ(target->stream().readFloat(), 0.0f);
    target->byteArray().setPosition(16);
    EXPECT_EQ(target->stream().readFloat(), 16.0f / 32768);
}

// 22050 Hz mono: every decoded frame is written twice, left equal to right,
// and the answer counts 44100 Hz frames; a later call goes on from there.
TEST_F(SoundApiTest, ExtractDoublesEachFrameOfAHalfRateSound)
{
    const Atom made = boom();
    razuvez::ByteArrayObject* target = byteArray();
    // The start position counts source frames here: 10 begins at the sample 160. The 100 output
    // frames use up source frames 10 to 59, and the next call, with -1, continues with 60 to 63.
    EXPECT_EQ(text(call(made, "extract", {target->toAtom(), num(100), num(10)})), "100");
    EXPECT_EQ(text(call(made, "extract", {target->toAtom(), num(8), num(-1)})), "8");
    EXPECT_EQ(target->byteArray().length(), 108u * 8);
    target->byteArray().setPosition(0);
    // 108 output frames come from 54 source frames. Each of those appears as four equal floats,
    // two output frames of two sides, which accounts for all 864 bytes.
    for (int32_t frame = 0; frame < 54; ++frame) {
        for (int32_t copy = 0; copy < 4; ++copy)
            ASSERT_EQ(target->stream().readFloat(), float(16 * (10 + frame)) / 32768) << frame;
    }
    EXPECT_EQ(text(call(made, "extract", {target->toAtom(), num(0), num(0)})), "0");
    EXPECT_EQ(text(call(made, "extract", {razuvez::nullObjectAtom, num(10), num(0)})), "0");
}

// PCM at any rate becomes 44100 Hz: 22050 samples at 22050 Hz last a
// second; a float sample takes four bytes, a short two.
TEST_F(SoundApiTest, PcmFromAByteArrayIsResampled)
{
    // The sample count is per side, so stereo doubles the bytes but not the duration. In the last
    // case 1103 frames at 11025 Hz become 4412 at 44100 Hz, and 4412 / 44.1 gives the fractional
    // length: it is computed from the converted frames.
    const struct {
        const char* format;
        bool stereo;
        double rate;
        uint32_t samples;
        uint32_t bytes;
        const char* length;
    } cases[] = {
        {"float", false, 22050, 22050, 22050 * 4, "1000"},
        {"short", true, 44100, 4410, 4410 * 4, "100"},
        {"float", true, 11025, 1103, 1103 * 8, "100.04535147392289"},
    };
    for (const auto& c : cases) {
        const Atom made = sound();
        razuvez::ByteArrayObject* bytes = byteArray();
        bytes->byteArray().setLength(c.bytes);
        EXPECT_EQ(outcome([&] {
                      return call(made, "loadPCMFromByteArray", {bytes->toAtom(), num(c.samples), str(c.format),
                                                                 razuvez::booleanAtom(c.stereo), num(c.rate)});
                  }),
                  "undefined")
            << c.format;
        EXPECT_EQ(text(get(made, "length")), c.length) << c.format;
    }
}

// The errors of loading, closing and playing.
TEST_F(SoundApiTest, LoadsAndPlaysRefuseWhatTheyCannotDo)
{
    const auto pcm = [&](Atom made, razuvez::ByteArrayObject* bytes, double samples, Atom format, double rate) {
        return outcome([&] {
            return call(made, "loadPCMFromByteArray",
                        {bytes ? bytes->toAtom() : razuvez::nullObjectAtom, num(samples), format, razuvez::trueAtom, num(rate)});
        });
    };
    razuvez::ByteArrayObject* floats = byteArray();
    floats->byteArray().setLength(100 * 8);
    // 100 stereo float samples need 800 bytes. This array has 400, while floats has exactly
    // enough, so the other refusals are not caused by a lack of data.
    razuvez::ByteArrayObject* tooShort = byteArray();
    tooShort->byteArray().setLength(100 * 4);
    // The calls run while the table is being initialised, in the order written; the loop below
    // only compares the texts. That order matters for the row with fedSound, which changes the
    // global chunk size.
    const struct {
        std::string outcome;
        std::string expected;
    } cases[] = {
        {pcm(sound(), nullptr, 100, str("float"), 44100), "TypeError: Error #2007: Parameter byteArray must be non-null."},
        {pcm(sound(), floats, 100, razuvez::nullObjectAtom, 44100),
         "TypeError: Error #2007: Parameter format must be non-null."},
        {pcm(sound(), floats, 100, str("int"), 44100), "ArgumentError: Error #2005"},
        {pcm(sound(), floats, 100, str("float"), 1), "ArgumentError: Error #2084"},
        {pcm(sound(), floats, 100, str("float"), 96001), "ArgumentError: Error #2084"},
        {pcm(sound(), floats, 0, str("float"), 44100), "ArgumentError: Error #2084"},
        {pcm(sound(), tooShort, 100, str("float"), 44100), "ArgumentError: Error #2084"},
        {outcome([&] { return call(boom(), "load", {razuvez::nullObjectAtom}); }),
         "Error #2037"},
        {outcome([&] { return call(sound(), "close", {}); }), "Error #2029"},
        {outcome([&] { return call(sound(), "play", {}); }), "ArgumentError: Error #2068"},
        {outcome([&] { return call(fedSound(8193), "play", {}); }), "RangeError: Error #2004"},
        {outcome([&] { return call(sound(), "loadCompressedDataFromByteArray", {floats->toAtom(), num(0)}); }),
         "ArgumentError: Error #2084"},
        {outcome([&] { return call(sound(), "loadCompressedDataFromByteArray", {floats->toAtom(), num(801)}); }),
         "ArgumentError: Error #2084"},
        {outcome([&] {
             return call(sound(), "loadCompressedDataFromByteArray", {razuvez::nullObjectAtom, num(1)});
         }),
         "TypeError: Error #2007: Parameter byteArray must be non-null."},
    };
    // Searches for the expected text anywhere in the answer, because some rows give only the error
    // number and others the full message.
    for (const auto& c : cases)
        EXPECT_NE(c.outcome.find(c.expected), std::string::npos) << c.outcome << " / " << c.expected;
}

// Over 1800 seconds of PCM newer content is refused with error 3767,
// older content quietly; once newer content loaded PCM the lower limit of
// the two holds for all content.
TEST_F(SoundApiTest, PcmTooLongIsRefusedByVersion)
{
    // 16 bytes are exactly two stereo float frames. Larger requests that pass the length limit
    // still fail on the array's size with error 2084, which shows how far a call got.
    razuvez::ByteArrayObject* bytes = byteArray();
    bytes->byteArray().setLength(16);
    const auto load = [&](int32_t version, double samples, double rate) {
        root.version = version;
        const Atom made = sound();
        return outcome([&] {
            return call(made, "loadPCMFromByteArray",
                        {bytes->toAtom(), num(samples), str("float"), razuvez::trueAtom, num(rate)});
        });
    };
    // 80,000,000 frames: 320,000,000 bytes, between the two limits.
    if (!SoundClass::pcmLimitLowered())
        EXPECT_EQ(load(20, 80000000, 44100).substr(0, 26), "ArgumentError: Error #2084");
    // Even a refused load lowers the limit, as the next check shows. After it, the same request
    // from version 20 answers "undefined" instead of error 2084, since it is now turned away
    // before the array's size matters.
    EXPECT_EQ(load(21, 4000000000.0, 2).substr(0, 18), "Error: Error #3767");
    EXPECT_TRUE(SoundClass::pcmLimitLowered());
    EXPECT_EQ(load(20, 80000000, 44100), "undefined");
    EXPECT_EQ(load(21, 2, 44100), "undefined");
}

// A listener delivering full chunks keeps the sound going; a short chunk
// is its last; a ring run dry plays silence until the next delivery. The
// end reaches the player, whose completions tell the script channel.
TEST_F(SoundApiTest, SampleDataListenersFeedTheSound)
{
    const Atom fed = fedSound(2048);
    const Atom channel = hold(razuvez::atomObject(call(fed, "play", {})))->toAtom();
    call(channel, "addEventListener", {str("soundComplete"), get(feeder(), "done")});
    CSoundChannel* playing = channelOf(channel);
    ASSERT_NE(playing, nullptr);
    // play() asks the listener for its first chunk itself, before any buffer is heard.
    EXPECT_EQ(g_feedCalls, 1);
    hear();
    hear();
    EXPECT_EQ(hear()[0], kFeedValue);
    // The chunk of 2048 frames fills exactly two buffers. Index 2047 is the last sample of the
    // second, so the data reaches the very end, and the buffer after it is silent without ending
    // the channel.
    EXPECT_EQ(hear()[2047], kFeedValue);
    EXPECT_EQ(hear()[100], 0);
    EXPECT_FALSE(playing->completed);
    // Refills are requested by hand, so the test decides exactly when the ring runs dry and when
    // it recovers.
    playing->listener->refillScriptSamples(*playing);
    EXPECT_EQ(g_feedCalls, 2);
    EXPECT_EQ(hear()[100], 0);
    EXPECT_EQ(hear()[100], 0);
    EXPECT_EQ(hear()[0], kFeedValue);

    // One frame fewer than a full chunk is enough to mark the end. The listener stays the same;
    // only the global it reads changes.
    g_feedFrames = 2047;
    playing->listener->refillScriptSamples(*playing);
    hear();
    hear();
    hear();
    EXPECT_TRUE(playing->completed);
    // Completing in the mixer does not run script. The event is delivered only when the player
    // sends its completions.
    EXPECT_EQ(g_completions, 0);
    player->sendSoundCompletions();
    EXPECT_EQ(g_completions, 1);
}

TEST_F(SoundApiTest, ALoaderContextDefaultsToASecondWithoutAPolicyFile)
{
    const Atom context = make(toplevel->apiClass(classes::zephyl_media_SoundLoaderContext)->toAtom());
    EXPECT_EQ(text(get(context, "bufferTime")), "1000");
    EXPECT_EQ(text(get(context, "checkPolicyFile")), "false");
}

// A channel's transform is stored in whole percent, truncated; NaN is 0
// and gains past the int32 range stop at its ends; null is refused.
TEST_F(SoundApiTest, AChannelsTransformIsKeptInWholePercent)
{
    const Atom channel = hold(razuvez::atomObject(call(boom(), "play", {})))->toAtom();
    const Atom transformClass = toplevel->apiClass(classes::zephyl_media_SoundTransform)->toAtom();
    const struct {
        double volume;
        const char* read;
        int32_t percent;
    } cases[] = {
        {0.505, "0.5", 50},      {-0.505, "-0.5", -50},     {std::nan(""), "0", 0},
        {1e12, "21474836.47", INT32_MAX}, {-1e12, "-21474836.48", INT32_MIN},
    };
    for (const auto& c : cases) {
        const Atom transform = make(transformClass);
        toplevel->setPublicProperty(transform, core->internCString("volume"), num(c.volume));
        EXPECT_EQ(outcome([&] { return toplevel->setPublicProperty(channel, core->internCString("soundTransform"), transform), razuvez::undefinedAtom; }),
                  "undefined");
        EXPECT_EQ(text(get(get(channel, "soundTransform"), "volume")), c.read) << c.volume;
        ASSERT_NE(channelOf(channel)->transform, nullptr);
        EXPECT_EQ(channelOf(channel)->transform->volume, c.percent) << c.volume;
    }
    EXPECT_EQ(outcome([&] {
                  toplevel->setPublicProperty(channel, core->internCString("soundTransform"), razuvez::nullObjectAtom);
                  return razuvez::undefinedAtom;
              }),
              "TypeError: Error #2007: Parameter soundChannel must be non-null.");
}

// The position counts the frames heard from the in point, and stays what
// it last read once the channel stopped; peaks are read once asked for.
TEST_F(SoundApiTest, AStoppedChannelKeepsItsPosition)
{
    // A start of 10 ms is 441 frames at 44100 Hz. The expected position below is (2048 + 441) /
    // 44.1, about 56.44 ms, so the start offset is part of the count.
    const Atom channel = hold(razuvez::atomObject(call(boom(), "play", {num(10)})))->toAtom();
    EXPECT_EQ(text(get(channel, "position")), "10");
    // More than a check: this first read asks for peaks, so it has to come before the buffers
    // whose level is read further down.
    EXPECT_EQ(text(get(channel, "leftPeak")), "0");
    hear();
    hear();
    // Both buffers played: two mixes of 1024 frames heard.
    SoundMix::processMixer()->bufferPlayed(0, 1);
    SoundMix::processMixer()->bufferPlayed(1, 1);
    const std::string heard = text(get(channel, "position"));
    EXPECT_EQ(heard, text(num((2048 + 441) / 44.1)));
    EXPECT_NE(text(get(channel, "leftPeak")), "0");
    EXPECT_EQ(outcome([&] { return call(channel, "stop", {}); }), "undefined");
    // The script object lets go of the native channel at once, while the mixer's own list is
    // checked only after one more buffer has been played.
    EXPECT_EQ(channelOf(channel), nullptr);
    hear();
    EXPECT_EQ(text(get(channel, "position")), heard);
    EXPECT_EQ(text(get(channel, "leftPeak")), "0");
    EXPECT_EQ(SoundMix::processMixer()->channels(), nullptr);
}

// "ambient" is taken from content version 23 on; other texts but the
// three modes are refused.
TEST_F(SoundApiTest, PlaybackModesAreTakenByName)
{
    const Atom mixerClass = toplevel->apiClass(classes::zephyl_media_SoundMixer)->toAtom();
    // Reads the property back after setting it, so an accepted mode answers with its name and a
    // refused one with the error.
    const auto setMode = [&](Atom mode) {
        return outcome([&] {
            toplevel->setPublicProperty(mixerClass, core->internCString("audioPlaybackMode"), mode);
            return get(mixerClass, "audioPlaybackMode");
        });
    };
    const struct {
        int32_t version;
        Atom mode;
        std::string outcome;
    } cases[] = {
        {22, str("ambient"), "ArgumentError: Error #2004"},
        {22, str("voice"), "voice"},
        {23, str("ambient"), "ambient"},
        {23, str("Media"), "ArgumentError: Error #2004"},
        {23, str("media"), "media"},
        {23, razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter audioPlaybackMode must be non-null."},
    };
    for (const auto& c : cases) {
        root.version = c.version;
        // Compared by the length of the expected text, so rows may give only the start of a
        // message.
        const std::string answer = setMode(c.mode);
        EXPECT_EQ(answer.substr(0, c.outcome.size()), c.outcome) << answer;
    }
}

// The spectrum of what the mixer last played: 512 floats, the array's
// position back at 0; its arguments are checked first.
TEST_F(SoundApiTest, TheSpectrumReadsTheMixersLastBuffer)
{
    const Atom mixerClass = toplevel->apiClass(classes::zephyl_media_SoundMixer)->toAtom();
    call(boom(), "play", {});
    hear();
    hear();
    // The third buffer is the first with sound in it. With fewer calls the snapshot could be all
    // zeros, and the comparison below would prove nothing.
    hear();
    razuvez::ByteArrayObject* bytes = byteArray();
    EXPECT_EQ(outcome([&] {
                  return call(mixerClass, "computeSpectrum", {bytes->toAtom(), razuvez::falseAtom, razuvez::intAtom(1)});
              }),
              "undefined");
    EXPECT_EQ(bytes->byteArray().length(), 2048u);
    EXPECT_EQ(bytes->byteArray().position(), 0u);
    const int16_t* snapshot = SoundMix::processMixer()->snapshot();
    bool sounding = false;
    // Only the first 256 of the 512 floats are compared. The reads start at the beginning because
    // the call left the position at 0. The sounding flag guards against a match between two silent
    // halves.
    for (int32_t k = 0; k < 256; ++k) {
        const float value = bytes->stream().readFloat();
        ASSERT_EQ(value, snapshot[k] / 32768.0f) << k;
        sounding = sounding || value != 0;
    }
    EXPECT_TRUE(sounding);
    EXPECT_EQ(outcome([&] {
                  return call(mixerClass, "computeSpectrum", {razuvez::nullObjectAtom, razuvez::falseAtom, razuvez::intAtom(1)});
              }),
              "TypeError: Error #2007: Parameter sound must be non-null.");
    EXPECT_EQ(outcome([&] {
                  return call(mixerClass, "computeSpectrum", {bytes->toAtom(), razuvez::falseAtom, razuvez::intAtom(-1)})
                      ;
              }).substr(0, 23),
              "RangeError: Error #2027");
}

// The global transform and the buffer time change only for code that may
// reach the stage owner; the argument is checked before the sandbox.
TEST_F(SoundApiTest, TheMixersSettingsAreTheStageOwners)
{
    showAsMainMovie();
    SecurityContext* sameDomain = sandbox(kSameDomainUrl);
    SecurityContext* foreign = sandbox(kForeignUrl);
    const Atom transformClass = toplevel->apiClass(classes::zephyl_media_SoundTransform)->toAtom();
    const Atom halfVolume = make(transformClass);
    setOn(halfVolume, "volume", num(0.5));
    // The rows share one player, so their order counts: the last accepted bufferTime, 12, is what
    // the checks after the loop find. The refused 9 must leave no trace. Foreign callers with a
    // null or negative value get the argument error, not the security error.
    const struct {
        SecurityContext* caller;
        const char* name;
        Atom value;
        std::string outcome;
    } cases[] = {
        {foreign, "soundTransform", halfVolume, "SecurityError: Error #2070: Security sandbox violation: caller "
                                                "http://127.0.0.2/other.swf cannot access Stage owned by "
                                                "http://127.0.0.1/main.swf."},
        {foreign, "soundTransform", razuvez::nullObjectAtom,
         "TypeError: Error #2007: Parameter sndTransform must be non-null."},
        {sameDomain, "soundTransform", halfVolume, "undefined"},
        {foreign, "bufferTime", razuvez::intAtom(9), "SecurityError: Error #2070: Security sandbox violation: caller "
                                                     "http://127.0.0.2/other.swf cannot access Stage owned by "
                                                     "http://127.0.0.1/main.swf."},
        {sameDomain, "bufferTime", razuvez::intAtom(-1),
         "RangeError: Error #2027: Parameter bufferTime must be a non-negative number; got -1."},
        {foreign, "bufferTime", razuvez::intAtom(-1), "RangeError: Error #2027"},
        {sameDomain, "bufferTime", razuvez::intAtom(0), "undefined"},
        {sameDomain, "bufferTime", razuvez::intAtom(12), "undefined"},
    };
    for (const auto& c : cases) {
        const std::string answer = asCodeOf(c.caller, [&] { return setOn(mixerClass(), c.name, c.value); });
        EXPECT_EQ(answer.substr(0, c.outcome.size()), c.outcome) << c.name << ": " << answer;
    }
    // The player keeps the volume in percent, so 0.5 is 50 here and reads back as 0.5 through the
    // script property.
    EXPECT_EQ(player->globalSoundTransform().volume, 50);
    EXPECT_EQ(text(get(get(mixerClass(), "soundTransform"), "volume")), "0.5");
    EXPECT_EQ(player->sound().bufferTime, 12);
    EXPECT_EQ(text(get(mixerClass(), "bufferTime")), "12");
}

// stopAll stops the player's channels of sounds made by code the caller
// may reach and leaves the others, which make the sounds inaccessible.
TEST_F(SoundApiTest, StopAllLeavesTheChannelsTheCallerMayNotReach)
{
    SecurityContext* own = sandbox(kSameDomainUrl);
    SecurityContext* foreign = sandbox(kForeignUrl);
    const auto playAs = [&](SecurityContext* context) {
        Atom channel = razuvez::undefinedAtom;
        // The sound is made inside the caller's scope, not just played there, since access is
        // decided by who made it.
        asCodeOf(context, [&] { return channel = hold(razuvez::atomObject(call(pcmSound(), "play", {})))->toAtom(); });
        return channelOf(channel);
    };
    playAs(own);
    CSoundChannel* foreignChannel = playAs(foreign);
    const auto ask = [&](SecurityContext* context) {
        return asCodeOf(context, [&] { return call(mixerClass(), "areSoundsInaccessible", {}); });
    };
    // Both answers are true because each caller finds one channel made by the other.
    EXPECT_EQ(ask(own), "true");
    EXPECT_EQ(ask(foreign), "true");
    EXPECT_EQ(asCodeOf(own, [&] { return call(mixerClass(), "stopAll", {}); }), "undefined");
    // One more buffer is played so that the mixer has dropped the stopped channel before its list
    // is read.
    hear();
    SoundMix* mixer = SoundMix::processMixer();
    ASSERT_EQ(mixer->channels(), foreignChannel);
    EXPECT_EQ(foreignChannel->next, nullptr);
    EXPECT_EQ(ask(foreign), "false");
    EXPECT_EQ(ask(own), "true");
}

// A played channel belongs to the player, to the sandbox of the code that
// made the sound and, for the spectrum, to the sandbox of its content: an
// embedded sound's is its movie's.
TEST_F(SoundApiTest, APlayedChannelNamesThePlayerAndTheSoundsSandboxes)
{
    showAsMainMovie();
    SecurityContext* creator = sandbox(kSameDomainUrl);
    Atom loaded = razuvez::undefinedAtom;
    asCodeOf(creator, [&] { return loaded = pcmSound(); });
    const struct {
        Atom sound;
        const AccessContext* source;
        const AccessContext* owner;
    } cases[] = {
        {loaded, creator, creator},
        {boom(), nullptr, movie->securityContext()},
    };
    for (const auto& c : cases) {
        // play() runs outside any caller scope, so the expected contexts can only come from the
        // sound itself and not from whoever plays it.
        const Atom channel = hold(razuvez::atomObject(call(c.sound, "play", {})))->toAtom();
        const CSoundChannel* playing = channelOf(channel);
        ASSERT_NE(playing, nullptr);
        EXPECT_EQ(playing->player, player);
        // A null source in the table means it is not checked for that row, not that the channel is
        // expected to have none.
        if (c.source)
            EXPECT_EQ(playing->sourceContext, c.source);
        EXPECT_EQ(playing->ownerContext, c.owner);
    }
}

// The spectrum is refused to code that may not reach the content of a
// channel heard in it.
TEST_F(SoundApiTest, TheSpectrumIsRefusedForContentTheCallerMayNotReach)
{
    showAsMainMovie();
    // The embedded sound's content belongs to the main movie's sandbox, so the two callers below
    // differ only in whether they can reach that owner.
    call(boom(), "play", {});
    hear();
    hear();
    hear();
    razuvez::ByteArrayObject* bytes = byteArray();
    const auto spectrumAs = [&](SecurityContext* context) {
        return asCodeOf(context, [&] {
            return call(mixerClass(), "computeSpectrum", {bytes->toAtom(), razuvez::falseAtom, razuvez::intAtom(0)});
        });
    };
    EXPECT_EQ(spectrumAs(sandbox(kSameDomainUrl)), "undefined");
    EXPECT_EQ(spectrumAs(sandbox(kForeignUrl)),
              "SecurityError: Error #2047: Security sandbox violation: SoundMixer.computeSpectrum: "
              "http://127.0.0.2/other.swf cannot access http://127.0.0.1/main.swf.");
}

// A byte array shared with another worker is refused; PCM whose converted
// frames cannot get their memory raises error 1000.
TEST_F(SoundApiTest, SharedArraysAndMissingMemoryAreRefused)
{
    razuvez::ByteArrayObject* shared = byteArray();
    shared->byteArray().setLength(64);
    shared->byteArray().setShareable(true);
    // A second array takes over the same buffer, so it really is shared. The 8 bytes asked for lie
    // within the 64 available, which rules out a size error as the cause.
    byteArray()->byteArray().adoptSharedBuffer(shared->byteArray().buffer());
    EXPECT_EQ(outcome([&] {
                  return call(sound(), "loadCompressedDataFromByteArray", {shared->toAtom(), num(8)});
              }).substr(0, 26),
              "ArgumentError: Error #3735");

    // 3000 samples at 2 Hz become 66,150,000 frames: 264.6 MB, within the
    // length limits but past what the process may still map.
    root.version = 20;
    // The array and the sound are created before the limit is lowered, so the memory of the
    // conversion is what runs short. 3000 samples times 22050 is 66,150,000 frames of 4 bytes,
    // against 64 MiB of headroom.
    razuvez::ByteArrayObject* bytes = byteArray();
    bytes->byteArray().setLength(3000 * 4);
    const Atom made = sound();
    std::string answer;
    {
        // The inner block restores the limit before the checks below, which allocate memory of
        // their own.
        DataSegmentLimit limit(64 << 20);
        answer = outcome([&] {
            return call(made, "loadPCMFromByteArray",
                        {bytes->toAtom(), num(3000), str("short"), razuvez::trueAtom, num(2)});
        });
    }
    EXPECT_NE(answer.find("Error #1000: The system is out of memory."), std::string::npos) << answer;
    // The failed load leaves the sound empty, with no partly converted frames counted in its
    // length.
    EXPECT_EQ(text(get(made, "length")), "0");
}

} // namespace
} // namespace coreplayer::api
