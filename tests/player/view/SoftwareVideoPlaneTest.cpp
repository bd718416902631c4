// The software stage video plane and its frame buffers: YUV pictures
// converted on the calling thread or in bands over idle workers, the colour
// matrix chosen from the plane's coefficients, the marker of forced software
// video, RGB copies, bitmaps the plane handed out outliving their buffers,
// and the frame sink of decoders that write their own frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/media/video/yuv/YuvKernels.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/VideoFrameBuffer.h"

namespace coreplayer {
namespace {

// Drives a SoftwareVideoPlane and its frame buffers against a fixed 320 by 240 stage and compares
// the resulting pixels with a reference. Most tests acquire a buffer, select it, give it a picture
// or rows, and read the plane's current bitmap; the reference comes from Picture, which runs the
// kernel once over the same samples. ThreadPool takes the place of the worker pool while it lives
// and records the help asked for. The last tests use the frame sink, where a size must be set and
// a frame locked before it can be finished and shown.
class StageOwner : public VideoPlaneOwner {
public:
    void stagePlacement(SPOINT& origin, SRECT& visible) override
    {
        origin = SPOINT{0, 0};
        visible = SRECT{0, 320, 0, 240};
    }
    bool placementFullScreen() override { return false; }
    SRECT placementContentRect() override { return SRECT{0, 320, 0, 240}; }
    SRECT placementStageRect() override { return SRECT{0, 320, 0, 240}; }
    bool placementDrawsInSoftware() override { return true; }
};

// Workers that run each job on a thread of their own, noting what they
// were asked for; late ones start only when they are waited for, as a
// helper held up elsewhere would.
class ThreadPool : public BackgroundWorkerPool {
public:
    explicit ThreadPool(int32_t idle, bool late = false) : m_workers(size_t(idle))
    {
        for (Worker& worker : m_workers)
            worker.late = late;
        // The frame buffers reach the pool through this global entry, so a test needs no more than
        // a ThreadPool in scope. The destructor clears the entry, which keeps it from pointing at
        // a pool that is gone.
        BackgroundWorkerPool::install(this);
    }
    ~ThreadPool() override { BackgroundWorkerPool::install(nullptr); }

    int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool) override
    {
        // Noted before the count is cut to the idle workers, so a test sees what was wanted: 15
        // wanted with 3 idle notes 15 and returns 3.
        asked.push_back(wanted);
        const int32_t count = std::min(wanted, int32_t(m_workers.size()));
        // Without an output array the call just counts. Workers are not marked busy, so a second
        // call hands out the same ones, and their jobs must have been waited for by then.
        for (int32_t i = 0; out && i < count; ++i) {
            m_workers[size_t(i)].pool = this;
            out[i] = &m_workers[size_t(i)];
        }
        return count;
    }

    struct Band {
        int32_t kind;
        int32_t firstRow;
        int32_t rowCount;
    };
    std::vector<int32_t> asked;
    std::vector<Band> bands;

private:
    struct Worker final : BackgroundWorker {
        // The record is read after this returns, by the thread or by waitForJob, so the caller
        // must keep it alive until the wait is over.
        void startJob(int32_t kind, void* data) override
        {
            const auto* record = static_cast<const RowBandRecord*>(data);
            // Written on the caller's thread before the new thread starts, so the list needs no
            // lock.
            pool->bands.push_back(Band{kind, record->firstRow, record->rowCount});
            if (late)
                waiting = record;
            else
                thread = std::thread([record] { record->run(); });
        }
        // Must follow each startJob once: joining a thread that isn't running throws, and
        // destroying one that was never joined ends the program. A late job runs here, on the
        // waiting thread, and the exchange clears it first so that the worker can take another.
        void waitForJob() override
        {
            if (waiting)
                std::exchange(waiting, nullptr)->run();
            else
                thread.join();
        }
        ThreadPool* pool = nullptr;
        std::thread thread;
        bool late = false;
        const RowBandRecord* waiting = nullptr;
    };
    // Sized once in the constructor and never grown, so the worker pointers handed out stay valid
    // while the pool lives.
    std::vector<Worker> m_workers;
};

// A 4:2:0 picture of random samples.
struct Picture {
    Picture(int32_t width, int32_t height, uint32_t seed) : width(width), height(height)
    {
        // A fixed seed gives the same samples on every run, so a failure can be repeated.
        std::mt19937 random(seed);
        // Rounded up so that an odd last column or row has a chroma sample too: 33x101 gets chroma
        // planes of 17x51.
        const int32_t chromaWidth = (width + 1) / 2;
        const int32_t chromaHeight = (height + 1) / 2;
        y.resize(size_t(width) * height);
        u.resize(size_t(chromaWidth) * chromaHeight);
        v.resize(u.size());
        for (auto* plane : {&y, &u, &v})
            std::generate(plane->begin(), plane->end(), [&] { return uint8_t(random()); });
        // The planes point into this object's own vectors, so a Picture must outlive any frame
        // description that copies them.
        planes.y = y.data();
        planes.u = u.data();
        planes.v = v.data();
        planes.yStride = width;
        planes.uvStride = chromaWidth;
    }

