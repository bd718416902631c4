#include <memory>

#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr const char* kLoadMovieSpan = ".network.loadmovie";
// URL texts of movies below this version are in the system's code page.
constexpr int32_t kFirstUtf8Version = 6;

} // namespace

// The main movie into level 0, its URL the player's main URL from now
// on, with the "PreloadSwf" movies first. URL texts of content below
// SWF 6 are in the code page: levelFlag keeps them there, else they
// become UTF-8 for later content. Null when no load started.
NetworkLoader* CorePlayer::loadMovie(const char* url, bool levelFlag, std::unique_ptr<UrlStreamSecurity>& security)
{
    const bool utf8Before = currentSwfVersion() >= kFirstUtf8Version;
    if (!m_mainUrl)
        m_mainUrl = std::make_unique<UrlResolution>();
    m_mainUrl->setFromPath(url, utf8Before, true);
    displaySettings().fullScreenSourceRect.setEmpty();
    TVgc::TelemetrySpan span(kLoadMovieSpan, telemetry());
    if (!levelFlag && utf8Before)
        m_mainUrl->convertToUtf8(false);
    else if (levelFlag && !utf8Before)
        m_mainUrl->convertToCodePage(false);
    if (!stopping() && m_mainDisplayList)
        m_mainDisplayList->applyViewResize(DisplayList::kResizeAndInvalidate);
    preloadMovies();

    const std::unique_ptr<URLRequest> request(new URLRequest(*this));
    request->url = m_mainUrl->url().text();
    request->securityContext = security ? security->context() : nullptr;
    NetworkLoader* loader = loadFile(*m_mainUrl, ScriptAtom::fromInt(0), *request, 0, security, true, 0);
    const bool utf8Now = currentSwfVersion() >= kFirstUtf8Version;
    if (loader && utf8Now != utf8Before) {
        if (utf8Now)
            m_mainUrl->convertToUtf8(true);
        else
            m_mainUrl->convertToCodePage(true);
    }
    return loader;
}

} // namespace coreplayer
