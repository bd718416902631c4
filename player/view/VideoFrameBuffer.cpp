#include "player/view/VideoFrameBuffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/view/SoftwareVideoPlane.h"

namespace coreplayer {

namespace {

constexpr double kMatchTolerance = 0.0001;
constexpr double kBt709CbToBlue = 1.8556;
constexpr double kSmpte240mCbToBlue = 1.826;
constexpr double kVideoChromaSpan = 224.0 / 255.0;

// The marker of forced software video: two bars of four blue pixels
// (B, G, R, A) in rows 1 to 4, 4 bytes in from the left and 20 from the right.
constexpr int32_t kMarkerFirstRow = 1;
constexpr int32_t kMarkerRows = 4;
constexpr int32_t kMarkerLeftOffset = 4;
constexpr int32_t kMarkerRightOffset = 20;
constexpr int32_t kMarkerBytes = 16;
constexpr uint8_t kMarkerPixel[4] = {0xff, 0x00, 0x00, 0xff};
// Smaller frames would have the bars outside or over each other.
constexpr int32_t kMarkerMinWidth = 6;
constexpr int32_t kMarkerMinHeight = 5;

// Rows a helper or the calling thread takes at a time when banding: small
// enough that a thread that starts late or is held up leaves its rows to
// the others, large enough that taking them costs nothing beside them.
constexpr int32_t kRowsPerChunk = 32;

// What a band of rows converts: the picture's planes at its row 0 and the
// bitmap's pixels at its row 0; when banded, the rows from firstRow on in
// chunks of an even number of rows, each taken by the next thread free.
struct YuvRowsJob {
    const YuvColorTable* table;
    YuvPlanes planes;
    uint8_t* pixels;
    int32_t rowBytes;
    int32_t width;
    int32_t firstRow = 0;
    int32_t rows = 0;
    int32_t chunks = 0;
    std::atomic<int32_t> nextChunk{0};
};

// Rows [firstRow, firstRow + rowCount) of the picture; the band starts on
// an even row, where a chroma row begins, or is one row long.
void convertYuvBand(YuvRowsJob& job, int32_t firstRow, int32_t rowCount)
{
    if (rowCount <= 0)
        return;
    YuvPlanes planes = job.planes;
    planes.y += int64_t(firstRow) * planes.yStride;
    planes.u += int64_t(firstRow / 2) * planes.uvStride;
    planes.v += int64_t(firstRow / 2) * planes.uvStride;
    PixelDestination destination;
    destination.width = job.width;
    destination.height = rowCount;
    destination.rowBytes = job.rowBytes;
    destination.base = job.pixels + int64_t(firstRow) * job.rowBytes;
    convertPlanar(*job.table, job.width, rowCount, planes, destination);
}

// A thread's share: chunks until none is left.
void convertChunks(void* data, int32_t, int32_t)
{
    YuvRowsJob& job = *static_cast<YuvRowsJob*>(data);
    for (int32_t chunk = job.nextChunk.fetch_add(1); chunk < job.chunks; chunk = job.nextChunk.fetch_add(1)) {
        const int32_t first = job.firstRow + chunk * kRowsPerChunk;
        convertYuvBand(job, first, std::min(kRowsPerChunk, job.firstRow + job.rows - first));
    }
}

// Rows [firstRow, firstRow + rows) over the idle workers and the calling
// thread, which all take even-sized chunks until none is left; the calling
// thread then waits for the workers. An odd first row goes alone, so that
// every chunk starts on a chroma row; the rows asked for decide whether to
// band.
void convertInBands(YuvRowsJob& job, int32_t firstRow, int32_t rows)
{
    BackgroundWorkerPool* pool = rows >= VideoFrameBuffer::kFewestBandedRows ? BackgroundWorkerPool::current() : nullptr;
    if (firstRow & 1) {
        convertYuvBand(job, firstRow++, 1);
        --rows;
    }
    BackgroundWorker* workers[BackgroundWorkerPool::kMaxWorkers];
    const int32_t count = pool ? pool->acquireIdleThreads(VideoFrameBuffer::kMostHelpers, workers, false) : 0;
    if (count == 0) {
        convertYuvBand(job, firstRow, rows);
        return;
    }
    job.firstRow = firstRow;
    job.rows = rows;
    job.chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    job.nextChunk = 0;
    RowBandRecord bands[BackgroundWorkerPool::kMaxWorkers];
    for (int32_t i = 0; i < count; ++i) {
        bands[i] = RowBandRecord{convertChunks, &job, firstRow, rows};
        workers[i]->startJob(kJobYuvRows, &bands[i]);
    }
    convertChunks(&job, firstRow, rows);
    for (int32_t i = 0; i < count; ++i)
        workers[i]->waitForJob();
}

bool near(double value, double target)
{
    return std::fabs(value - target) < kMatchTolerance;
}

} // namespace

int32_t colorMatrixForCoefficient(float cbToBlue, bool videoRange)
{
    const double factor = videoRange ? cbToBlue * kVideoChromaSpan : cbToBlue;
    if (near(factor, kBt709CbToBlue))
        return kColorMatrixBt709;
    if (near(factor, kSmpte240mCbToBlue))
        return kColorMatrixSmpte240m;
    return kColorMatrixBt601;
}

VideoFrameBuffer::VideoFrameBuffer(SoftwareVideoPlane& owner, int32_t width, int32_t height)
    : m_owner(owner), m_converter(YuvColorTable::create(kColorMatrixBt601, false))
{
    resize(width, height);
}

VideoFrameBuffer::~VideoFrameBuffer()
{
    YuvColorTable::destroy(m_converter);
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    dropBitmap();
}

void VideoFrameBuffer::dropBitmap()
{
    if (!m_bitmap)
        return;
    if (!m_owner.releaseBufferBitmap(m_bitmap)) {
        m_bitmap->unlockBits();
        delete m_bitmap;
    }
    m_bitmap = nullptr;
}

bool VideoFrameBuffer::resize(int32_t width, int32_t height)
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    if (width == m_width && height == m_height && (m_bitmap || width == 0 || height == 0))
        return true;
    dropBitmap();
    m_width = 0;
    m_height = 0;
    m_ready = false;
    if (width > 0 && height > 0) {
        auto* bitmap = new SBitmapCore();
        if (!bitmap->createBits(bmArgb32, width, height, nullptr, false, true)) {
            delete bitmap;
            return false;
        }
        bitmap->lockBits();
        m_bitmap = bitmap;
        m_edgeMarked = false;
        m_dirty = false;
    }
    m_width = width;
    m_height = height;
    return true;
}

