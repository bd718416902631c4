#pragma once

// Decoding a bitmap character on a worker thread while the movie goes on:
// the tag is read on the player thread, the pixels decoded on the worker,
// and the result tracked and announced on the player thread again.

#include <atomic>

#include "player/render/bitmap/BackgroundExecutor.h"
#include "player/render/bitmap/BitsBuilder.h"

namespace coreplayer {

class DecodeJobClient {
public:
    // The bitmap is ready to be shown.
    virtual void bitmapReady() = 0;

protected:
    ~DecodeJobClient() = default;
};

class DecodeJob : public BackgroundJob {
public:
    DecodeJob(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie, DecodeJobClient* client);

    void run() override;
    void complete() override;
    // Waits for a running decode, then finishes what it did.
    void cancel() override;
    void doneSignal() override;

    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    BitsBuilder m_builder;
    DecodeJobClient* m_client;
    std::atomic<bool> m_cancelled{false};
};

// Queues the core's decode on the executor; null when one is already
// queued for it.
DecodeJob* startBackgroundDecode(SBitmapCore& core, BitmapDecodeHost& host, BitmapCharacterMovie* movie,
                                 BackgroundExecutor& executor, DecodeJobClient* client);

} // namespace coreplayer
