// InputMediaStream over the bytes of picked pictures: the loader thread
// makes them readable 8192 bytes a delivery, which the test's player takes a
// turn at a time; the script's reads, settings and errors; opening again,
// closing and failing; and an idle stream nobody refers to going.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/media/InputMediaStreamObject.h"
#include "api/media/InputMediaStreamReader.h"
#include "api/media/MediaPromiseObject.h"
#include "host/uikit/PlatformImage.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/picked/MediaBuffer.h"
#include "tests/Eventually.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Bytes the test gives; a refusing source fails its load.
class TestSource final : public MediaBufferSource {
public:
    // The bytes are moved into the source, which is not loaded yet. Until load succeeds,
    // availableSize answers 0 and read refuses, whatever bytes were given.
    TestSource(std::vector<uint8_t> bytes, bool refuses = false) : m_bytes(std::move(bytes)), m_refuses(refuses) {}

    // A read is all or nothing. Of 10 loaded bytes, 3 at offset 8 are refused because only 2
    // remain, and the destination stays untouched.
    bool read(void* destination, uint32_t size, uint32_t offset) const override
    {
        // The offset is checked before the subtraction, whose unsigned result would otherwise wrap
        // to a huge number and let the copy run past the end. An offset equal to the size passes
        // only for a read of 0 bytes.
        if (!m_loaded || offset > m_bytes.size() || m_bytes.size() - offset < size)
            return false;
        std::memcpy(destination, m_bytes.data() + offset, size);
        return true;
    }
    bool isLoaded() const override { return m_loaded; }
    uint32_t availableSize() const override { return m_loaded ? uint32_t(m_bytes.size()) : 0; }
    // The assignment is also the answer: a refusing source returns false and stays unloaded, so
    // its later reads fail as well.
    bool load() override { return m_loaded = !m_refuses; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_refuses;
    // Atomic because the loader's thread may set it while the test's thread asks for the source's
    // state.
    std::atomic<bool> m_loaded{false};
};

// Builds a pattern in which a misplaced block shows. i * 7 alone repeats every 256 bytes, so a
// step copied from the wrong place could still match. Adding i / 256 shifts each block: byte 0 is
// 0, while byte 8192 is 32.
std::vector<uint8_t> counting(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 256);
    return bytes;
}

class InputMediaStreamApiTest : public RecordingFixture<ApiCallFixture> {
protected:
    void SetUp() override
    {
        RecordingFixture<ApiCallFixture>::SetUp();
        // The texts are made from core, so they have to wait for the base SetUp. For the same
        // reason TearDown drops them before the base takes its own things down.
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        RecordingFixture<ApiCallFixture>::TearDown();
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom newOf(uint32_t classId)
    {
        // The class goes in as the receiver in argv[0] and is not counted, hence an argument count
        // of 0.
        Atom argv[1] = {toplevel->apiClass(classId)->toAtom()};
        return razuvez::atomObject(argv[0])->construct(0, argv);
    }

    // A stream over the source that the recorder hears (the events it keeps
    // name the stream), held by the test, or neither.
    Atom streamOver(std::unique_ptr<MediaBufferSource> source, bool held = true)
    {
        Atom made = razuvez::undefinedAtom;
        // Everything that can raise runs inside outcome, so an error while constructing or
        // subscribing turns up as a text other than "undefined" instead of jumping out of the
        // test.
        const std::string answer = outcome([&] {
            made = newOf(classes::zephyl_media_InputMediaStream);
            // Leaving before the subscription matters for the collection test: a recorder that
            // kept events naming the stream would keep the stream alive too.
            if (!held)
                return razuvez::undefinedAtom;
            const Atom listener = recorder();
            for (const char* type : {"progress", "complete", "close", "ioError"})
                call(made, "addEventListener", {str(type), listener});
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(answer, "undefined");
        if (held)
            hold(razuvez::atomObject(made));
        // A null source skips the attach, which gives the tests a stream without media.
        if (source)
            native(made)->attach(std::move(source));
        return made;
    }

    Atom streamOverImage(host::PlatformImage::AlphaKind kind)
    {
        std::vector<uint32_t> pixels(16 * 8);
        // The top byte stays 0x80 in every pixel: the largest product, 127 * 0x010203, is 0x7fff7d
        // and never reaches it. The lower bytes vary, so the picture is not one flat colour.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0x80000000u | uint32_t(i * 0x010203);
        return streamOver(std::make_unique<MediaBuffer>(
            std::make_shared<host::PlatformImage>(16, 8, kind, std::move(pixels))));
    }

    // The cast is unchecked, so the atom must be an InputMediaStream.
    InputMediaStreamObject* native(Atom stream)
    {
        return static_cast<InputMediaStreamObject*>(razuvez::atomObject(stream));
    }

    void turn() { player->serviceAsync(20); }

    // Each check takes a turn first, because events reach the recorder only in the player's turns.
    // Waiting without turns would never see one.
    bool turnsUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            turn();
            return condition();
        });
    }

