#include "host/avplayer/AvMovieSource.h"

#include <cctype>
#include <cstring>

#include "host/videotexture/AvMovieLibrary.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

namespace {

// Half a millisecond: a time this close to a frame's shows that frame.
constexpr double kTimeSlack = 0.0005;
// The largest picture side decoded and converted, as on the device: 4096,
// a 64 MiB BGRA picture.
constexpr int32_t kLargestSide = 4096;
// Bytes libswscale may write past the end of a row of its output.
constexpr size_t kScalerSlack = 64;
// The containers movies are played from: the MP4 family, HLS playlists
// with their MPEG-TS segments, FLV and raw AAC. Nothing else is probed, so
// no file can make libavformat follow a list of other files.
constexpr const char* kPlayedContainers = "mov,mp4,m4a,3gp,3g2,mj2,hls,mpegts,flv,aac";
// Microseconds a web server may leave a read or write waiting before it
// fails: the reading runs on the main run loop.
constexpr const char* kWebStallMicros = "3000000";

int hexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// The path of a "file://" URL with its escapes decoded.
std::string pathOfFileUrl(const std::string& url)
{
    std::string path;
    for (size_t i = 7; i < url.size(); ++i) {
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

const char* mediaTypeOf(int type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return AvAssetTrack::kVideo;
    case AVMEDIA_TYPE_AUDIO:
        return AvAssetTrack::kAudio;
    case AVMEDIA_TYPE_SUBTITLE:
        return AvAssetTrack::kText;
    default:
        return "data";
    }
}

} // namespace

std::unique_ptr<AvMovieSource> AvMovieSource::open(const std::string& url, std::string& why)
{
    std::string location;
    if (startsWithIgnoringCase(url, "file://")) {
        // Read as a plain path, with the file protocol alone allowed.
        location = "file:" + pathOfFileUrl(url);
    } else if (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://")) {
        location = url;
    } else {
        why = "not a file or web URL";
        return nullptr;
    }
    std::unique_ptr<AvMovieSource> source(new AvMovieSource());
    source->m_av = AvMovieLibrary::get();
    if (!source->m_av) {
        why = "no codec libraries";
        return nullptr;
    }
    if (!source->openInput(location, why))
        return nullptr;
    return source;
}

bool AvMovieSource::openInput(const std::string& location, std::string& why)
{
    AVDictionary* options = nullptr;
    const bool file = location.compare(0, 5, "file:") == 0;
    if (m_av->dictSet(&options, "protocol_whitelist", file ? "file" : "http,https,tcp,tls", 0) < 0
        || m_av->dictSet(&options, "format_whitelist", kPlayedContainers, 0) < 0
        || (!file && m_av->dictSet(&options, "rw_timeout", kWebStallMicros, 0) < 0)) {
        m_av->dictFree(&options);
        why = "out of memory";
        return false;
    }
    const int opened = m_av->openInput(&m_format, location.c_str(), nullptr, &options);
    m_av->dictFree(&options);
    if (opened < 0) {
        why = "cannot be opened";
        return false;
    }
    if (m_av->findStreamInfo(m_format, nullptr) < 0) {
        why = "no movie";
        return false;
    }
    if (!openVideo()) {
        why = "its video cannot be decoded";
        return false;
    }
    return true;
}

bool AvMovieSource::openVideo()
{
    const AVCodec* decoder = nullptr;
    m_stream = m_av->findBestStream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    // A movie of sound alone has nothing to decode here.
    if (m_stream < 0)
        return m_stream == AVERROR_STREAM_NOT_FOUND;
    if (!decoder)
        return false;
    const AVStream* stream = m_format->streams[m_stream];
    m_codec = m_av->allocContext(decoder);
    m_packet = m_av->packetAlloc();
    m_frame = m_av->frameAlloc();
    m_held = m_av->frameAlloc();
    if (!m_codec || !m_packet || !m_frame || !m_held || m_av->parametersToContext(m_codec, stream->codecpar) < 0)
        return false;
    m_codec->max_pixels = int64_t(kLargestSide) * kLargestSide;
    if (m_av->open(m_codec, decoder, nullptr) < 0)
        return false;
    m_secondsPerTick = av_q2d(stream->time_base);
    m_startTicks = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    return true;
}

AvMovieSource::~AvMovieSource()
{
    if (!m_av)
        return;
    m_av->scalerFree(m_scaler);
    m_av->frameFree(&m_frame);
    m_av->frameFree(&m_held);
    m_av->packetFree(&m_packet);
    m_av->freeContext(&m_codec);
    m_av->closeInput(&m_format);
}

int64_t AvMovieSource::durationMicros() const
{
    return m_format->duration == AV_NOPTS_VALUE || m_format->duration < 0 ? 0 : m_format->duration;
}

int32_t AvMovieSource::width() const { return m_codec ? m_codec->width : 0; }

int32_t AvMovieSource::height() const { return m_codec ? m_codec->height : 0; }

int64_t AvMovieSource::byteSize() const
{
    const int64_t size = m_format->pb ? m_av->ioSize(m_format->pb) : -1;
    return size > 0 ? size : 0;
}

std::vector<AvAssetTrack> AvMovieSource::measureTracks()
{
    std::vector<AvAssetTrack> tracks;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* parameters = m_format->streams[i]->codecpar;
        AvAssetTrack track;
        track.mediaType = mediaTypeOf(parameters->codec_type);
        if (track.visual()) {
            track.naturalWidth = parameters->width;
            track.naturalHeight = parameters->height;
        }
        tracks.push_back(track);
    }
    if (durationMicros() == 0)
        return tracks;
    AVPacket* packet = m_av->packetAlloc();
    if (!packet)
        return tracks;
    while (m_av->readFrame(m_format, packet) >= 0) {
        if (packet->stream_index >= 0 && size_t(packet->stream_index) < tracks.size())
            tracks[size_t(packet->stream_index)].totalSampleDataLength += packet->size;
        m_av->packetUnref(packet);
    }
    m_av->packetFree(&packet);
    rewind();
    return tracks;
}

