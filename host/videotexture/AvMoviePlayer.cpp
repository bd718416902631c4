/*
 * Plays the video stream of a local movie file by pulling: no thread or timer runs, and each
 * request for the pixel buffer decodes as far as the device clock says the movie has come. Opening
 * sets up demuxer, decoder and a converter to BGRA; closing undoes whatever part of that was done.
 * Play time is the clock less m_startMs, so pausing and seeking work by shifting m_startMs. A
 * decoded frame that is not due yet waits in m_frame, with its time in m_pendingMs, where a
 * negative value means none waits.
 */
#include "host/videotexture/AvMoviePlayer.h"

#include <cctype>
#include <vector>

#include "host/mach/MachClock.h"
#include "host/videotexture/AvMovieLibrary.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

namespace {

int64_t deviceMs()
{
    const MachClock& clock = MachClock::current();
    const MachTimebase base = clock.timebase();
    // Ticks times numer / denom are nanoseconds: with a timebase of 125/3, 24,000 ticks make
    // 1,000,000 ns, or 1 ms.
    return int64_t(clock.absoluteTime() * base.numer / base.denom / 1000000);
}

// Expects a hex digit, which the caller checks first; 'F' gives 15.
int hexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// The path of a "file:" URL, escapes decoded; empty for any other URL.
std::string pathOfFileUrl(const std::string& url)
{
    static constexpr char kScheme[] = "file://";
    if (url.compare(0, sizeof kScheme - 1, kScheme) != 0)
        return {};
    std::string path;
    for (size_t i = sizeof kScheme - 1; i < url.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space; a cut-off or malformed escape such as a final
        // "%2" is copied as it stands.
        if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
            path.push_back(static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2])));
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    return path;
}

} // namespace

AvMoviePlayer::AvMoviePlayer(UrlErrorSink onUrlError) : m_onUrlError(std::move(onUrlError)) {}

AvMoviePlayer::~AvMoviePlayer() { close(); }

void AvMoviePlayer::urlError()
{
    if (m_onUrlError)
        m_onUrlError(m_scriptTexture);
}

void AvMoviePlayer::initAndPlayMovie(const std::string& url)
{
    close();
    const std::string path = pathOfFileUrl(url);
    if (path.empty() || !(m_av = AvMovieLibrary::get()) || !open(path)) {
        urlError();
        return;
    }
    // Taken after opening, so that the time spent probing the file does not count as played.
    m_startMs = deviceMs();
}

