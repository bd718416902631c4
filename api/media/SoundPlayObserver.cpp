/*
 * Keeps one observer pointer for the whole process in an atomic, so the last install wins and
 * threads can read it without a lock.
 */
#include "api/media/SoundPlayObserver.h"

#include <atomic>

namespace coreplayer::api {

namespace {

std::atomic<SoundPlayObserver*> g_observer{nullptr};

} // namespace

void SoundPlayObserver::install(SoundPlayObserver* observer) { g_observer.store(observer); }

SoundPlayObserver* SoundPlayObserver::current() { return g_observer.load(); }

} // namespace coreplayer::api