    // Looks without clearing, so a test can wait for a type here and still list everything with
    // events() afterwards.
    bool heardType(const std::string& type)
    {
        for (razuvez::VmObject* event : heard) {
            if (text(get(event->toAtom(), "type")) == type)
                return true;
        }
        return false;
    }

    // What the recorder heard since the last look, one line an event.
    std::string events()
    {
        // Two steps over 9000 bytes, for instance, come out as "progress 8192/9000, progress
        // 9000/9000". Types other than progress and ioError give their name alone.
        std::string lines;
        for (razuvez::VmObject* event : heard) {
            const Atom e = event->toAtom();
            std::string line = text(get(e, "type"));
            if (line == "progress")
                line += " " + text(get(e, "bytesLoaded")) + "/" + text(get(e, "bytesTotal"));
            else if (line == "ioError")
                line += " " + text(get(e, "errorID"));
            lines += (lines.empty() ? "" : ", ") + line;
        }
        // Forgetting what was listed lets the next heardType wait for a new event rather than
        // answer for an old one.
        heard.clear();
        return lines;
    }

    std::string open(Atom stream) { return outcome([&] { return call(stream, "open", {}); }); }

    // The class of what the body raised, narrowest first, and its text.
    std::string raisedBy(const std::function<Atom()>& body)
    {
        // undefined stands for "nothing was thrown", so a body that throws undefined itself is
        // reported as "nothing" too.
        Atom thrown = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            razuvez::TryFrame frame;
            frame.enter(core);
            // setjmp answers 0 on the way in. An error raised by the body jumps back here with
            // another value, and control goes on below the block to pick up the exception.
            if (setjmp(frame.jmpbuf()) == 0) {
                body();
                frame.leave();
                return;
            }
            // The value is copied out before the frame resumes, since the text is only built after
            // the frame has been left.
            thrown = core->currentException()->value();
            frame.resumeInCatch();
            frame.leave();
        });
        if (error.raised || thrown == razuvez::undefinedAtom)
            return "nothing";
        // instanceOf also accepts subclasses, so the order decides the name: with IOError asked
        // first, an end of file would be reported as "IOError".
        for (const auto& [classId, name] : {std::pair{razuvez::Toplevel::kEOFErrorClass, "EOFError"},
                                            std::pair{razuvez::Toplevel::kIOErrorClass, "IOError"},
                                            std::pair{razuvez::Toplevel::kArgumentErrorClass, "ArgumentError"},
                                            std::pair{razuvez::Toplevel::kTypeErrorClass, "TypeError"}}) {
            const Atom errorClass = toplevel->builtinClasses()->getOrCreateClass(uint32_t(classId))->toAtom();
            if (toplevel->instanceOf(thrown, errorClass) == razuvez::trueAtom)
                return std::string(name) + " " + text(get(thrown, "message"));
        }
        // A value of none of these classes is answered by its own text, which makes an unexpected
        // error readable in the failed comparison.
        return text(thrown);
    }

    Atom byteArray()
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        // Held so that a collection in the middle of a test cannot take the array the test reads
        // later.
        return hold(razuvez::atomObject(bytesClass->construct(0, argv)))->toAtom();
    }

    std::optional<MessageTexts> texts;

    std::vector<uint8_t> contentOf(Atom bytes)
    {
        // Copies from the start of the data over the whole length, so the array's read position
        // has no influence on the comparison.
        razuvez::ByteArray& array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(bytes))->byteArray();
        return std::vector<uint8_t>(array.dataPointer(), array.dataPointer() + array.length());
    }
};

