/*
 * Opens a stream with a new load as its client, starts it and ends its task on a failed start, a
 * drop, a prohibition, a close or a failure. These endings meet in finish(), where the stream's
 * finished flag lets the first through and turns later ones away.
 */
#include "api/net/DiscardingUrlLoad.h"

#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer::api {

DiscardingUrlLoad* DiscardingUrlLoad::open(LoaderHost& host, URLStreamRequest& request)
{
    auto* load = new DiscardingUrlLoad();
    load->m_stream = host.newUrlStream(load);
    load->m_stream->setRequest(request);
    return load;
}

bool DiscardingUrlLoad::startStream() { return m_stream->start(); }

PlayerAsyncTask& DiscardingUrlLoad::asyncTask() { return *m_stream; }

CorePlayer* DiscardingUrlLoad::streamPlayer() const { return m_stream->player(); }

void DiscardingUrlLoad::start()
{
    if (!m_stream->start())
        finish();
}

void DiscardingUrlLoad::finish()
{
    if (m_stream->finished())
        return;
    // The flag goes up before cancel(), so an ending reported back during the cancel returns at
    // the check above.
    m_stream->setFinished(true);
    m_stream->cancel();
    m_stream->release();
}

} // namespace coreplayer::api
