// ShaderJob as script sees it: start's refusals in their order, the bands
// its workers split the rows into, and, with a test's program in place of
// the byte code reader this player lacks, each target filled by a
// synchronous start without an event, the one "complete" of an
// asynchronous start on a later tick in start order, and a cancelled job
// that delivers nothing.

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/display/graphics/BitmapDataObject.h"
#include "api/filters/shader/ShaderJobManager.h"
#include "api/filters/shader/ShaderJobWorker.h"
#include "gmock/gmock.h"
#include "host/thread/TSafeThread.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/CpuCount.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/filters/shader/ShaderApiFixture.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "vm/builtins/bytes/DataIOBase.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Runs shader jobs through the calls a script would make and compares what lands in their targets
// with values computed from pixel positions. The free functions build small programs that
// supplyPrograms plugs in. The fixture makes and starts jobs and reads bitmaps, vectors and byte
// arrays back as plain numbers. Asynchronous tests follow a fixed order: start, wait until the
// workers are idle, then tick, because targets and listeners are served on the tick. g_channels is
// shared state read when a program is built, so a test sets it before start.
const std::vector<uint8_t> kJobByteCode = {0xa5, 0x01, 0x00, 0x00, 0x00};

// The channels the programs' output pixels have for array targets.
int32_t g_channels = 4;

// Red the pixel's column, green its row, blue 0.25, alpha 1: whole numbers
// in floats; over 255 for a bitmap, so that its bytes read back the
// column and the row.
ShaderBuild coordinateProgram(bool overBytes)
{
    // The floor turns the sampled coordinates into the whole column and row, so the tests can
    // compare for equality without a tolerance.
    shaderasm::Assembler source(4);
    source.inputX(0, 0).inputY(1, 0).op(kShaderFloor, 0, 0).op(kShaderFloor, 1, 1);
    if (overBytes)
        source.op(kShaderMul, 0, source.constant(0), 0).op(kShaderMul, 1, source.constant(0), 1);
    // Blue is 0 for bitmaps because 0.25 * 255 is 63.75, which is no whole byte and would make the
    // expected pixel depend on rounding.
    source.loadConstant(2, overBytes ? 0.0f : 0.25f).loadConstant(3, 1.0f).store(0).advance();
    return {ShaderProgram::make(source.bytes()), g_channels};
}

// Both builders ignore the byte code and the use they are handed, which is why the same
// kJobByteCode serves jobs of either kind.
ShaderBuild floatProgram(std::span<const uint8_t>, ShaderUse) { return coordinateProgram(false); }
ShaderBuild byteProgram(std::span<const uint8_t>, ShaderUse) { return coordinateProgram(true); }

// What the coordinate program gives at (x, y), channel by channel.
float expectedChannel(int32_t x, int32_t y, int32_t channel)
{
    // Matches floatProgram alone: pixel (5, 2) gives 5, 2, 0.25, 1. The bitmap tests work out
    // their packed colours themselves.
    const float values[4] = {float(x), float(y), 0.25f, 1.0f};
    return values[channel];
}

class ShaderJobApiTest : public RecordingFixture<ShaderApiFixture> {
protected:
    void SetUp() override
    {
        RecordingFixture<ShaderApiFixture>::SetUp();
        // Four workers whatever the machine has, so the band splits and the worker count asserted
        // below are the same everywhere.
        overrideCpuCount(4);
        g_channels = 4;
    }

    void TearDown() override
    {
        // Takes back the four set in SetUp, so that it does not carry over into the next test.
        overrideCpuCount(0);
        RecordingFixture<ShaderApiFixture>::TearDown();
    }

    // Bitmap tests leave the size at 0, since a bitmap brings its own. Vectors and byte arrays
    // need a width and height here, or start refuses with #2004.
    Atom job(Atom shaderValue, Atom target, int32_t width = 0, int32_t height = 0)
    {
        return construct(classes::zephyl_display_ShaderJob,
                         {shaderValue, target, razuvez::intAtom(width), razuvez::intAtom(height)});
    }

    // Gives the outcome as text: "undefined" when start is accepted, otherwise the error's
    // message, so one comparison covers both.
    std::string start(Atom made, bool wait)
    {
        return outcome([&] { return call(made, "start", {wait ? razuvez::trueAtom : razuvez::falseAtom}); });
    }

    void listen(Atom made) { call(made, "addEventListener", {string("complete"), recorder()}); }

    ShaderJobManager& manager() { return ShaderJobManager::of(*core->player()); }
    // What raised reports is dropped, so a test judges a tick by the events heard and by the
    // targets afterwards.
    void tick() { raised([&] { core->player()->shaderService().pollJobs(); }); }