TEST_F(InputMediaStreamApiTest, LoadsInStepsOfEightKilobytesThenReadsEverythingAtOnce)
{
    // 20000 is no multiple of 8192: two full steps reach 16384 and a short one of 3616 bytes ends
    // the load, so the last progress has to tell the real total.
    const std::vector<uint8_t> bytes = counting(20000);
    const Atom stream = streamOver(std::make_unique<TestSource>(bytes));
    EXPECT_EQ(open(stream), "undefined");
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    EXPECT_EQ(events(), "progress 8192/20000, progress 16384/20000, progress 20000/20000, complete");
    EXPECT_EQ(text(get(stream, "bytesAvailable")), "20000");

    // Length 0 reads what is available.
    const Atom into = byteArray();
    EXPECT_EQ(outcome([&] { return call(stream, "readBytes", {into, razuvez::intAtom(0), razuvez::intAtom(0)}); }),
              "undefined");
    EXPECT_EQ(contentOf(into), bytes);
    EXPECT_EQ(text(get(stream, "bytesAvailable")), "0");
    // With all 20000 bytes read the stream is still open, so the next read meets the end of the
    // data and not a missing stream.
    EXPECT_EQ(raisedBy([&] { return call(stream, "readByte", {}); }),
              "EOFError Error #2030: End of file was encountered.");
}

TEST_F(InputMediaStreamApiTest, ALoaderFarAheadWaitsUntilTheNextDelivery)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(30000)));
    open(stream);
    InputMediaStreamReader* reader = native(stream)->reader();
    // No turn: the first step stays undelivered and the loader stops.
    ASSERT_TRUE(eventually([&] { return reader->loaderWaits() >= 1; }));
    // Only the first step counts as loaded although the source had all 30000 bytes at once: the
    // loader does not run ahead of a delivery that no turn has made.
    EXPECT_EQ(reader->loaded(), 8192u);
    // Turns release the waiting loader step by step: three full steps reach 24576 and the last
    // brings 5424 bytes.
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    EXPECT_EQ(events(), "progress 8192/30000, progress 16384/30000, progress 24576/30000, progress 30000/30000, "
                        "complete");
}

TEST_F(InputMediaStreamApiTest, PictureEncodingsStartWithTheirMarkers)
{
    // The alpha kind picks the encoding: pixels without alpha are expected as JPEG, pixels with
    // premultiplied alpha as PNG.
    const Atom jpeg = streamOverImage(host::PlatformImage::AlphaKind::kNoneSkipFirst);
    const Atom png = streamOverImage(host::PlatformImage::AlphaKind::kPremultipliedFirst);
    open(jpeg);
    open(png);
    // Both conditions are needed. A loaded source only means that the encoding is done, while the
    // reads below need bytes that a turn has delivered.
    ASSERT_TRUE(turnsUntil([&] {
        return native(jpeg)->reader()->sourceLoaded() && native(png)->reader()->sourceLoaded() &&
               text(get(jpeg, "bytesAvailable")) != "0" && text(get(png, "bytesAvailable")) != "0";
    }));
    // 65496 is 0xffd8, the marker that starts a JPEG, read big-endian by default. 137 is 0x89, the
    // first byte of the PNG signature.
    EXPECT_EQ(outcome([&] { return call(jpeg, "readUnsignedShort", {}); }), "65496");
    EXPECT_EQ(outcome([&] { return call(png, "readUnsignedByte", {}); }), "137");
    // Little-endian turns the marker round.
    toplevel->setPublicProperty(jpeg, core->internCString("endian"), str("littleEndian"));
    // The first read consumed two bytes, so this one takes the next marker, ff e0, which
    // little-endian order turns into 0xe0ff.
    EXPECT_EQ(outcome([&] { return call(jpeg, "readUnsignedShort", {}); }), std::to_string(0xe0ff));
}