    // The whole picture in one pass of the kernel, as the reference.
    std::vector<uint32_t> converted(int32_t matrix, bool fullRange) const
    {
        std::vector<uint32_t> out(size_t(width) * height);
        // The table is created and destroyed within the call, so the reference depends on nothing
        // but the matrix, the range and the samples.
        YuvColorTable* table = YuvColorTable::create(matrix, fullRange);
        PixelDestination destination;
        destination.width = width;
        destination.height = height;
        destination.rowBytes = width * 4;
        destination.base = reinterpret_cast<uint8_t*>(out.data());
        convertPlanar(*table, width, height, planes, destination);
        YuvColorTable::destroy(table);
        return out;
    }

    int32_t width;
    int32_t height;
    std::vector<uint8_t> y, u, v;
    YuvPlanes planes;
};

std::vector<uint32_t> pixelsOf(SBitmapCore& bitmap)
{
    std::vector<uint32_t> out(size_t(bitmap.width()) * bitmap.height());
    // Goes row by row because the bitmap's rows are rowBytes apart, which need not be the width
    // times four, while the result is packed.
    for (int32_t row = 0; row < bitmap.height(); ++row)
        std::memcpy(&out[size_t(row) * bitmap.width()], bitmap.pixels() + int64_t(row) * bitmap.rowBytes(),
                    size_t(bitmap.width()) * 4);
    return out;
}

uint32_t pixelAt(SBitmapCore& bitmap, int32_t x, int32_t y)
{
    uint32_t value;
    // Copied as bytes, which needs no alignment of the bitmap's memory.
    std::memcpy(&value, bitmap.pixels() + int64_t(y) * bitmap.rowBytes() + x * 4, 4);
    return value;
}

class SoftwareVideoPlaneTest : public ::testing::Test {
protected:
    // A buffer of the plane's ring, made for the size and shown.
    VideoFrameBuffer& shownBuffer(int32_t width, int32_t height)
    {
        // The plane returns the general buffer type, and the cast gives the tests the software
        // buffer's own methods. Selecting it is what makes currentBitmap return its pixels.
        auto* buffer = static_cast<VideoFrameBuffer*>(plane.acquireBuffer(width, height));
        plane.selectBuffer(buffer);
        return *buffer;
    }

    // Declared before the plane, which keeps a pointer to it, so the owner is built first and
    // destroyed last.
    StageOwner owner;
    SoftwareVideoPlane plane{&owner, false};
};

TEST_F(SoftwareVideoPlaneTest, TallPicturesConvertInEvenChunksOverIdleWorkersWithTheSamePixels)
{
    struct Case {
        int32_t width, height, idle;
        bool banded;
    };
    // Help is asked for from 64 rows on, so 63 and 64 stand on either side of the limit. 33x101
    // adds an odd width and height. With no idle worker the pool is still asked, and the calling
    // thread converts the whole picture itself.
    const Case cases[] = {
        {40, 63, 15, false}, {40, 64, 15, true}, {33, 101, 3, true}, {320, 240, 15, true}, {64, 200, 0, true},
    };
    for (const bool late : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " with " << c.idle << " idle"
                                        << (late ? ", the helpers late" : ""));
        ThreadPool pool(c.idle, late);
        SoftwareVideoPlane shown(&owner, false);
        auto* buffer = static_cast<VideoFrameBuffer*>(shown.acquireBuffer(c.width, c.height));
        shown.selectBuffer(buffer);
        const Picture picture(c.width, c.height, uint32_t(c.height));
        VideoFrameDescription description;
        // Only the planes are filled in, so the conversion uses the plane's own colour space, here
        // BT.601 in full range.
        description.planes = picture.planes;
        ASSERT_TRUE(buffer->acceptFrame(&description));
        EXPECT_EQ(pixelsOf(*shown.currentBitmap()), picture.converted(kColorMatrixBt601, true));
        // The pool is asked once, for the greatest number of helpers, however many are idle.
        EXPECT_EQ(pool.asked, c.banded ? std::vector<int32_t>{VideoFrameBuffer::kMostHelpers} : std::vector<int32_t>{});
        ASSERT_EQ(pool.bands.size(), size_t(c.banded ? std::min(c.idle, 15) : 0));
        // Each helper takes even-sized chunks of the rows from the first on
        // until none is left; a late one finds the others took them all.
        for (const ThreadPool::Band& band : pool.bands) {
            EXPECT_EQ(band.kind, kJobYuvRows);
            EXPECT_EQ(band.firstRow, 0);
            EXPECT_EQ(band.rowCount, c.height);
        }
    }
}

