/*
 * Plays a local movie by mapping the device's clock to movie time: m_startMs is the clock reading
 * at movie time 0, and playedMs subtracts it. Pausing and seeking only move the clock marks, while
 * pixelBuffer asks the movie source for the picture due at the resulting time.
 */
#include "host/avplayer/AvMoviePlayer.h"

#include "host/avplayer/AvMovieSource.h"
#include "host/mach/MachClock.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

namespace {

int64_t deviceMs()
{
    const MachClock& clock = MachClock::current();
    const MachTimebase base = clock.timebase();
    return int64_t(clock.absoluteTime() * base.numer / base.denom / 1000000);
}

} // namespace

AvMoviePlayer::AvMoviePlayer(UrlErrorSink onUrlError) : m_onUrlError(std::move(onUrlError)) {}

AvMoviePlayer::~AvMoviePlayer() = default;

void AvMoviePlayer::urlError()
{
    if (m_onUrlError)
        m_onUrlError(m_scriptTexture);
}

void AvMoviePlayer::initAndPlayMovie(const std::string& url)
{
    close();
    std::string why;
    // AvMovieSource::open takes web URLs as well, so this check is what keeps playing to local
    // files.
    if (url.compare(0, 7, "file://") == 0)
        m_movie = AvMovieSource::open(url, why);
    if (!m_movie || !m_movie->hasVideo()) {
        m_movie.reset();
        urlError();
        return;
    }
    const int64_t size = m_movie->byteSize();
    m_bytesTotal = size > 0 && size <= int64_t(UINT32_MAX) ? uint32_t(size) : 0;
    m_startMs = deviceMs();
}

void AvMoviePlayer::close()
{
    m_movie.reset();
    m_shown.reset();
    m_pausedAtMs = -1;
}

int64_t AvMoviePlayer::playedMs() const { return (m_pausedAtMs >= 0 ? m_pausedAtMs : deviceMs()) - m_startMs; }

std::shared_ptr<PixelBuffer> AvMoviePlayer::pixelBuffer()
{
    if (m_movie) {
        // A null picture leaves the previous one on show.
        if (std::shared_ptr<PixelBuffer> picture = m_movie->pictureAt(double(playedMs()) / 1000))
            m_shown = std::move(picture);
    }
    return m_shown;
}

double AvMoviePlayer::duration() { return m_movie ? double(m_movie->durationMicros()) / 1e6 : 0; }

double AvMoviePlayer::time() { return m_movie && m_shown ? m_movie->pictureSeconds() : 0; }

double AvMoviePlayer::width() { return m_movie ? m_movie->width() : 0; }

double AvMoviePlayer::height() { return m_movie ? m_movie->height() : 0; }

void AvMoviePlayer::pause(bool paused)
{
    if (paused && m_pausedAtMs < 0) {
        m_pausedAtMs = deviceMs();
    } else if (!paused && m_pausedAtMs >= 0) {
        // The mark moves on by the length of the pause: started at 1000, paused at 3000 and
        // resumed at 8000, it becomes 6000, and playedMs is still 2000.
        m_startMs += deviceMs() - m_pausedAtMs;
        m_pausedAtMs = -1;
    }
}

void AvMoviePlayer::seek(int64_t milliseconds)
{
    if (!m_movie || milliseconds < 0)
        return;
    // While paused the frozen reading is used, so playedMs gives exactly the time sought.
    const int64_t now = m_pausedAtMs >= 0 ? m_pausedAtMs : deviceMs();
    m_startMs = now - milliseconds;
}

} // namespace host