TEST_F(InputMediaStreamApiTest, ReadsAndSettingsRaiseTheStreamsErrors)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(100)));
    // Nothing is attached here. It shows which settings work without media and that opening such a
    // stream is quiet but leaves it unreadable.
    const Atom unbound = streamOver(nullptr);
    auto set = [&](Atom target, const char* name, Atom value) {
        return raisedBy([&] {
            toplevel->setPublicProperty(target, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    };
    const std::string noStream = "IOError Error #2029: This URLStream object does not have a stream opened.";
    // Before open the bytes do not exist; a stream without media has nothing to open.
    EXPECT_EQ(raisedBy([&] { return call(stream, "readByte", {}); }), noStream);
    // The property raises just as the reads do; it does not answer 0 for a stream that is not
    // open.
    EXPECT_EQ(raisedBy([&] { return get(stream, "bytesAvailable"); }), noStream);
    EXPECT_EQ(open(unbound), "undefined");
    EXPECT_EQ(raisedBy([&] { return call(unbound, "readInt", {}); }), noStream);

    // The names are compared with their case, so capitals are refused. The message calls the
    // parameter "type", not "endian".
    EXPECT_EQ(set(stream, "endian", str("LITTLEENDIAN")),
              "ArgumentError Error #2008: Parameter type must be one of the accepted values.");
    EXPECT_EQ(set(stream, "objectEncoding", razuvez::intAtom(1)),
              "ArgumentError Error #2008: Parameter objectEncoding must be one of the accepted values.");
    EXPECT_EQ(set(unbound, "endian", razuvez::nullObjectAtom),
              "TypeError Error #2007: Parameter endian must be non-null.");
    // Settings need no open stream: 0 is accepted here and read back, while 1 was refused above.
    EXPECT_EQ(set(unbound, "objectEncoding", razuvez::intAtom(0)), "nothing");
    EXPECT_EQ(text(get(unbound, "objectEncoding")), "0");
    // The refused write left the default in place.
    EXPECT_EQ(text(get(stream, "endian")), "bigEndian");

    open(stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    EXPECT_EQ(raisedBy([&] { return call(stream, "readBytes", {razuvez::nullObjectAtom}); }),
              "TypeError Error #2007: Parameter bytes must be non-null.");
    EXPECT_EQ(raisedBy([&] { return call(stream, "readMultiByte", {razuvez::intAtom(2), razuvez::nullObjectAtom}); }),
              "TypeError Error #2007: Parameter charSet must be non-null.");
    // A double takes 8 of the 100 bytes, which gives the 92 that the next check goes one beyond.
    EXPECT_EQ(raisedBy([&] { return call(stream, "readDouble", {}); }), "nothing");
    // 92 bytes are left: a read of more fails and reads nothing.
    const Atom into = byteArray();
    EXPECT_EQ(raisedBy([&] { return call(stream, "readBytes", {into, razuvez::intAtom(0), razuvez::intAtom(93)}); }),
              "EOFError Error #2030: End of file was encountered.");
    EXPECT_EQ(text(get(stream, "bytesAvailable")), "92");
}

TEST_F(InputMediaStreamApiTest, OpeningAgainRestartsOnlyAfterTheSessionEnded)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(9000)));
    open(stream);
    // Open while open changes nothing.
    open(stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    // The second open would have restarted the load, so its first step would be told twice if it
    // had not been ignored.
    EXPECT_EQ(events(), "progress 8192/9000, progress 9000/9000, complete");
    // Takes four bytes. Had the next open gone on from here, 8996 would be available below and not
    // 9000.
    outcome([&] { return call(stream, "readInt", {}); });

    // After "complete" a new open starts again from the first byte.
    open(stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    EXPECT_EQ(events(), "progress 8192/9000, progress 9000/9000, complete");
    EXPECT_EQ(text(get(stream, "bytesAvailable")), "9000");

    // Close ends a session under way with "close", and a close when idle does nothing.
    open(stream);
    EXPECT_EQ(outcome([&] { return call(stream, "close", {}); }), "undefined");
    EXPECT_EQ(outcome([&] { return call(stream, "close", {}); }), "undefined");
    ASSERT_TRUE(turnsUntil([&] { return heardType("close"); }));
    // The loader works on its own thread, so how many steps are delivered before the close can
    // differ from run to run.
    const std::string closing = events();
    EXPECT_TRUE(closing == "close" || closing == "progress 8192/9000, close" ||
                closing == "progress 8192/9000, progress 9000/9000, complete, close" ||
                closing == "progress 8192/9000, progress 9000/9000, complete")
        << closing;
}

TEST_F(InputMediaStreamApiTest, AFailedEncodingTellsIoErrorAndLetsTheStreamGo)
{
    // The source has bytes but refuses to load them, so the failure comes from the load and not
    // from missing data.
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(10), true));
    open(stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("ioError"); }));
    EXPECT_EQ(events(), "ioError 2032");
    // A failure drops the reader, so a read answers as if the stream had never been opened, and a
    // new open finds nothing to start.
    EXPECT_EQ(native(stream)->reader(), nullptr);
    EXPECT_EQ(raisedBy([&] { return call(stream, "readByte", {}); }),
              "IOError Error #2029: This URLStream object does not have a stream opened.");
    EXPECT_EQ(open(stream), "undefined");
    turn();
    EXPECT_EQ(events(), "");
}