// The rows asked for decide whether the workers help, before an odd first
// row is converted alone.
TEST_F(SoftwareVideoPlaneTest, TheRowsAskedForDecideBandingWhateverTheFirstRow)
{
    struct Case {
        int32_t firstRow, rows;
        bool banded;
    };
    // From row 1, converting the odd row alone leaves 63 of 64 rows, and help is still asked for.
    // The furthest range ends at row 83 of 90, so the bitmap's height cuts none of them short.
    const Case cases[] = {{1, 64, true}, {1, 63, false}, {0, 64, true}, {0, 63, false}, {3, 80, true}};
    constexpr int32_t kWidth = 24;
    constexpr int32_t kHeight = 90;
    const Picture picture(kWidth, kHeight, 11);
    const std::vector<uint32_t> whole = picture.converted(kColorMatrixBt601, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows from row " << c.firstRow);
        ThreadPool pool(3);
        SoftwareVideoPlane shown(&owner, false);
        auto* buffer = static_cast<VideoFrameBuffer*>(shown.acquireBuffer(kWidth, kHeight));
        shown.selectBuffer(buffer);
        // A buffer takes rows only while it is ready, and here no acceptFrame makes it so.
        buffer->frameReady(0);
        buffer->convertYuvRows(picture.planes, c.firstRow, c.rows);
        EXPECT_EQ(pool.asked, c.banded ? std::vector<int32_t>{VideoFrameBuffer::kMostHelpers} : std::vector<int32_t>{});
        const std::vector<uint32_t> pixels = pixelsOf(*shown.currentBitmap());
        const auto from = ptrdiff_t(c.firstRow * kWidth);
        const auto to = ptrdiff_t((c.firstRow + c.rows) * kWidth);
        EXPECT_EQ(std::vector<uint32_t>(pixels.begin() + from, pixels.begin() + to),
                  std::vector<uint32_t>(whole.begin() + from, whole.begin() + to));
    }
}

TEST_F(SoftwareVideoPlaneTest, OnlyTheRowsOfTheBitmapFromTheFirstRowAreConverted)
{
    VideoFrameBuffer& buffer = shownBuffer(16, 8);
    const Picture picture(16, 8, 7);
    const std::vector<uint32_t> whole = picture.converted(kColorMatrixBt601, true);
    buffer.frameReady(0);
    // Row 8 is the first past a height of 8, so neither call may write a pixel.
    for (const int32_t firstRow : {8, 9})
        buffer.convertYuvRows(picture.planes, firstRow, 4);
    EXPECT_EQ(pixelsOf(*plane.currentBitmap()), std::vector<uint32_t>(16 * 8, 0)) << "at or past the height";

    // Ten rows are asked for but the bitmap ends at 8, leaving two from row 6 and three from row
    // 5. Row 5 is the second row of its chroma pair and uses chroma row 2, while rows 6 and 7 use
    // chroma row 3.
    for (const int32_t firstRow : {6, 5}) {
        SCOPED_TRACE(firstRow);
        // Cleared each time, or pixels from the pass before could hide a write above the first
        // row.
        std::memset(plane.currentBitmap()->pixels(), 0, size_t(plane.currentBitmap()->rowBytes()) * 8);
        buffer.convertYuvRows(picture.planes, firstRow, 10);
        const std::vector<uint32_t> pixels = pixelsOf(*plane.currentBitmap());
        const auto start = size_t(16 * firstRow);
        EXPECT_EQ(std::vector<uint32_t>(pixels.begin(), pixels.begin() + ptrdiff_t(start)),
                  std::vector<uint32_t>(start, 0));
        EXPECT_EQ(std::vector<uint32_t>(pixels.begin() + ptrdiff_t(start), pixels.end()),
                  std::vector<uint32_t>(whole.begin() + ptrdiff_t(start), whole.end()))
            << "the rows left, each with its own chroma row";
    }

    // Pixel 0 was cleared in the loop and lies above both first rows, so it is still zero unless
    // this last call writes it.
    buffer.notReady();
    buffer.convertYuvRows(picture.planes, 0, 8);
    EXPECT_EQ(pixelsOf(*plane.currentBitmap())[0], 0u) << "a buffer not ready takes nothing";
}