bool AvMoviePlayer::open(const std::string& path)
{
    // A failed avformat_open_input frees the context itself, so there is nothing to close here.
    if (m_av->openInput(&m_format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    if (m_av->findStreamInfo(m_format, nullptr) < 0
        || (m_stream = m_av->findBestStream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0 || !decoder) {
        close();
        return false;
    }
    const AVStream* stream = m_format->streams[m_stream];
    m_codec = m_av->allocContext(decoder);
    m_packet = m_av->packetAlloc();
    m_frame = m_av->frameAlloc();
    if (!m_codec || !m_packet || !m_frame || m_av->parametersToContext(m_codec, stream->codecpar) < 0
        || m_av->open(m_codec, decoder, nullptr) < 0) {
        close();
        return false;
    }
    // Source and target sizes are equal: only the pixel format changes.
    m_scaler = m_av->scalerContext(m_codec->width, m_codec->height, m_codec->pix_fmt, m_codec->width, m_codec->height,
                              AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        close();
        return false;
    }
    // With a time base of 1/90000 a tick is 1/90 ms, so a timestamp of 180000 falls at 2000 ms.
    m_msPerTick = 1000.0 * av_q2d(stream->time_base);
    const int64_t size = m_format->pb ? m_av->ioSize(m_format->pb) : -1;
    m_bytesTotal = size > 0 ? uint32_t(size) : 0;
    return true;
}

void AvMoviePlayer::close()
{
    // Nothing was opened before the libraries were.
    if (m_av) {
        // The free calls accept null, which lets a half-finished open end here too. This one takes
        // the pointer by value, so it is cleared by hand; the others clear theirs.
        m_av->scalerFree(m_scaler);
        m_scaler = nullptr;
        m_av->frameFree(&m_frame);
        m_av->packetFree(&m_packet);
        m_av->freeContext(&m_codec);
        m_av->closeInput(&m_format);
    }
    m_stream = -1;
    m_pendingMs = -1;
    m_shown.reset();
    m_ended = false;
    m_pausedAtMs = -1;
}

int64_t AvMoviePlayer::playedMs() const { return (m_pausedAtMs >= 0 ? m_pausedAtMs : deviceMs()) - m_startMs; }

// Asks the decoder for a frame first and feeds it a packet only when it has none, since one packet
// may yield no frame or several.
bool AvMoviePlayer::decodeNext()
{
    for (;;) {
        const int received = m_av->receiveFrame(m_codec, m_frame);
        if (received == 0) {
            const int64_t pts = m_frame->best_effort_timestamp;
            // A frame without a timestamp takes the time of the frame shown before it.
            m_pendingMs = pts == AV_NOPTS_VALUE ? m_shownMs : int64_t(double(pts) * m_msPerTick);
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            return false;
        // The decoder wants more: the stream's next packet, or the end.
        int read = 0;
        while ((read = m_av->readFrame(m_format, m_packet)) >= 0 && m_packet->stream_index != m_stream)
            m_av->packetUnref(m_packet);
        // When reading fails, the null packet tells the decoder to hand out the frames it still
        // holds. Later rounds send it again and get AVERROR_EOF, which is why that result does not
        // stop the loop.
        const int sent = m_av->sendPacket(m_codec, read >= 0 ? m_packet : nullptr);
        m_av->packetUnref(m_packet);
        if (sent < 0 && sent != AVERROR_EOF)
            return false;
    }
}

std::shared_ptr<PixelBuffer> AvMoviePlayer::converted() const
{
    const int32_t width = m_codec->width;
    const int32_t height = m_codec->height;
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than the height would leave part of the
    // image unfilled.
    if (m_av->scale(m_scaler, m_frame->data, m_frame->linesize, 0, height, planes, strides) != height)
        return nullptr;
    return std::make_shared<PixelBuffer>(width, height, std::move(bgra));
}

std::shared_ptr<PixelBuffer> AvMoviePlayer::pixelBuffer()
{
    if (!m_codec)
        return m_shown;
    const int64_t now = playedMs();
    while (!m_ended) {
        // A waiting frame must be used before decodeNext runs again, because decoding overwrites
        // m_frame.
        if (m_pendingMs < 0 && !decodeNext()) {
            m_ended = true;
            break;
        }
        // With frames at 0, 40, 80 and 120 ms and 100 ms played, the first three are taken, 80
        // stays shown and 120 waits. With nothing shown yet, even an early frame is taken.
        if (m_pendingMs > now && m_shown)
            break;
        if (std::shared_ptr<PixelBuffer> frame = converted())
            m_shown = std::move(frame);
        m_shownMs = m_pendingMs;
        m_pendingMs = -1;
    }
    return m_shown;
}

double AvMoviePlayer::duration()
{
    // The container counts in units of 1/AV_TIME_BASE: 2,500,000 is 2.5 seconds.
    return m_format && m_format->duration != AV_NOPTS_VALUE ? double(m_format->duration) / AV_TIME_BASE : 0;
}

double AvMoviePlayer::time() { return m_codec ? double(m_shownMs) / 1000 : 0; }

double AvMoviePlayer::width() { return m_codec ? m_codec->width : 0; }

double AvMoviePlayer::height() { return m_codec ? m_codec->height : 0; }

void AvMoviePlayer::pause(bool paused)
{
    if (paused && m_pausedAtMs < 0) {
        m_pausedAtMs = deviceMs();
    } else if (!paused && m_pausedAtMs >= 0) {
        // Moves the start by the length of the pause: started at 1000, paused at 4000 and resumed
        // at 9000, it becomes 6000, and 3000 ms are still played. Repeated pauses or resumes
        // change nothing.
        m_startMs += deviceMs() - m_pausedAtMs;
        m_pausedAtMs = -1;
    }
}

void AvMoviePlayer::seek(int64_t milliseconds)
{
    if (!m_codec || milliseconds < 0)
        return;
    const int64_t target = int64_t(double(milliseconds) / m_msPerTick);
    // Lands on a key frame at or before the target; pixelBuffer then decodes forward from there
    // until it reaches the play time.
    if (m_av->seekFrame(m_format, m_stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        return;
    // Drops what the decoder holds from the old position, and its end-of-stream state, so that it
    // accepts packets again.
    m_av->flushBuffers(m_codec);
    m_pendingMs = -1;
    m_ended = false;
    m_shown.reset();
    // While paused, play time is measured from the moment of the pause: paused at 4000, a seek to
    // 1000 sets the start to 3000, so playedMs gives 1000.
    const int64_t now = m_pausedAtMs >= 0 ? m_pausedAtMs : deviceMs();
    m_startMs = now - milliseconds;
}

} // namespace host