// Encoded data of no bytes leaves the loader no step to take: the stream
// is complete at once rather than looping for ever.
TEST_F(InputMediaStreamApiTest, EmptyEncodedDataCompletesAtOnce)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(std::vector<uint8_t>{}));
    open(stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    // No step is taken, so there is no "progress 0/0" before "complete".
    EXPECT_EQ(events(), "complete");
    EXPECT_EQ(text(get(stream, "bytesAvailable")), "0");
    EXPECT_EQ(native(stream)->reader()->total(), 0u);
}

TEST_F(InputMediaStreamApiTest, AnIdleStreamNobodyRefersToIsCollected)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(100)), false);
    // The test holds only the weak reference, which goes on existing but does not keep the stream
    // alive.
    TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomObject(stream)));
    InputMediaStreamReader* reader = native(stream)->reader();
    open(stream);
    // No recorder hears this stream, so the wait asks the reader itself. The collection comes only
    // after the load is over.
    ASSERT_TRUE(turnsUntil([&] { return reader->idle(); }));
    EXPECT_EQ(reader->loaded(), 100u);
    collectNow();
    EXPECT_EQ(kept->get(), nullptr);
    // The reader's task ended with its stream.
    EXPECT_TRUE(reader->cancelled());
}

} // namespace
} // namespace coreplayer::api

namespace coreplayer::api {
namespace {

// A promise over a stream, as a pick from the camera roll or a photo from
// the camera makes it: the recorder hears the promise.
class MediaPromiseApiTest : public InputMediaStreamApiTest {
protected:
    Atom promiseOver(Atom stream)
    {
        MediaPromiseObject* promise = nullptr;
        const std::string answer = outcome([&] {
            // The recorder listens to the promise alone. Whatever it hears has therefore passed
            // through the promise, even when the stream raised it first.
            promise = MediaPromiseObject::ofStream(toplevel, native(stream), core->internCString("image"));
            const Atom listener = recorder();
            for (const char* type : {"progress", "complete", "close", "ioError"})
                call(promise->toAtom(), "addEventListener", {str(type), listener});
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(answer, "undefined");
        return hold(promise)->toAtom();
    }

    MediaPromiseObject* promiseOf(Atom promise) { return static_cast<MediaPromiseObject*>(razuvez::atomObject(promise)); }

    // Whose events the recorder heard: the promise's, once each.
    std::string targets(Atom promise)
    {
        std::string all;
        // Compares the target by identity and writes one letter an event: "pps" would be two
        // events of the promise and then one of something else.
        for (razuvez::VmObject* event : heard)
            all += get(event->toAtom(), "target") == promise ? "p" : "s";
        return all;
    }
};

TEST_F(MediaPromiseApiTest, AStreamPromiseOpensItsStreamAndTellsWhatItTells)
{
    const std::vector<uint8_t> bytes = counting(10000);
    const Atom stream = streamOver(std::make_unique<TestSource>(bytes), false);
    const Atom promise = promiseOver(stream);
    // This local hides the fixture's method of the same name, which is why the call further down
    // names its class.
    MediaPromiseObject* native = promiseOf(promise);
    EXPECT_EQ(MediaPromiseObject::getURI(native, nullptr), nullptr);
    EXPECT_EQ(MediaPromiseObject::getMediaStreamObject(native, nullptr), razuvez::atomObject(stream));
    EXPECT_EQ(text(get(promise, "relativePath")), "null");
    EXPECT_EQ(text(get(promise, "mediaType")), "image");
    EXPECT_EQ(text(get(promise, "isAsync")), "true");
    EXPECT_EQ(text(get(promise, "file")), "null");
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_media_MediaType)->toAtom(), "VIDEO")), "video");