// A component's upload converts the columns both the picture and the ring
// have: a ring wider than the picture reads no sample past its planes.
TEST_F(SoftwareVideoPlaneTest, AnUploadConvertsOnlyTheColumnsOfBothPictureAndRing)
{
    struct Case {
        int32_t ringWidth, pictureWidth;
    };
    constexpr int32_t kHeight = 6;
    // A ring of 16 with a picture of 8 converts 8 columns, and a ring of 10 with a picture of 14
    // converts 10. The pair 9 and 7 does the same with odd widths.
    for (const Case c : {Case{16, 8}, Case{16, 16}, Case{10, 14}, Case{9, 7}}) {
        SCOPED_TRACE(testing::Message() << "ring " << c.ringWidth << ", picture " << c.pictureWidth);
        SoftwareVideoPlane shown(&owner, false);
        auto* buffer = static_cast<VideoFrameBuffer*>(shown.acquireBuffer(c.ringWidth, kHeight));
        shown.selectBuffer(buffer);
        const Picture picture(c.pictureWidth, kHeight, uint32_t(c.ringWidth));
        // Planes are uploaded between lock and commit, and the pixels are read after the commit.
        ASSERT_TRUE(buffer->lock(nullptr));
        buffer->uploadPlanes(picture.planes, kHeight, c.pictureWidth, kHeight);
        buffer->commit();
        const std::vector<uint32_t> whole = picture.converted(kColorMatrixBt601, true);
        const std::vector<uint32_t> pixels = pixelsOf(*shown.currentBitmap());
        const int32_t columns = std::min(c.ringWidth, c.pictureWidth);
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t x = 0; x < c.ringWidth; ++x) {
                // The two arrays have different row lengths, so one is indexed by the picture's
                // width and the other by the ring's. Columns beyond the picture keep the zero of a
                // new bitmap.
                const uint32_t expected = x < columns ? whole[size_t(row * c.pictureWidth + x)] : 0u;
                ASSERT_EQ(pixels[size_t(row * c.ringWidth + x)], expected) << x << "," << row;
            }
        }
    }
}

TEST_F(SoftwareVideoPlaneTest, ThePlanesCbToBlueFactorChoosesTheMatrix)
{
    struct Case {
        double cbToBlue;
        bool videoRange;
        int32_t matrix;
    };
    // In video range the factor is larger by 255 / 224, so 1.8556 becomes about 2.112. The plain
    // 1.8556 marked as video range scales back to about 1.63, matches nothing and falls to BT.601,
    // as zero does. The match is narrow: 1.85565 still counts as BT.709 and 1.8558 doesn't.
    const Case cases[] = {
        {1.8556, false, kColorMatrixBt709},          {1.85565, false, kColorMatrixBt709},
        {1.8558, false, kColorMatrixBt601},          {1.8556 * 255 / 224, true, kColorMatrixBt709},
        {1.8556, true, kColorMatrixBt601},           {1.826, false, kColorMatrixSmpte240m},
        {1.826 * 255 / 224, true, kColorMatrixSmpte240m}, {1.772, false, kColorMatrixBt601},
        {0.0, false, kColorMatrixBt601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorMatrixForCoefficient(float(c.cbToBlue), c.videoRange), c.matrix)
            << c.cbToBlue << (c.videoRange ? " video range" : " full range");
}

TEST_F(SoftwareVideoPlaneTest, APictureIsConvertedInTheColourSpaceThePlaneReports)
{
    struct Case {
        int32_t colorSpace;
        bool fullRange;
        int32_t matrix;
    };
    // The FCC matrix has no conversion of its own here and is converted as BT.601.
    const Case cases[] = {
        {kColorMatrixBt709, false, kColorMatrixBt709},
        {kColorMatrixSmpte240m, true, kColorMatrixSmpte240m},
        {kColorMatrixBt601, false, kColorMatrixBt601},
        {kColorMatrixFcc, false, kColorMatrixBt601},
    };
    const Picture picture(20, 10, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorSpace);
        // Set before the frame is accepted, because the description below names no colour space
        // and the buffer then goes by the plane's.
        plane.setColorSpace(c.colorSpace, c.fullRange);
        VideoFrameBuffer& buffer = shownBuffer(20, 10);
        VideoFrameDescription description;
        description.planes = picture.planes;
        buffer.acceptFrame(&description);
        EXPECT_EQ(buffer.converterMatrix(), c.matrix);
        EXPECT_EQ(pixelsOf(*plane.currentBitmap()), picture.converted(c.matrix, c.fullRange));
    }
}