    // Pixels lie row by row with their channels side by side: at width 6 with 3 channels, pixel
    // (2, 1) begins at (1 * 6 + 2) * 3 = 24. The length is checked first because the loops index
    // without a bound. A failed assertion leaves this helper but not the test that called it.
    void expectFloats(const std::vector<float>& got, int32_t width, int32_t height, int32_t channels,
                      const char* what)
    {
        ASSERT_EQ(got.size(), size_t(width * height * channels)) << what;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t c = 0; c < channels; ++c)
                    ASSERT_EQ(got[size_t((y * width + x) * channels + c)], expectedChannel(x, y, c))
                        << what << " at " << x << "," << y << " channel " << c;
    }

    std::vector<float> floatsOf(razuvez::DoubleVectorObject* vector)
    {
        std::vector<float> values(vector->getLength());
        // The vector holds doubles, but a float widened to double and narrowed again keeps its
        // value, so exact comparison still works.
        for (uint32_t i = 0; i < values.size(); ++i)
            values[i] = float(razuvez::DoubleVectorObject::getAtUint(vector, i));
        return values;
    }

    std::vector<float> floatsOf(razuvez::ByteArrayObject* bytes, bool bigEndian)
    {
        razuvez::ByteArray& array = bytes->byteArray();
        std::vector<float> values(array.length() / 4);
        const uint8_t* data = array.dataPointer();
        for (size_t i = 0; i < values.size(); ++i) {
            uint8_t word[4];
            // Puts the bytes into little-endian order, which memcpy then reads as a float on a
            // little-endian host: big-endian 3f 80 00 00 becomes 00 00 80 3f, which is 1.0.
            for (int b = 0; b < 4; ++b)
                word[b] = data[4 * i + size_t(bigEndian ? 3 - b : b)];
            std::memcpy(&values[i], word, 4);
        }
        return values;
    }

    uint32_t pixel(Atom bitmap, int32_t x, int32_t y)
    {
        // An opaque colour such as 0xff050900 is above the signed 32-bit range, so it is taken as
        // a number first and then narrowed to unsigned.
        return uint32_t(core->convertToNumber(call(bitmap, "getPixel32", {razuvez::intAtom(x), razuvez::intAtom(y)})));
    }
};

TEST_F(ShaderJobApiTest, StartRefusesInOrderAndARefusedStartMayBeTriedAgain)
{
    const Atom target = bytes(kJobByteCode)->toAtom();
    const Atom made = job(razuvez::nullObjectAtom, target);
    EXPECT_TRUE(std::isnan(core->convertToNumber(get(made, "progress"))));
    EXPECT_EQ(get(made, "target"), target);

    set(made, "target", razuvez::nullObjectAtom);
    // Shader and target are both null here, and the shader is the one reported. Each later step
    // mends one thing and meets the next refusal, which pins the order of the checks.
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2007: Parameter shader must be non-null."));
    set(made, "shader", construct(classes::zephyl_display_Shader));
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2171: The Shader object contains no byte code to execute."));
    set(made, "shader", shader(kJobByteCode));
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2007: Parameter target must be non-null."));
    set(made, "target", array({}));
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2004"));
    set(made, "target", target);
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2004")) << "a byte array of width 0";
    set(made, "width", razuvez::intAtom(2));
    set(made, "height", razuvez::intAtom(3));

    // No program: refused at the last step, not started, and the target kept.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2004: One of the parameters is invalid."));
    EXPECT_EQ(get(made, "target"), target);

    // The program is looked up during start, so supplying one now is enough for the job that was
    // refused above.
    supplyPrograms(&floatProgram);
    EXPECT_EQ(start(made, true), "undefined");
    EXPECT_EQ(text(get(made, "target")), "null");
    EXPECT_EQ(text(get(made, "progress")), "1");
    // The target already reads null at this point, yet the answer is #2172 and not #2007, so the
    // check for a started job comes before the one for the target.
    EXPECT_THAT(start(made, false), testing::HasSubstr("Error #2172: The ShaderJob is already running or finished."));
}

TEST_F(ShaderJobApiTest, WorkersSplitTheRowsIntoEvenBands)
{
    struct Case {
        int32_t height, workers;
        std::vector<std::pair<int32_t, int32_t>> bands;
    };
    // The bounds agree with k * height / workers rounded down: 10 rows over 4 workers give 0, 2,
    // 5, 7, 10. With fewer rows than workers some bands are empty, as {0, 0} for 3 rows. A case
    // without listed bands is checked for coverage alone.
    const Case cases[] = {
        {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},
        {3, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 3}}},
        {8191, 16, {}},
        {7, 1, {{0, 7}}},
    };
    for (const Case& c : cases) {
        // Each band must begin where the one before ended and the last must end at the height, so
        // no row is left out or filled twice.
        int32_t covered = 0;
        for (int32_t k = 0; k < c.workers; ++k) {
            const ShaderJobManager::Band band = ShaderJobManager::band(k, c.height, c.workers);
            EXPECT_EQ(band.begin, covered) << c.height << " rows, worker " << k;
            covered = band.end;
            if (!c.bands.empty())
                EXPECT_EQ(std::make_pair(band.begin, band.end), c.bands[size_t(k)]) << c.height << " rows";
        }
        EXPECT_EQ(covered, c.height);
    }
}

