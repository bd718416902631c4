#include "player/render/bitmap/decode/JxrCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

namespace coreplayer {
namespace {

// The family's identifiers differ only in their last byte.
bool familyFormat(const PKPixelFormatGUID& guid, uint8_t& last)
{
    PKPixelFormatGUID base = GUID_PKPixelFormatDontCare;
    if (std::memcmp(&guid, &base, sizeof(guid) - 1) != 0)
        return false;
    last = reinterpret_cast<const uint8_t*>(&guid)[sizeof(guid) - 1];
    return true;
}

// jxrlib's own writer records an alpha plane's byte count as the length of
// the whole file, so only the plane's start is held to the data; the memory
// stream stops every read at the data's end.
bool rangeWithin(uint64_t offset, uint64_t count, uint64_t length)
{
    return offset <= length && count <= length - offset;
}

uint32_t littleEndian(const uint8_t* at, int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// The container's directory, checked before jxrlib reads it: the library
// asserts (and so ends the process) where a count or value is all ones, a
// text entry lacks its terminator or the orientation is out of range.
bool directoryIsSound(const uint8_t* data, size_t length)
{
    constexpr uint32_t kAllOnes = 0xffffffffu;
    constexpr uint16_t kOrientationTag = 0xbc02;
    constexpr uint32_t kOrientations = 8;
    constexpr uint16_t kTextType = 2;
    static constexpr uint8_t kTypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    if (length < 8 || data[0] != 'I' || data[1] != 'I' || data[2] != 0xbc)
        return false;
    const uint64_t directory = littleEndian(data + 4, 4);
    if (directory > length || length - directory < 2)
        return false;
    const uint32_t entries = littleEndian(data + directory, 2);
    if ((length - directory - 2) / 12 < entries)
        return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = data + directory + 2 + 12 * uint64_t(i);
        const uint32_t tag = littleEndian(entry, 2);
        const uint32_t type = littleEndian(entry + 2, 2);
        const uint32_t count = littleEndian(entry + 4, 4);
        const uint32_t value = littleEndian(entry + 8, 4);
        if (count == kAllOnes || value == kAllOnes)
            return false;
        if (tag == kOrientationTag && value >= kOrientations)
            return false;
        const uint64_t size = uint64_t(count) * (type < 13 ? kTypeSizes[type] : 0);
        if (size > 4 && !rangeWithin(value, size, length))
            return false;
        if (type == kTextType && count > 0) {
            const uint8_t last = size > 4 ? data[value + count - 1] : entry[8 + count - 1];
            if (last != 0)
                return false;
        }
    }
    return true;
}

// What the header step of the child hands back.
struct HeaderRecord {
    bool ok;
    uint8_t pixelFormat;
    int32_t width;
    int32_t height;
    int32_t channels;
    int32_t bitsPerPixel;
    int32_t bitDepth;
    bool formatHasAlpha;
    bool hasAlphaPlane;
};

// jxrlib opened over the bytes, its first image's header read; every
// pointer is released on the way out.
class OpenedDecoder {
public:
    OpenedDecoder(const uint8_t* data, size_t length)
    {
        // The memory stream only reads what it is given.
        m_ok = CreateWS_Memory(&m_stream, const_cast<uint8_t*>(data), length) == WMP_errSuccess &&
               PKImageDecode_Create_WMP(&m_decoder) == WMP_errSuccess &&
               m_decoder->Initialize(m_decoder, m_stream) == WMP_errSuccess;
    }
    ~OpenedDecoder()
    {
        if (m_decoder)
            m_decoder->Release(&m_decoder);
        if (m_stream)
            CloseWS_Memory(&m_stream);
    }
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    bool ok() const { return m_ok; }
    PKImageDecode* decoder() const { return m_decoder; }

private:
    WMPStream* m_stream = nullptr;
    PKImageDecode* m_decoder = nullptr;
    bool m_ok = false;
};

HeaderRecord readHeaderRecord(const uint8_t* data, size_t length)
{
    HeaderRecord record{};
    OpenedDecoder opened(data, length);
    if (!opened.ok())
        return record;
    PKImageDecode* decoder = opened.decoder();
    const WmpDEMisc& misc = decoder->WMP.wmiDEMisc;
    PKPixelInfo info{};
    info.pGUIDPixFmt = &decoder->guidPixFormat;
    if (!rangeWithin(misc.uImageOffset, misc.uImageByteCount, length) || misc.uImageByteCount == 0 ||
        (decoder->WMP.bHasAlpha && misc.uAlphaOffset >= length) ||
        !familyFormat(decoder->guidPixFormat, record.pixelFormat) ||
        PixelFormatLookup(&info, LOOKUP_FORWARD) != WMP_errSuccess || decoder->uWidth == 0 ||
        decoder->uHeight == 0 || decoder->uWidth >= 65536 || decoder->uHeight >= 65536)
        return record;
    record.width = int32_t(decoder->uWidth);
    record.height = int32_t(decoder->uHeight);
    record.channels = int32_t(info.cChannel);
    record.bitsPerPixel = int32_t(info.cbitUnit);
    record.bitDepth = int32_t(info.bdBitDepth);
    record.formatHasAlpha = (info.grBit & PK_pixfmtHasAlpha) != 0;
    record.hasAlphaPlane = decoder->WMP.bHasAlpha != 0;
    record.ok = true;
    return record;
}

bool decodeAll(const uint8_t* data, size_t length, bool withAlpha, uint8_t* out, size_t stride)
{
    OpenedDecoder opened(data, length);
    if (!opened.ok())
        return false;
    PKImageDecode* decoder = opened.decoder();
    // Decode the colour and the alpha, interleaved or planar.
    if (withAlpha)
        decoder->WMP.wmiSCP.uAlphaMode = 2;
    const PKRect rect{0, 0, I32(decoder->uWidth), I32(decoder->uHeight)};
    return decoder->Copy(decoder, &rect, out, U32(stride)) == WMP_errSuccess;
}

std::atomic<int32_t> g_timeLimitMs{JxrCodec::kDefaultTimeLimitMs};
std::atomic<void (*)()> g_childHook{nullptr};
std::atomic<int64_t> g_isolationFailures{0};

// A fork or wait that fails is this process's trouble, not the stream's:
// counted always, told once.
void reportIsolationFailure(const char* what)
{
    if (g_isolationFailures.fetch_add(1) == 0)
        std::fprintf(stderr, "The image codec's child process could not be %s (%s); such images are refused.\n",
                     what, std::strerror(errno));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JXR_CODEC_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define JXR_CODEC_UNDER_ASAN 1
#endif

// The address space a child may reach: what this process holds now and a
// budget, read before the fork so that the child allocates nothing of its
// own for it. None under the address sanitizer, which reserves far more
// than any such limit would allow.
rlim_t childAddressSpace()
{
#ifdef JXR_CODEC_UNDER_ASAN
    return RLIM_INFINITY;
#else
    constexpr rlim_t kBudget = rlim_t(1) << 30;
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return RLIM_INFINITY;
    if (std::fscanf(statm, "%ld", &pages) != 1 || pages <= 0)
        pages = 0;
    std::fclose(statm);
    return pages > 0 ? rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + kBudget : RLIM_INFINITY;
#endif
}

// The child's own bounds: no core file of a faulting stream, no address
// space beyond the limit, no life past its time or its parent.
void boundChild(pid_t parent, int32_t timeLimitMs, rlim_t addressSpace)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (addressSpace != RLIM_INFINITY) {
        const rlimit space{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &space);
    }
    // A backstop should the parent's own deadline not fire.
    alarm(unsigned(timeLimitMs / 1000 + 2));
}

// Waits for the child until the deadline; one still running then is killed.
// Either way it is reaped.
bool waitWithin(pid_t child, int32_t timeLimitMs)
{
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    if (pidfd < 0) {
        reportIsolationFailure("watched");
    } else {
        pollfd watch{pidfd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&watch, 1, timeLimitMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            reportIsolationFailure("watched");
        ended = ready > 0;
        close(pidfd);
    }
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        reportIsolationFailure("reaped");
    return ended && waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs work in a child process and answers whether it ended normally with
// success within the time limit. jxrlib asserts and faults on damaged
// streams, and may loop on them; a child that does takes only itself down,
// and the image is refused.
template <typename Work>
bool runIsolated(Work work)
{
    const int32_t timeLimitMs = g_timeLimitMs.load();
    const rlim_t addressSpace = childAddressSpace();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        reportIsolationFailure("started");
        return false;
    }
    if (child == 0) {
        boundChild(parent, timeLimitMs, addressSpace);
        if (void (*hook)() = g_childHook.load())
            hook();
        _exit(work() ? 0 : 1);
    }
    return waitWithin(child, timeLimitMs);
}

} // namespace

bool JxrCodec::open(const uint8_t* data, size_t length)
{
    m_pixelFormat = 0;
    m_data = nullptr;
    m_length = 0;
    if (!data || !directoryIsSound(data, length))
        return false;
    JxrSharedBytes shared(sizeof(HeaderRecord));
    if (!shared.bytes())
        return false;
    auto* record = new (shared.bytes()) HeaderRecord{};
    if (!runIsolated([&] {
            *record = readHeaderRecord(data, length);
            return record->ok;
        }))
        return false;
    m_data = data;
    m_length = length;
    m_pixelFormat = record->pixelFormat;
    m_width = record->width;
    m_height = record->height;
    m_channels = record->channels;
    m_bitsPerPixel = record->bitsPerPixel;
    m_bitDepth = record->bitDepth;
    m_formatHasAlpha = record->formatHasAlpha;
    m_hasAlphaPlane = record->hasAlphaPlane;
    return true;
}

JxrSharedBytes JxrCodec::decodeImage()
{
    if (!m_data)
        return JxrSharedBytes();
    const size_t stride = size_t(rowBytes());
    JxrSharedBytes shared(stride * size_t(paddedHeight()));
    if (!shared.bytes())
        return shared;
    const bool withAlpha = m_formatHasAlpha;
    if (!runIsolated([&] { return decodeAll(m_data, m_length, withAlpha, shared.bytes(), stride); }))
        return JxrSharedBytes();
    return shared;
}

JxrSharedBytes::JxrSharedBytes(size_t size)
{
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
        m_bytes = static_cast<uint8_t*>(mapped);
        m_size = size;
    }
}

JxrSharedBytes::JxrSharedBytes(JxrSharedBytes&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

JxrSharedBytes& JxrSharedBytes::operator=(JxrSharedBytes&& other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void JxrSharedBytes::release()
{
    if (m_bytes)
        munmap(m_bytes, m_size);
    m_bytes = nullptr;
    m_size = 0;
}

void JxrCodec::setTimeLimitForTesting(int32_t milliseconds, void (*childHook)())
{
    g_timeLimitMs = milliseconds;
    g_childHook = childHook;
}

int64_t JxrCodec::isolationFailures()
{
    return g_isolationFailures.load();
}

} // namespace coreplayer