TEST_F(SoftwareVideoPlaneTest, AFrameRemembersTheColourSpaceItCameIn)
{
    VideoFrameBuffer& buffer = shownBuffer(4, 4);
    // Until a frame has been accepted there is no colour space to report, which reads as -1.
    EXPECT_EQ(buffer.colorSpace(), -1);
    const Picture picture(4, 4, 1);
    VideoFrameDescription description;
    description.planes = picture.planes;
    // The frame's own colour space is the one remembered; the plane's was never set in this test.
    description.colorSpace = kColorMatrixBt709;
    description.timestamp = 40;
    buffer.acceptFrame(&description);
    EXPECT_EQ(buffer.colorSpace(), kColorMatrixBt709);
    EXPECT_FALSE(buffer.fullRange());
    EXPECT_TRUE(buffer.ready() && buffer.edgeMarked());
    EXPECT_EQ(buffer.timestamp(), 0) << "a finished frame keeps no time";
    // A missing description is refused with false.
    EXPECT_FALSE(buffer.acceptFrame(nullptr));
}

TEST(SoftwareVideoMarkerTest, ForcedSoftwareVideoMarksFramesLargeEnoughWithTwoBlueBars)
{
    struct Case {
        int32_t width, height;
        bool forced, marked;
    };
    // The bars are four pixels wide and four high, from row 1 and one pixel in from either side,
    // so a frame needs a width of 6 and a height of 5. At 6x5 both bars cover the same columns 1
    // to 4; at 8x6 they cover 1 to 4 and 3 to 6 and overlap.
    const Case cases[] = {
        {8, 6, true, true}, {6, 5, true, true}, {5, 6, true, false},
        {6, 4, true, false}, {1, 1, true, false}, {8, 6, false, false},
    };
    constexpr uint32_t kBlue = 0xff0000ffu;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.forced ? " forced" : ""));
        // Forcing is given to the plane's constructor, so each case builds its own plane.
        StageOwner owner;
        SoftwareVideoPlane plane(&owner, c.forced);
        auto* buffer = static_cast<VideoFrameBuffer*>(plane.acquireBuffer(c.width, c.height));
        plane.selectBuffer(buffer);
        // Finished without any picture, so every pixel outside the bars stays zero.
        buffer->finishFrame();
        SBitmapCore& bitmap = *plane.currentBitmap();
        std::vector<uint32_t> expected(size_t(c.width) * c.height, 0);
        if (c.marked) {
            uint32_t blue;
            std::memcpy(&blue, "\xff\x00\x00\xff", 4);
            for (int32_t row = 1; row <= 4; ++row) {
                for (int32_t i = 0; i < 4; ++i) {
                    expected[size_t(row) * c.width + 1 + i] = blue;
                    expected[size_t(row) * c.width + c.width - 5 + i] = blue;
                }
            }
            EXPECT_EQ(blue, kBlue) << "blue in the pixels' B, G, R, A order";
        }
        EXPECT_EQ(pixelsOf(bitmap), expected);
    }
}