// Width 6 is one run of four lanes and one of two; 10 rows are four bands.
TEST_F(ShaderJobApiTest, ASynchronousStartFillsEachTargetAndDispatchesNothing)
{
    supplyPrograms(&byteProgram);
    const Atom bitmap = bitmapData(6, 10, 0xff000000);
    Atom made = job(shader(kJobByteCode), bitmap);
    listen(made);
    ASSERT_EQ(start(made, true), "undefined");
    // The pixel at (5, 9) must read 0xff050900: alpha ff, column 5 in red, row 9 in green, blue 0.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(pixel(bitmap, x, y), 0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8) << x << "," << y;

    supplyPrograms(&floatProgram);
    for (const int32_t channels : {1, 3, 4}) {
        g_channels = channels;
        // The vector starts with 2 elements and has to grow to 6 * 10 * channels: 60, 180 and 240.
        razuvez::DoubleVectorObject* vector = numbers(2);
        made = job(shader(kJobByteCode), vector->toAtom(), 6, 10);
        listen(made);
        ASSERT_EQ(start(made, true), "undefined");
        expectFloats(floatsOf(vector), 6, 10, channels, "vector");
    }
    for (const bool bigEndian : {false, true}) {
        g_channels = 2;
        razuvez::ByteArrayObject* array = bytes(kJobByteCode);
        array->stream().setEndian(bigEndian ? razuvez::DataIOBase::Endian::Big : razuvez::DataIOBase::Endian::Little);
        // A position other than 0 beforehand, so that the 0 found after the job is the job's
        // doing.
        array->byteArray().setPosition(3);
        made = job(shader(kJobByteCode), array->toAtom(), 5, 3);
        listen(made);
        ASSERT_EQ(start(made, true), "undefined");
        expectFloats(floatsOf(array, bigEndian), 5, 3, 2, bigEndian ? "big-endian bytes" : "little-endian bytes");
        EXPECT_EQ(array->byteArray().position(), 0u);
    }
    // Gives an event queued by mistake its chance to arrive. The recorder has listened to every
    // job above, so one check at the end covers them together.
    tick();
    EXPECT_TRUE(heard.empty()) << "a synchronous start dispatches no event";
}

TEST_F(ShaderJobApiTest, AnAsynchronousStartCompletesOnceOnALaterTickAfterTheJobsBeforeIt)
{
    supplyPrograms(&floatProgram);
    razuvez::DoubleVectorObject* first = numbers(0);
    razuvez::ByteArrayObject* second = bytes(kJobByteCode);
    const Atom firstJob = job(shader(kJobByteCode), first->toAtom(), 7, 9);
    const Atom secondJob = job(shader(kJobByteCode), second->toAtom(), 3, 2);
    listen(firstJob);
    listen(secondJob);
    ASSERT_EQ(start(firstJob, false), "undefined");
    ASSERT_EQ(start(secondJob, false), "undefined");
    EXPECT_TRUE(heard.empty()) << "nothing before a tick";
    // The vector is still empty even if the workers have finished, since results reach the target
    // on the tick.
    EXPECT_EQ(first->getLength(), 0u);

    // Without this wait the tick could come while the workers are still computing, and the two
    // events might not be there yet.
    manager().waitIdle();
    tick();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(get(heard[0]->toAtom(), "target"), firstJob);
    EXPECT_EQ(get(heard[0]->toAtom(), "vector"), first->toAtom());
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "complete");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "bubbles")), "false");
    EXPECT_EQ(get(heard[1]->toAtom(), "target"), secondJob);
    EXPECT_EQ(get(heard[1]->toAtom(), "byteArray"), second->toAtom());
    expectFloats(floatsOf(first), 7, 9, 4, "first");
    // No endian was set on this array, and its results are expected in big-endian order.
    expectFloats(floatsOf(second, true), 3, 2, 4, "second");
    EXPECT_EQ(text(get(firstJob, "progress")), "1");

    tick();
    EXPECT_EQ(heard.size(), 2u) << "each job completes once";
}

