/*
 * Opens the movie through AvMovieSource and keeps its tracks and duration, or the reason it
 * failed; both ways of loading end in loadTracksNow, which settles m_status.
 */
#include "host/avplayer/AvAsset.h"

#include "host/avplayer/AvMovieSource.h"
#include "host/avplayer/MainLoopWork.h"

namespace host {

std::shared_ptr<AvAsset> AvAsset::withUrl(std::string url) { return std::shared_ptr<AvAsset>(new AvAsset(std::move(url))); }

void AvAsset::loadTracksAsynchronously(std::function<void()> completion)
{
    if (m_status == Status::Unknown)
        m_status = Status::Loading;
    // The captured shared pointer keeps the asset alive until the posted work runs; a load already
    // settled is skipped, yet its completion is still called.
    postToMainLoop([self = shared_from_this(), completion = std::move(completion)] {
        if (self->m_status == Status::Loading)
            self->loadTracksNow();
        if (completion)
            completion();
    });
}

bool AvAsset::loadTracksNow()
{
    if (m_status == Status::Loaded)
        return true;
    std::unique_ptr<AvMovieSource> source = AvMovieSource::open(m_url, m_failure);
    if (!source) {
        m_status = Status::Failed;
        return false;
    }
    m_tracks = source->measureTracks();
    m_durationMicros = source->durationMicros();
    m_failure.clear();
    m_status = Status::Loaded;
    return true;
}

} // namespace host