bool AvMovieSource::rewind()
{
    m_pendingSeconds = -1;
    m_ended = false;
    m_shown.reset();
    dropHeld();
    m_shownSeconds = 0;
    const int stream = m_stream >= 0 ? m_stream : -1;
    const int64_t start = m_stream >= 0 ? m_startTicks : 0;
    if (m_av->seekFrame(m_format, stream, start, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    if (m_codec)
        m_av->flushBuffers(m_codec);
    return true;
}

bool AvMovieSource::decodeNext()
{
    for (;;) {
        const int received = m_av->receiveFrame(m_codec, m_frame);
        if (received == 0) {
            const int64_t pts = m_frame->best_effort_timestamp;
            // In doubles: a file's timestamps may lie anywhere in int64.
            m_pendingSeconds = pts == AV_NOPTS_VALUE ? m_shownSeconds
                                                     : (double(pts) - double(m_startTicks)) * m_secondsPerTick;
            return true;
        }
        if (received != AVERROR(EAGAIN))
            return false;
        // The decoder wants more: the stream's next packet, or the end.
        int read = 0;
        while ((read = m_av->readFrame(m_format, m_packet)) >= 0 && m_packet->stream_index != m_stream)
            m_av->packetUnref(m_packet);
        const int sent = m_av->sendPacket(m_codec, read >= 0 ? m_packet : nullptr);
        m_av->packetUnref(m_packet);
        if (sent < 0 && sent != AVERROR_EOF)
            return false;
    }
}

std::shared_ptr<PixelBuffer> AvMovieSource::converted(const AVFrame& frame)
{
    // Each frame is converted as it came: its size and format may change
    // within a stream, and a frame of none converts to nothing.
    const int32_t width = frame.width;
    const int32_t height = frame.height;
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || format == AV_PIX_FMT_NONE
        || !m_av->scalerTakes(format))
        return nullptr;
    m_scaler = m_av->cachedScalerContext(m_scaler, width, height, format, width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                         nullptr, nullptr, nullptr);
    if (!m_scaler)
        return nullptr;
    // libswscale's vector code writes up to a few dozen bytes past a row's
    // pixels: it converts into rows with room to spare, copied out after.
    const size_t row = size_t(width) * 4;
    const size_t roomyRow = (row + kScalerSlack + 63) / 64 * 64;
    std::vector<uint8_t> roomy(roomyRow * size_t(height) + kScalerSlack);
    uint8_t* planes[4] = {roomy.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(roomyRow), 0, 0, 0};
    if (m_av->scale(m_scaler, frame.data, frame.linesize, 0, height, planes, strides) != height)
        return nullptr;
    std::vector<uint8_t> bgra(row * size_t(height));
    for (size_t y = 0; y < size_t(height); ++y)
        std::memcpy(&bgra[y * row], &roomy[y * roomyRow], row);
    return std::make_shared<PixelBuffer>(width, height, std::move(bgra));
}

std::shared_ptr<PixelBuffer> AvMovieSource::pictureAt(double seconds)
{
    if (!m_codec)
        return nullptr;
    if (m_shown && seconds + kTimeSlack < m_shownSeconds && !rewind())
        return m_shown;
    while (!m_ended) {
        if (m_pendingSeconds < 0 && !decodeNext()) {
            m_ended = true;
            break;
        }
        if (m_pendingSeconds > seconds + kTimeSlack && showHeld())
            break;
        m_av->frameUnref(m_held);
        m_av->frameMoveRef(m_held, m_frame);
        m_holding = true;
        m_shownSeconds = m_pendingSeconds;
        m_pendingSeconds = -1;
    }
    showHeld();
    return m_shown;
}

bool AvMovieSource::showHeld()
{
    if (m_holding) {
        if (std::shared_ptr<PixelBuffer> picture = converted(*m_held))
            m_shown = std::move(picture);
        dropHeld();
    }
    return m_shown != nullptr;
}

void AvMovieSource::dropHeld()
{
    m_holding = false;
    if (m_held)
        m_av->frameUnref(m_held);
}

} // namespace host