TEST_F(SoftwareVideoPlaneTest, RgbRowsAreCopiedAndThreeBytePixelsMadeOpaque)
{
    VideoFrameBuffer& buffer = shownBuffer(2, 2);
    // Rows are 7 bytes apart: two pixels of three bytes and one padding byte, 0xee, which must not
    // reach the bitmap. Bytes 1, 2, 3 are blue, green and red, giving 0xff030201 with the alpha
    // filled in.
    const uint8_t rgb24[] = {1, 2, 3, 4, 5, 6, 0xee, 7, 8, 9, 10, 11, 12, 0xee};
    buffer.copyRows(rgb24, 7, true);
    SBitmapCore* bitmap = plane.currentBitmap();
    EXPECT_EQ(pixelAt(*bitmap, 0, 0), 0xff030201u);
    EXPECT_EQ(pixelAt(*bitmap, 1, 0), 0xff060504u);
    EXPECT_EQ(pixelAt(*bitmap, 1, 1), 0xff0c0b0au);

    // Rows are three words apart with the third as padding. The last pixel's alpha of 0 must
    // survive, since 32-bit pixels are not made opaque.
    const uint32_t rgb32[] = {0x11223344u, 0x55667788u, 0, 0x99aabbccu, 0x00ddeeffu, 0};
    buffer.copyRows(reinterpret_cast<const uint8_t*>(rgb32), 12, false);
    bitmap = plane.currentBitmap();
    EXPECT_EQ(pixelsOf(*bitmap), (std::vector<uint32_t>{0x11223344u, 0x55667788u, 0x99aabbccu, 0x00ddeeffu}))
        << "32-bit pixels as they are";
}

TEST_F(SoftwareVideoPlaneTest, ABitmapHandedOutOutlivesItsBufferUntilTheNextHandOut)
{
    VideoFrameBuffer& buffer = shownBuffer(8, 4);
    // The temporary vector lives to the end of this statement, which is long enough because the
    // rows are copied during the call.
    buffer.copyRows(reinterpret_cast<const uint8_t*>(std::vector<uint32_t>(32, 0xff123456u).data()), 32, false);
    SBitmapCore* shown = plane.currentBitmap();
    ASSERT_NE(shown, nullptr);

    // The buffer gets a new bitmap, while the one handed out passes to the plane's keeping and can
    // still be read.
    ASSERT_TRUE(buffer.resize(16, 8));
    EXPECT_EQ(shown->width(), 8) << "the drawn bitmap stays as it was";
    EXPECT_EQ(pixelAt(*shown, 7, 3), 0xff123456u);
    // This hand-out ends the life of the earlier bitmap, so shown must not be read from here on.
    SBitmapCore* next = plane.currentBitmap();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->width(), 16) << "the next hand-out is the buffer's new bitmap";

    // The first call leaves the buffer alone because it isn't marked idle; the second, after the
    // mark, destroys it, and the reference must not be used again.
    plane.releaseIdleBuffers();
    plane.markIdle(&buffer);
    plane.releaseIdleBuffers();
    EXPECT_EQ(next->height(), 8) << "its buffer gone, the bitmap is still the plane's";
    // With no buffer left there is nothing to hand out, yet the call still lets go of the bitmap
    // kept from last time.
    EXPECT_EQ(plane.currentBitmap(), nullptr);
    EXPECT_FALSE(plane.releaseBufferBitmap(next)) << "destroyed by that hand-out";
}

TEST_F(SoftwareVideoPlaneTest, DecodersWriteTheirOwnFramesThroughTheSink)
{
    DecoderFrameSink& sink = *plane.frameSink();
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    EXPECT_EQ(sink.latestFrameBitmap(), nullptr) << "before the first frame";
    EXPECT_FALSE(sink.lockFrame(SPOINT{0, 0}, &pixels, &rowBytes)) << "no size yet";

    sink.setFrameSize(16, 8);
    // The pointer returned is already at the point asked for, so the four bytes written below land
    // on pixel 2,3. A row is 16 pixels of 4 bytes, hence 64.
    ASSERT_TRUE(sink.lockFrame(SPOINT{2, 3}, &pixels, &rowBytes));
    EXPECT_EQ(rowBytes, 64);
    const uint32_t red = 0xffff0000u;
    std::memcpy(pixels, &red, 4);
    sink.finishFrame();
    SBitmapCore* frame = sink.latestFrameBitmap();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pixelAt(*frame, 2, 3), red);
    // Valid columns run from 0 to 15, so 16 is the first one refused.
    EXPECT_FALSE(sink.lockFrame(SPOINT{16, 0}, &pixels, &rowBytes)) << "outside the frame";
    EXPECT_FALSE(sink.lockFrame(SPOINT{0, -1}, &pixels, &rowBytes));

    // The new size takes effect with the next lock, on a bitmap of its own, so the 16 pixel frame
    // can still be read until another is handed out.
    sink.setFrameSize(4, 4);
    ASSERT_TRUE(sink.lockFrame(SPOINT{0, 0}, &pixels, &rowBytes));
    EXPECT_EQ(frame->width(), 16) << "the frame handed out stays while it is drawn";
    sink.finishFrame();
    EXPECT_EQ(sink.latestFrameBitmap()->width(), 4);

    sink.releaseFrames();
    EXPECT_EQ(sink.latestFrameBitmap(), nullptr);
}