TEST_F(ShaderJobApiTest, ABitmapDisposedWhileItsJobRunsReceivesNothingAndNoEventIsDispatched)
{
    supplyPrograms(&byteProgram);
    const Atom bitmap = bitmapData(6, 5, 0xff000000);
    const Atom made = job(shader(kJobByteCode), bitmap);
    listen(made);
    ASSERT_EQ(start(made, false), "undefined");
    // Waiting first places the disposal between the end of the computation and the delivery, so
    // the tick meets finished results whose bitmap is gone.
    manager().waitIdle();
    call(bitmap, "dispose", {});
    tick();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(text(get(made, "progress")), "1") << "the job completed all the same";

    // The queue goes on with the next job.
    const Atom next = bitmapData(3, 2, 0xff000000);
    const Atom after = job(shader(kJobByteCode), next);
    listen(after);
    ASSERT_EQ(start(after, false), "undefined");
    manager().waitIdle();
    tick();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(pixel(next, 2, 1), 0xff000000u | 2u << 16 | 1u << 8);
}

TEST_F(ShaderJobApiTest, ACancelledJobDeliversNothing)
{
    supplyPrograms(&byteProgram);
    // The program writes blue 0 and this fill has blue 0x56, so a single delivered pixel would
    // show.
    const Atom bitmap = bitmapData(5, 4, 0xff123456);
    const Atom asynchronous = job(shader(kJobByteCode), bitmap);
    listen(asynchronous);
    ASSERT_EQ(start(asynchronous, false), "undefined");
    call(asynchronous, "cancel", {});
    manager().waitIdle();
    tick();
    EXPECT_TRUE(heard.empty());

    const Atom synchronous = job(shader(kJobByteCode), bitmap);
    // A cancel before start is remembered: start is still accepted and returns normally, but the
    // bitmap keeps its fill. The loop below checks the asynchronous job's delivery too, as both
    // jobs share the bitmap.
    call(synchronous, "cancel", {});
    ASSERT_EQ(start(synchronous, true), "undefined");
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(pixel(bitmap, x, y), 0xff123456u) << x << "," << y;
    EXPECT_THAT(start(asynchronous, false), testing::HasSubstr("Error #2172")) << "also after a cancel";
}

// A fixed vector refuses the length its results need: on a tick, with no
// script to raise into, the refusal is reported and the queue goes on; a
// synchronous start raises it to its caller.
TEST_F(ShaderJobApiTest, ATargetThatRefusesItsResultsStopsNeitherTheTickNorTheQueue)
{
    supplyPrograms(&floatProgram);
    razuvez::DoubleVectorObject* fixed = numbers(2);
    // The results need 2 * 2 * 4 = 16 elements, and a fixed vector of 2 cannot grow to take them.
    fixed->setFixed(true);
    razuvez::DoubleVectorObject* after = numbers(0);
    const Atom refused = job(shader(kJobByteCode), fixed->toAtom(), 2, 2);
    const Atom next = job(shader(kJobByteCode), after->toAtom(), 2, 2);
    listen(refused);
    listen(next);
    ASSERT_EQ(start(refused, false), "undefined");
    ASSERT_EQ(start(next, false), "undefined");
    manager().waitIdle();
    tick();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(get(heard[0]->toAtom(), "target"), next);
    EXPECT_EQ(fixed->getLength(), 2u);
    expectFloats(floatsOf(after), 2, 2, 4, "the job after the refused one");

    const Atom synchronous = job(shader(kJobByteCode), fixed->toAtom(), 2, 2);
    EXPECT_THAT(start(synchronous, true), testing::HasSubstr("RangeError: Error #1126"));
}

TEST_F(ShaderJobApiTest, WorkerThreadsHaveTheirWholeNameOnLinux)
{
    supplyPrograms(&floatProgram);
    const Atom made = job(shader(kJobByteCode), numbers(0)->toAtom(), 4, 4);
    // A completed start comes first, so that the workers exist and can be inspected. They keep
    // running after the job.
    ASSERT_EQ(start(made, true), "undefined");
    ASSERT_EQ(manager().workerCount(), 4);
    for (int32_t k = 0; k < 4; ++k) {
        const host::TSafeThread& thread = manager().workerThread(k);
        ASSERT_TRUE(thread.isRunning());
        // Linux holds a thread name to 15 characters and a terminator and refuses to set a longer
        // one, so kThreadName must fit in that. The buffer is larger so that it cannot be what
        // shortens the name.
        char name[64] = {};
        ASSERT_EQ(pthread_getname_np(thread.nativeHandle(), name, sizeof name), 0);
        EXPECT_STREQ(name, ShaderJobWorker::kThreadName);
    }
}

} // namespace
} // namespace coreplayer::api
