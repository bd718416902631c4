#include "player/render/bitmap/DecodeJob.h"

#include "player/core/util/ScopedLock.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

DecodeJob::DecodeJob(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, DecodeJobClient* client)
    : m_builder(core, host, movie), m_client(client)
{
    startBits(m_builder, false);
}

void DecodeJob::run()
{
    SBitmapCore& core = m_builder.core;
    {
        ScopedLock hold(core.decodeMutex());
        core.setDecodeRunning(true);
    }
    if (!cancelled())
        decodeBits(m_builder);
    core.signalDecodeDone();
}

void DecodeJob::complete()
{
    if (cancelled())
        return;
    finishBits(m_builder);
    if (m_client)
        m_client->bitmapReady();
}

void DecodeJob::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    SBitmapCore& core = m_builder.core;
    {
        ScopedLock hold(core.decodeMutex());
        while (core.decodeRunning())
            core.decodeMutex().wait();
    }
    finishBits(m_builder);
    m_client = nullptr;
}

void DecodeJob::doneSignal()
{
    m_builder.core.signalDecodeDone();
}

DecodeJob* startBackgroundDecode(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie,
                                 BackgroundExecutor& executor, DecodeJobClient* client)
{
    {
        ScopedLock hold(core.decodeMutex());
        if (core.decodeQueued())
            return nullptr;
        core.setDecodeQueued(true);
    }
    auto* job = new DecodeJob(core, host, movie, client);
    executor.submit(job);
    return job;
}

} // namespace coreplayer