// The frame shown is the latest finished one, never the one being written;
// the decoder goes round four frames; a frame that could not be had is
// neither shown nor counted.
TEST_F(SoftwareVideoPlaneTest, TheSinkShowsTheLatestFinishedFrameWhileTheNextIsWritten)
{
    DecoderFrameSink& sink = *plane.frameSink();
    sink.setFrameSize(4, 2);
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    // A failed assertion inside the lambda leaves the lambda but not the test.
    const auto writeFrame = [&](uint32_t colour, bool finish) {
        ASSERT_TRUE(sink.lockFrame(SPOINT{0, 0}, &pixels, &rowBytes));
        std::memcpy(pixels, &colour, 4);
        if (finish)
            sink.finishFrame();
    };
    std::vector<SBitmapCore*> shown;
    // Each round finishes one frame and leaves the next half written. The following round locks
    // that same frame again, because only finishing moves on, so five rounds finish five frames
    // and the fifth comes back to the first bitmap.
    for (uint32_t colour = 1; colour <= 5; ++colour) {
        writeFrame(0xff000000u | colour, true);
        writeFrame(0xffffffffu, false);
        SBitmapCore* latest = sink.latestFrameBitmap();
        ASSERT_NE(latest, nullptr);
        EXPECT_EQ(pixelAt(*latest, 0, 0), 0xff000000u | colour) << "the half-written frame is not shown";
        shown.push_back(latest);
    }
    EXPECT_EQ(std::set<SBitmapCore*>(shown.begin(), shown.end()).size(), 4u) << "four frames in turn";
    EXPECT_EQ(shown[4], shown[0]);

    sink.releaseFrames();
    // A frame of 40000 by 40000 would take 6.4 billion bytes, so the lock fails. Finishing after
    // the failed lock must not make an empty frame the latest, and a usable size afterwards works
    // again.
    sink.setFrameSize(40000, 40000);
    EXPECT_FALSE(sink.lockFrame(SPOINT{0, 0}, &pixels, &rowBytes)) << "no bitmap that large";
    sink.finishFrame();
    EXPECT_EQ(sink.latestFrameBitmap(), nullptr) << "a frame never had is not counted";
    sink.setFrameSize(4, 2);
    writeFrame(0xff0000ffu, true);
    ASSERT_NE(sink.latestFrameBitmap(), nullptr);
    EXPECT_EQ(pixelAt(*sink.latestFrameBitmap(), 0, 0), 0xff0000ffu);
}

TEST_F(SoftwareVideoPlaneTest, AtMostFourPairsOfCornersAreKept)
{
    DecoderFrameSink& sink = *plane.frameSink();
    SRECT frameCorners[6];
    SRECT screenCorners[6];
    for (int32_t i = 0; i < 6; ++i) {
        // The index is written into xmin of both rectangles, so the check below can tell which
        // pairs were kept and in what order.
        frameCorners[i] = SRECT{i, i + 1, 0, 1};
        screenCorners[i] = SRECT{10 * i, 10 * i + 10, 0, 10};
    }
    struct Case {
        int32_t given, kept;
    };
    // One sink serves all the cases, so the count of -1 also has to drop the four pairs left by
    // the case before it. Of six pairs the first four are kept.
    for (const Case c : {Case{2, 2}, Case{6, 4}, Case{-1, 0}, Case{4, 4}}) {
        sink.setCorners(frameCorners, screenCorners, c.given);
        const SRECT* frames = nullptr;
        const SRECT* screens = nullptr;
        ASSERT_EQ(sink.corners(&frames, &screens), c.kept) << c.given << " given";
        // With none kept the loop doesn't run, so neither pointer is read.
        for (int32_t i = 0; i < c.kept; ++i)
            EXPECT_TRUE(frames[i].xmin == i && screens[i].xmin == 10 * i);
    }
}

} // namespace
} // namespace coreplayer