    Atom opened = razuvez::undefinedAtom;
    // The promise's open hands back the very stream it was made over, and reads go to that one.
    EXPECT_EQ(outcome([&] { return opened = call(promise, "open", {}); }), "[object InputMediaStream]");
    EXPECT_EQ(opened, stream);
    ASSERT_TRUE(turnsUntil([&] { return heardType("complete"); }));
    // Two steps, 8192 and 1808 bytes, and the "complete" make three events. The targets are looked
    // at first because events() forgets what was heard.
    EXPECT_EQ(targets(promise), "ppp");
    EXPECT_EQ(events(), "progress 8192/10000, progress 10000/10000, complete");
    const Atom into = byteArray();
    outcome([&] { return call(opened, "readBytes", {into}); });
    EXPECT_EQ(contentOf(into), bytes);

    // A close comes through once, and the promise follows the stream no more.
    outcome([&] { return call(promise, "open", {}); });
    EXPECT_EQ(outcome([&] { return call(promise, "close", {}); }), "undefined");
    ASSERT_TRUE(turnsUntil([&] { return heardType("close"); }));
    const std::string closing = events();
    // Steps may be delivered before the close takes effect, so only the end of the list is
    // certain.
    EXPECT_TRUE(closing.ends_with("close")) << closing;
    outcome([&] { return call(stream, "open", {}); });
    InputMediaStreamReader* reader = InputMediaStreamApiTest::native(stream)->reader();
    // The stream loads once more but no event may arrive, so the reader's idleness is the only
    // sign that the load is over.
    ASSERT_TRUE(turnsUntil([&] { return reader->idle(); }));
    EXPECT_EQ(events(), "");
}

TEST_F(MediaPromiseApiTest, AStreamThatFailsReportsItsErrorFromThePromise)
{
    const Atom stream = streamOver(std::make_unique<TestSource>(counting(10), true), false);
    const Atom promise = promiseOver(stream);
    outcome([&] { return call(promise, "open", {}); });
    ASSERT_TRUE(turnsUntil([&] { return heardType("ioError"); }));
    EXPECT_EQ(targets(promise), "p");
    EXPECT_EQ(events(), "ioError 2032");

    // What a loader reports is told from the promise as it is.
    Atom made = razuvez::undefinedAtom;
    // The event is constructed inside outcome as well, so an error of the constructor cannot leave
    // the test by a jump. It is held because the next call uses it.
    outcome([&] {
        Atom argv[2] = {toplevel->apiClass(classes::zephyl_events_IOErrorEvent)->toAtom(), str("ioError")};
        made = hold(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(1, argv)))->toAtom();
        return razuvez::undefinedAtom;
    });
    EXPECT_EQ(outcome([&] { return call(promise, "reportError", {made}); }), "undefined");
    // The event was made with its type only, so it tells error 0. The 2032 of the earlier failure
    // is not put in its place.
    EXPECT_EQ(events(), "ioError 0");
}

} // namespace
} // namespace coreplayer::api