bool VideoFrameBuffer::acceptFrame(const VideoFrameDescription* description)
{
    if (!description)
        return false;
    frameReady(description->timestamp);
    convertYuvRows(description->planes, 0, m_height);
    finishFrame();
    if (description->colorSpace != m_colorSpace || description->fullRange != m_fullRange) {
        m_coefficients = VideoColorSpace::coefficients(description->colorSpace, !description->fullRange);
        m_colorSpace = description->colorSpace;
        m_fullRange = description->fullRange;
    }
    return true;
}

bool VideoFrameBuffer::lock(const SoftwareVideoFrame*)
{
    frameReady(0);
    return m_bitmap != nullptr;
}

// A picture narrower than the ring fills only its own columns: its planes
// hold no more.
void VideoFrameBuffer::uploadPlanes(const YuvPlanes& planes, int32_t bitmapHeight, int32_t width, int32_t height)
{
    convertYuvColumns(planes, 0, std::min(bitmapHeight, height), std::min(width, m_width));
}

void VideoFrameBuffer::frameReady(int64_t timestamp)
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    m_ready = true;
    m_timestamp = timestamp;
}

void VideoFrameBuffer::notReady()
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    m_ready = false;
}

const YuvColorTable* VideoFrameBuffer::converterForPlane()
{
    const bool videoRange = m_owner.blackLevel() != 0.0f;
    const int32_t matrix = colorMatrixForCoefficient(
        m_owner.colorCoefficients()[size_t(VideoColorSpace::kCbToBlue)], videoRange);
    setColorMatrix(*m_converter, matrix, !videoRange);
    return m_converter;
}

int32_t VideoFrameBuffer::converterMatrix() const
{
    return m_converter ? m_converter->matrix : -1;
}

void VideoFrameBuffer::convertYuvRows(const YuvPlanes& planes, int32_t firstRow, int32_t rowCount)
{
    convertYuvColumns(planes, firstRow, rowCount, m_width);
}

void VideoFrameBuffer::convertYuvColumns(const YuvPlanes& planes, int32_t firstRow, int32_t rowCount, int32_t columns)
{
    const int32_t rows = std::min(rowCount, m_height - firstRow);
    if (rows <= 0 || columns <= 0 || !m_bitmap || !m_ready || !m_converter || !planes.y || !planes.u || !planes.v)
        return;
    uint8_t* pixels = m_bitmap->pixels();
    if (!pixels)
        return;
    YuvRowsJob job{converterForPlane(), planes, pixels, m_bitmap->rowBytes(), columns};
    convertInBands(job, firstRow, rows);
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    m_dirty = true;
}

void VideoFrameBuffer::copyRows(const uint8_t* source, int32_t sourceStride, bool rgb24)
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    uint8_t* pixels = m_bitmap ? m_bitmap->pixels() : nullptr;
    if (!pixels || !source)
        return;
    const int32_t rowBytes = m_bitmap->rowBytes();
    for (int32_t row = 0; row < m_height; ++row) {
        const uint8_t* from = source + int64_t(row) * sourceStride;
        uint8_t* to = pixels + int64_t(row) * rowBytes;
        if (!rgb24) {
            std::memcpy(to, from, size_t(m_width) * 4);
            continue;
        }
        for (int32_t x = 0; x < m_width; ++x) {
            std::memcpy(to + x * 4, from + x * 3, 3);
            to[x * 4 + 3] = 0xff;
        }
    }
    m_dirty = true;
}

void VideoFrameBuffer::finishFrame()
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    uint8_t* pixels = m_bitmap ? m_bitmap->pixels() : nullptr;
    if (m_owner.marksFrames() && pixels && m_width >= kMarkerMinWidth && m_height >= kMarkerMinHeight) {
        const int32_t rowBytes = m_bitmap->rowBytes();
        for (int32_t row = kMarkerFirstRow; row < kMarkerFirstRow + kMarkerRows; ++row) {
            uint8_t* line = pixels + int64_t(row) * rowBytes;
            for (const int32_t offset : {kMarkerLeftOffset, 4 * m_width - kMarkerRightOffset}) {
                for (int32_t i = 0; i < kMarkerBytes; i += 4)
                    std::memcpy(line + offset + i, kMarkerPixel, 4);
            }
        }
        m_dirty = true;
    }
    m_edgeMarked = true;
    m_timestamp = 0;
}

bool VideoFrameBuffer::lockForWrite(const SPOINT& point, uint8_t** pixels, int32_t* rowBytes)
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    m_ready = false;
    uint8_t* base = m_bitmap ? m_bitmap->pixels() : nullptr;
    if (!base || point.x < 0 || point.y < 0 || point.x >= m_width || point.y >= m_height)
        return false;
    m_dirty = true;
    *rowBytes = m_bitmap->rowBytes();
    *pixels = base + int64_t(point.x) * 4 + int64_t(point.y) * *rowBytes;
    return true;
}

SBitmapCore* VideoFrameBuffer::bitmap()
{
    std::lock_guard<TVgc::TMutex> hold(m_owner.lock());
    if (m_bitmap && m_dirty) {
        const SRECT whole{0, m_width, 0, m_height};
        m_bitmap->addChangedPixels(whole);
        m_bitmap->invalidateLevels(whole);
        m_dirty = false;
    }
    return m_bitmap;
}

} // namespace coreplayer
